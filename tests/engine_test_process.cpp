// The engine process (SVEngine) in a machine root of its own: entries saved through the sorvane
// command start, change and stop its workers; the status board reaches them; the header's stop
// command ends it in order; a killed engine leaves nothing in the next one's way.
#include <atomic>
#include <regex>
#include <string>
#include <thread>

#include "CIniControl.h"
#include "CPubAccount.h"
#include "CPubEntry.h"
#include "CSharedMemory.h"
#include "cli_test_fixture.h"
#include "registry.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

class EngineProcess : public SorvaneCommand {
  protected:
    ~EngineProcess() override {
        if (engine.IsRunning())
            engine.Kill();
    }

    // Adds an entry; its object identifier.
    std::string Add(const std::string& name, const std::string& src, const std::string& dst,
                    const std::vector<std::string>& more) {
        std::vector<std::string> args = {"entry", "add", "--name", name,
                                         "--src", src,   "--dst",  dst};
        args.insert(args.end(), more.begin(), more.end());
        const SResult result = Run(args);
        EXPECT_EQ(result.code, 0) << result.output;
        std::smatch id;
        EXPECT_TRUE(std::regex_search(result.output, id, std::regex("[0-9a-f-]{36}")))
            << result.output;
        return id.empty() ? std::string() : id.str();
    }

    void StartEngine() {
        ASSERT_EQ(engine.Start(test::PeerProgram("SVEngine"), {}, root.File("engine.out")), 0u);
    }

    // The status of the entry's board row; -1 while there is none.
    static int RowStatus(const std::string& id) {
        CSharedMemory row(platform::FromUtf8(id).c_str(), static_cast<long>(CPubEntry::kSize));
        if (row.Open() != 0)
            return -1;
        return CPubEntry(row.GetAddress()).GetEntryStatus();
    }

    static bool HasRow(const std::string& id) { return RowStatus(id) != -1; }

    // What the service does to stop the engine: command 1 in the header, under its lock.
    void AskToStop() {
        header = std::make_unique<CSharedMemory>(
            platform::SidTextOfUser(platform::CurrentUserId()).c_str(),
            static_cast<long>(CPubAccount::kSectionSize));
        ASSERT_EQ(header->Open(), 0);
        void* bytes = header->Lock();
        ASSERT_NE(bytes, nullptr);
        CPubAccount(bytes).SetCommand(1);
        ASSERT_EQ(header->UnLock(), 0);
    }

    // Stops the engine through the header; its exit code (-1 when it never ended).
    int StopEngine() {
        AskToStop();
        EXPECT_TRUE(
            test::Eventually([&] { return CPubAccount(header->GetAddress()).GetStatus() == 1; }));
        const int code = engine.Wait(std::chrono::seconds(120)).value_or(-1);
        header.reset();
        return code;
    }

    static bool Exists(const std::string& path) { return fs::exists(path); }

    std::string one = Dir("one");
    std::string two = Dir("two");
    platform::ChildProcess engine;
    std::unique_ptr<CSharedMemory> header;
};

TEST_F(EngineProcess, SavedEntriesStartChangeAndStopTheirWorkers) {
    Write(one + "/a.txt", "a");
    const std::string first = Add("first", one, two, {"--schedule", "S"});
    StartEngine();
    ASSERT_TRUE(test::Eventually([&] { return Exists(two + "/a.txt"); }, std::chrono::seconds(60)));

    // Added while the engine runs: a worker of its own, on its schedule.
    const std::string three = Dir("three");
    const std::string second = Add("second", one, three, {"--schedule", "A"});
    ASSERT_TRUE(
        test::Eventually([&] { return Exists(three + "/a.txt"); }, std::chrono::seconds(60)));
    SResult status = Run({"status"});
    EXPECT_EQ(status.code, 0) << status.output;
    EXPECT_EQ(status.output.find("通信出来ません"), std::string::npos) << status.output;
    EXPECT_TRUE(status.output.find("待機中") != std::string::npos ||
                status.output.find("実行中") != std::string::npos)
        << status.output;

    // Changed: the worker takes over the new directory 2.
    const std::string four = Dir("four");
    ASSERT_EQ(Run({"entry", "set", second, "--dst", four}).code, 0);
    ASSERT_TRUE(
        test::Eventually([&] { return Exists(four + "/a.txt"); }, std::chrono::seconds(60)));

    // Disabled: the worker idles and says so.
    ASSERT_EQ(Run({"entry", "set", second, "--disable"}).code, 0);
    EXPECT_TRUE(test::Eventually([&] { return RowStatus(second) == CPubEntry::STATUS_DISABLED; }));
    status = Run({"status", second});
    EXPECT_NE(status.output.find("無効"), std::string::npos) << status.output;

    // Removed: its worker goes, and with it its row; the other stays.
    ASSERT_EQ(Run({"entry", "remove", second}).code, 0);
    EXPECT_TRUE(test::Eventually([&] { return !HasRow(second); }));
    EXPECT_TRUE(HasRow(first));

    EXPECT_EQ(StopEngine(), 0) << Read(root.File("engine.out"));
    EXPECT_FALSE(HasRow(first));
}

TEST_F(EngineProcess, RequestsThroughTheBoardReachTheWorkers) {
    Write(one + "/a.txt", "a");
    // Without a schedule an entry runs only when asked.
    const std::string id = Add("asked", one, two, {});
    StartEngine();
    ASSERT_TRUE(test::Eventually([&] { return RowStatus(id) == CPubEntry::STATUS_WAITING; }));
    EXPECT_FALSE(Exists(two + "/a.txt"));

    SResult started = Run({"start", "asked"});
    EXPECT_EQ(started.code, 0) << started.output;
    EXPECT_TRUE(test::Eventually([&] { return Exists(two + "/a.txt"); }));

    Write(one + "/b.txt", "b");
    platform::ChildProcess command;
    ASSERT_EQ(command.Start(test::PeerProgram("SVCmd"), {"/Start", id}, root.File("svcmd.out")),
              0u);
    EXPECT_EQ(command.Wait(std::chrono::seconds(120)).value_or(-1), 0)
        << Read(root.File("svcmd.out"));
    EXPECT_TRUE(test::Eventually([&] { return Exists(two + "/b.txt"); }));

    // A waiting entry answers a stop at once; the request waits for its next run.
    SResult stopped = Run({"stop", id});
    EXPECT_EQ(stopped.code, 0) << stopped.output;
    ASSERT_EQ(command.Start(test::PeerProgram("SVCmd"), {"/End", id}, root.File("svcmd.out")), 0u);
    EXPECT_EQ(command.Wait(std::chrono::seconds(120)).value_or(-1), 0)
        << Read(root.File("svcmd.out"));

    EXPECT_EQ(StopEngine(), 0) << Read(root.File("engine.out"));
}

TEST_F(EngineProcess, AnEntryHasOneWorkerAtATime) {
    Write(one + "/a.txt", "a");
    const std::string held = Add("held", one, two, {"--schedule", "A"});
    const std::string three = Dir("three");
    const std::string other = Add("other", one, three, {"--schedule", "A"});

    {
        // Another process (a sorvane run, say) holds the entry's row: the engine's worker waits.
        CSharedMemory row(platform::FromUtf8(held).c_str(), static_cast<long>(CPubEntry::kSize));
        ASSERT_EQ(row.Create(), 0);
        StartEngine();
        ASSERT_TRUE(
            test::Eventually([&] { return Exists(three + "/a.txt"); }, std::chrono::seconds(60)));
        EXPECT_FALSE(Exists(two + "/a.txt"));
    }
    // Let go: the worker takes the entry over and runs it.
    ASSERT_TRUE(test::Eventually([&] { return Exists(two + "/a.txt"); }, std::chrono::seconds(60)));

    // The engine holds it now: a run from the command line is refused, and changes nothing.
    Write(one + "/b.txt", "b");
    const SResult run = Run({"run", "other"});
    EXPECT_EQ(run.code, 3) << run.output;
    EXPECT_NE(run.output.find("受け持っています"), std::string::npos) << run.output;

    EXPECT_EQ(StopEngine(), 0) << Read(root.File("engine.out"));
    // With the engine gone the command line may run it again.
    const SResult after = Run({"run", "other"});
    EXPECT_EQ(after.code, 0) << after.output;
    EXPECT_TRUE(Exists(three + "/b.txt"));
}

TEST_F(EngineProcess, AKilledEngineLeavesNothingInTheWayOfTheNext) {
    Write(one + "/a.txt", "a");
    const std::string id = Add("kept", one, two, {"--schedule", "A"});
    StartEngine();
    ASSERT_TRUE(test::Eventually([&] { return Exists(two + "/a.txt"); }, std::chrono::seconds(60)));
    engine.Kill();

    Write(one + "/b.txt", "b");
    StartEngine();
    EXPECT_TRUE(test::Eventually([&] { return Exists(two + "/b.txt"); }, std::chrono::seconds(60)));
    EXPECT_EQ(StopEngine(), 0) << Read(root.File("engine.out"));
    EXPECT_FALSE(HasRow(id));
}

TEST_F(EngineProcess, ATerminationSignalStopsItInOrder) {
    Write(one + "/a.txt", "a");
    const std::string id = Add("signalled", one, two, {"--schedule", "A"});
    StartEngine();
    ASSERT_TRUE(test::Eventually([&] { return HasRow(id); }));
    engine.Interrupt();
    EXPECT_EQ(engine.Wait(std::chrono::seconds(120)).value_or(-1), 0)
        << Read(root.File("engine.out"));
    EXPECT_FALSE(HasRow(id));
}

// The stored "recreate" of the first entry, as the store holds it (a load would act on it).
std::string StoredRebuild() {
    const std::wstring path = L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" +
                              platform::SidTextOfUser(platform::CurrentUserId()) + L"\\Mirror1";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), &key) != 0)
        return "<no key>";
    BYTE data[64] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(data);
    const LONG r = RegQueryValueExW(key, L"recreate", &type, data, &size);
    RegCloseKey(key);
    if (r != 0)
        return "<absent>";
    std::wstring text = platform::FromUtf16Le(data, size);
    return platform::ToUtf8(text.substr(0, text.find(L'\0')));
}

// A rebuild asked for while the list was in use (so a load could not empty it) happens once:
// afterwards the stored entry asks no more, or every later save would empty the list again.
TEST_F(EngineProcess, AListIsRebuiltOnceForARequest) {
    Write(one + "/a.txt", "a");
    const std::string list = root.File("both.db");
    Add("both", one, two, {"--both", "--list", list, "--schedule", "A"});
    ASSERT_EQ(Run({"entry", "set", "both", "--reset-list"}).code, 0);
    ASSERT_EQ(StoredRebuild(), "True");

    // The list in use elsewhere while the engine loads the settings.
    // One process that holds the lock itself: a child of flock(1) would outlive Kill() and keep
    // the test's output open.
    platform::ChildProcess user;
    const std::string held = list + ".held";
    ASSERT_EQ(user.Start("/usr/bin/python3", {"-c",
                                              "import fcntl, sys, time\n"
                                              "f = open(sys.argv[1], 'a')\n"
                                              "fcntl.flock(f, fcntl.LOCK_SH)\n"
                                              "open(sys.argv[2], 'w').close()\n"
                                              "time.sleep(600)",
                                              list, held}),
              0u);
    ASSERT_TRUE(test::Eventually([&] { return Exists(held); }));
    const std::string id = Add("other", one, Dir("three"), {});
    StartEngine();
    ASSERT_TRUE(test::Eventually([&] { return HasRow(id); }));
    user.Kill();

    ASSERT_TRUE(test::Eventually([&] { return Exists(two + "/a.txt"); }, std::chrono::seconds(60)));
    EXPECT_TRUE(test::Eventually([&] { return StoredRebuild() == "False"; })) << StoredRebuild();
    EXPECT_EQ(StopEngine(), 0) << Read(root.File("engine.out"));
}

// A save rewrites every entry key value by value; a load in between must still see every entry
// (an engine would stop the workers of the entries it missed).
TEST_F(EngineProcess, LoadsDuringSavesSeeWholeSettings) {
    constexpr int kEntries = 8;
    {
        CIniControl settings;
        for (int i = 0; i < kEntries; ++i) {
            auto entry = std::make_unique<CEntry>();
            ASSERT_EQ(entry->AllocateUuid(), 0);
            entry->SetString(L"name", (L"e" + std::to_wstring(i)).c_str());
            settings.AddEntry(entry.release());
        }
        ASSERT_EQ(settings.Save(CIniControl::SAVE_ENTRIES), 0);
    }
    std::atomic<bool> done{false};
    std::atomic<int> saved{0};
    std::thread saver([&] {
        CIniControl settings;
        if (settings.Load(0) == 0)
            for (int i = 0; i < 5; ++i)
                saved += settings.Save(CIniControl::SAVE_ENTRIES) == 0 ? 1 : 0;
        done = true;
    });
    CIniControl reader;
    int loads = 0;
    while (!done || loads == 0) {
        const int loaded = reader.Load(0);
        const int count = reader.GetEntryCount();
        if (loaded != 0 || count != kEntries)
            saver.join();  // before the test ends
        ASSERT_EQ(loaded, 0);
        ASSERT_EQ(count, kEntries) << "load " << loads;
        ++loads;
        // Room for the saver between loads, as an engine leaves between its reloads.
        std::this_thread::yield();
    }
    saver.join();
    EXPECT_EQ(saved, 5);
}

}  // namespace
