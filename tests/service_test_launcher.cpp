#include <cstdlib>
#include <thread>

#include "CMainThread.h"
#include "CPubAccount.h"
#include "CSharedMemory.h"
#include "SVEventIds.h"
#include "last_error.h"
#include "registry.h"
#include "service_test_support.h"

namespace {

using namespace std::chrono_literals;
using test::ServiceTest;
using test::TestUser;

const std::wstring kUsersPrefix = L"SOFTWARE\\Ravendel\\Sorvane\\Users\\";

TEST(ServiceCommandLine, TheSwitchIsTheWholeRestOfTheLine) {
    struct Case {
        const wchar_t* line;
        CServiceModule::COMMAND command;
    };
    const Case cases[] = {
        {L"-RegServer", CServiceModule::COMMAND_REGISTER},
        {L"/regserver", CServiceModule::COMMAND_REGISTER},
        {L"-Service", CServiceModule::COMMAND_REGISTER},
        {L"/UNREGSERVER", CServiceModule::COMMAND_UNREGISTER},
        {L"-unregserver", CServiceModule::COMMAND_UNREGISTER},
        {L"/RegServer /x", CServiceModule::COMMAND_RUN},
        {L"-RegServer2", CServiceModule::COMMAND_RUN},
        {L"regserver", CServiceModule::COMMAND_RUN},
        {L"", CServiceModule::COMMAND_RUN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CServiceModule::ParseCommandLine(c.line), c.command) << platform::ToUtf8(c.line);
}

class LauncherTest : public ServiceTest {
  protected:
    const std::wstring ownSid = platform::SidTextOfUser(platform::CurrentUserId());

    // The launcher's first scan, and the own user's engine when it runs.
    CProcessInfo* Started(CMainThread& launcher) {
        EXPECT_EQ(launcher.Start(), 0);
        CProcessInfo* engine = launcher.Engine(ownSid);
        return engine && engine->HasProcess() ? engine : nullptr;
    }

    // Rescans until `engine` runs a process other than `previous`.
    bool NewProcess(CMainThread& launcher, const std::wstring& sid, int previous = -1) {
        return test::Eventually([&] {
            launcher.Rescan();
            const CProcessInfo* engine = launcher.Engine(sid);
            return engine && engine->HasProcess() && engine->ProcessId() != previous;
        });
    }

    static void Kill(int pid) {
        EXPECT_EQ(test::RunProgram("/bin/kill", {"-KILL", std::to_string(pid)}), 0);
    }
};

// The user's settings held by another of their processes when a save of theirs is seen: the
// scan goes on, and a later one reads them.
TEST_F(LauncherTest, SettingsHeldWhenSavedAreReadOnALaterScan) {
    AddEntry("gone");
    ASSERT_EQ(Sorvane({"entry", "remove", "gone"}), 0);
    CMainThread launcher;
    ASSERT_EQ(Started(launcher), nullptr);  // no entry yet
    CProcessInfo* engine = launcher.Engine(ownSid);
    ASSERT_NE(engine, nullptr);
    AddEntry("held");
    const std::string marker = root.File("store-held");
    platform::ChildProcess holder;
    ASSERT_EQ(holder.Start(
                  test::PeerProgram("named_object_peer"),
                  {"hold", "Global\\SV-Mutex-" + platform::ToUtf8(ownSid) + "-IniStore", marker}),
              0u);
    ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(marker); }));
    launcher.Rescan();
    EXPECT_FALSE(engine->HasProcess());
    holder.Kill();
    EXPECT_TRUE(NewProcess(launcher, ownSid));
}

// A subkey that names no user costs no other user its engine.
TEST_F(LauncherTest, SubkeysThatNameNoUserAreSkipped) {
    // A key the store takes although no user of this machine answers to it (the store refuses
    // names that are no SID at all), sorted before the users.
    const std::wstring unknown = L"S-1-22-1-4000000000";
    for (const std::wstring& name : {unknown, std::wstring(L"S-1-22-1-65534"), ownSid}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kUsersPrefix + name).c_str(), &key), 0)
            << platform::ToUtf8(name);
        RegCloseKey(key);
    }
    CMainThread launcher;
    COrderingMap map;
    std::vector<std::unique_ptr<CAccountInfo>> owned;
    ASSERT_EQ(launcher.EnumerateUsers(map, owned), 0);
    EXPECT_TRUE(map.Contains(ownSid.c_str()));
    // Without root, the service serves its own user alone.
    const bool nobodyServed = platform::CurrentUserId() == 0 && platform::UserName(65534) != L"";
    EXPECT_EQ(map.Contains(L"S-1-22-1-65534"), nobodyServed);
    EXPECT_EQ(map.GetCount(), nobodyServed ? 2 : 1);
    EXPECT_TRUE(HasEvent(EVENT_USER_KEY_UNREADABLE, unknown));
}

// The service's own user needs no password: its engine runs as the service does, mirrors, and
// ends on the header's stop command.
TEST_F(LauncherTest, OwnUsersEngineRunsAndStopsOnCommand) {
    const std::string arrived = AddEntry("own");
    CMainThread launcher;
    ASSERT_EQ(launcher.Start(), 0);
    CProcessInfo* engine = launcher.Engine(ownSid);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->HasProcess());
    const int pid = engine->ProcessId();
    const auto ids = test::ProcessIds(pid);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->uids.at(0), platform::CurrentUserId());
    EXPECT_TRUE(test::Eventually([&] { return std::filesystem::exists(arrived); }, 120s));
    launcher.Stop();
    EXPECT_EQ(launcher.Engine(ownSid), nullptr);
    EXPECT_TRUE(test::ProcessGone(pid));
}

// A user whose settings held no entry when first seen gets an engine once an entry is saved.
TEST_F(LauncherTest, FirstEntryAfterTheFirstScanStartsTheEngine) {
    AddEntry("gone");
    ASSERT_EQ(Sorvane({"entry", "remove", "gone"}), 0);
    CMainThread launcher;
    ASSERT_EQ(launcher.Start(), 0);
    ASSERT_NE(launcher.Engine(ownSid), nullptr);
    EXPECT_FALSE(launcher.Engine(ownSid)->HasProcess());
    const std::string arrived = AddEntry("first");
    EXPECT_TRUE(NewProcess(launcher, ownSid));
    EXPECT_TRUE(test::Eventually([&] { return std::filesystem::exists(arrived); }, 120s));
}

// An engine that ends by itself is started again, each time with an event, a few times an hour;
// one that ended because its header told it to stays ended.
TEST_F(LauncherTest, CrashedEngineIsStartedAgainWithinLimits) {
    AddEntry("crash");
    CMainThread launcher;
    CProcessInfo* engine = Started(launcher);
    ASSERT_TRUE(engine);
    const std::wstring name = platform::UserName(platform::CurrentUserId());

    for (int restart = 1; restart <= CProcessInfo::kRestartsPerHour; ++restart) {
        const int pid = engine->ProcessId();
        Kill(pid);
        ASSERT_TRUE(NewProcess(launcher, ownSid, pid)) << "restart " << restart;
    }
    EXPECT_TRUE(HasEvent(EVENT_USER_START_FAILED, name, L"もう一度起動します"));

    Kill(engine->ProcessId());
    EXPECT_TRUE(test::Eventually([&] {
        launcher.Rescan();
        return HasEvent(EVENT_USER_START_FAILED, name, L"しばらく起動しません");
    }));
    launcher.Rescan();
    EXPECT_FALSE(engine->HasProcess());
}

TEST_F(LauncherTest, EngineToldToStopByItsHeaderStaysEnded) {
    AddEntry("asked");
    CMainThread launcher;
    CProcessInfo* engine = Started(launcher);
    ASSERT_TRUE(engine);
    const int pid = engine->ProcessId();
    CSharedMemory header(ownSid.c_str(), static_cast<long>(CPubAccount::kSectionSize));
    ASSERT_EQ(header.Open(), 0);
    void* bytes = header.Lock();
    ASSERT_NE(bytes, nullptr);
    CPubAccount(bytes).SetCommand(1);
    header.UnLock();
    EXPECT_TRUE(test::Eventually([&] {
        launcher.Rescan();
        return !engine->HasProcess();
    }));
    EXPECT_TRUE(test::ProcessGone(pid));
    for (int scan = 0; scan < 3; ++scan)
        launcher.Rescan();
    EXPECT_FALSE(engine->HasProcess());
    EXPECT_FALSE(HasEvent(EVENT_USER_START_FAILED, platform::UserName(platform::CurrentUserId())));
}

class OtherUserTest : public LauncherTest {
  protected:
    void SetUp() override {
        if (platform::CurrentUserId() != 0)
            GTEST_SKIP() << "starting an engine as another user needs root";
        user = std::make_unique<TestUser>(root.File("home-user"), kPassword);
        if (!user->Made())
            GTEST_SKIP() << "useradd is not available";
    }

    static constexpr const char* kPassword = "Sv-Pass-7319";
    std::unique_ptr<TestUser> user;
};

// The engine runs with exactly the user's ids and groups, writes as the user, and the service
// stops the engines one after the other.
TEST_F(OtherUserTest, EngineRunsAsTheUserAndEnginesStopInOrder) {
    const std::string arrived = AddEntry("theirs", user.get());
    ASSERT_EQ(Sorvane({"service", "password"}, user.get(), std::string(kPassword) + "\n"), 0);
    AddEntry("mine");

    CMainThread launcher;
    ASSERT_EQ(launcher.Start(), 0);
    CProcessInfo* theirs = launcher.Engine(user->Sid());
    CProcessInfo* mine = launcher.Engine(ownSid);
    ASSERT_TRUE(theirs && theirs->HasProcess());
    ASSERT_TRUE(mine && mine->HasProcess());
    const auto ids = test::ProcessIds(theirs->ProcessId());
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->uids, std::vector<unsigned>(4, user->Uid()));
    EXPECT_EQ(ids->gids, std::vector<unsigned>(4, user->Gid()));
    EXPECT_EQ(ids->groups, std::vector<unsigned>{user->Gid()});

    ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(arrived); }, 120s));
    EXPECT_EQ(Owner(arrived), std::to_string(user->Uid()) + " 644\n");
    // The user's settings and password: the user's and root's alone.
    const std::string hive = root.File("registry/users/" + platform::ToUtf8(user->Sid()) + ".hive");
    EXPECT_EQ(Owner(hive), std::to_string(user->Uid()) + " 600\n");
    EXPECT_NE(test::RunProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534",
                                                    "--clear-groups", "--", "/bin/cat", hive}),
              0);
    // Its header and its rows' sections and locks likewise.
    int userObjects = 0;
    for (const auto& object : std::filesystem::directory_iterator(root.File("run"))) {
        if (Owner(object.path().string()).rfind(std::to_string(user->Uid()) + " ", 0) != 0)
            continue;
        ++userObjects;
        EXPECT_EQ(Owner(object.path().string()), std::to_string(user->Uid()) + " 600\n")
            << object.path();
    }
    EXPECT_GT(userObjects, 0);

    // Users are served in the order found: the test user's key sorts first.
    const int first = theirs->ProcessId();
    const int second = mine->ProcessId();
    CSharedMemory secondHeader(ownSid.c_str(), static_cast<long>(CPubAccount::kSectionSize));
    ASSERT_EQ(secondHeader.Open(), 0);
    std::atomic<bool> stopped{false};
    std::atomic<bool> overlapped{false};
    std::thread watcher([&] {
        while (!stopped) {
            // The second is told to stop only once the first has ended.
            if (CPubAccount(secondHeader.GetAddress()).GetCommand() == 1 &&
                !test::ProcessGone(first))
                overlapped = true;
            std::this_thread::yield();
        }
    });
    launcher.Stop();
    stopped = true;
    watcher.join();
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(test::ProcessGone(first));
    EXPECT_TRUE(test::ProcessGone(second));
}

// A wrong stored password: the event, no engine, no retry until the settings are saved again.
TEST_F(OtherUserTest, WrongPasswordGivesTheEventAndNoEngine) {
    AddEntry("locked", user.get());
    ASSERT_EQ(Sorvane({"service", "password"}, user.get(), std::string("wrong\n")), 0);
    CMainThread launcher;
    ASSERT_EQ(launcher.Start(), 0);
    CProcessInfo* engine = launcher.Engine(user->Sid());
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->HasProcess());
    const std::wstring name = platform::FromUtf8(user->Name());
    auto failures = [&] {
        int count = 0;
        for (const auto& e : Events())
            count += e.id == EVENT_USER_START_FAILED && e.where == name;
        return count;
    };
    EXPECT_EQ(failures(), 1);
    EXPECT_TRUE(HasEvent(EVENT_USER_START_FAILED, name, platform::ErrorText(ERROR_LOGON_FAILURE)));
    launcher.Rescan();
    launcher.Rescan();
    EXPECT_EQ(failures(), 1);
    EXPECT_FALSE(engine->HasProcess());

    ASSERT_EQ(Sorvane({"service", "password"}, user.get(), std::string(kPassword) + "\n"), 0);
    EXPECT_TRUE(NewProcess(launcher, user->Sid()));
}

// Runs the rest of its command line with a terminal as standard input, output and error, and
// copies what is written there until the program ends; its exit code.
constexpr const char* kOnTerminal =
    "import os, subprocess, sys\n"
    "m, s = os.openpty()\n"
    "p = subprocess.Popen(sys.argv[1:], stdin=s, stdout=s, stderr=s, start_new_session=True)\n"
    "os.close(s)\n"
    "while True:\n"
    "    try:\n"
    "        if not os.read(m, 4096): break\n"
    "    except OSError: break\n"
    "sys.exit(p.wait())\n";

// The process of program `name` that `uid` runs, or -1.
int ProcessOf(unsigned uid, const std::string& name) {
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const auto exe = std::filesystem::read_symlink(process.path() / "exe", error);
        const auto ids = test::ProcessIds(std::atoi(process.path().filename().c_str()));
        if (!error && exe.filename() == name && ids && !ids->uids.empty() && ids->uids[0] == uid)
            return std::atoi(process.path().filename().c_str());
    }
    return -1;
}

// Root's service run on a terminal: the user's engine gets no descriptor of it, through which
// the user could read what root types there.
TEST_F(OtherUserTest, EngineGetsNoneOfTheServicesTerminal) {
    AddEntry("console", user.get());
    ASSERT_EQ(Sorvane({"service", "password"}, user.get(), std::string(kPassword) + "\n"), 0);
    std::vector<std::string> command = AsUser(test::PeerProgram("SVDaemon"), nullptr);
    command.insert(command.begin(), {"-c", kOnTerminal});
    platform::ChildProcess daemon;
    ASSERT_EQ(daemon.Start("/usr/bin/python3", command, root.File("daemon.out")), 0u);

    int engine = -1;
    ASSERT_TRUE(
        test::Eventually([&] { return (engine = ProcessOf(user->Uid(), "SVEngine")) > 0; }, 120s))
        << test::ReadFile(root.File("daemon.out"));
    for (const char* fd : {"0", "1", "2"}) {
        std::error_code error;
        const auto target =
            std::filesystem::read_symlink("/proc/" + std::to_string(engine) + "/fd/" + fd, error);
        EXPECT_FALSE(error) << fd;
        EXPECT_EQ(target.string().rfind("/dev/pts/", 0), std::string::npos) << fd << " " << target;
    }
    std::string output;
    EXPECT_EQ(Sorvane({"service", "stop"}, nullptr, std::nullopt, &output), 0) << output;
    EXPECT_EQ(daemon.Wait(120s), 0);
    EXPECT_TRUE(test::ProcessGone(engine));
}

// Root's service as another user sees it: running, and not theirs to stop.
TEST_F(OtherUserTest, RootsServiceIsSeenRunningByUsers) {
    const std::vector<std::string> command = AsUser(test::PeerProgram("SVDaemon"), nullptr);
    platform::ChildProcess daemon;
    ASSERT_EQ(daemon.Start(command.front(), {command.begin() + 1, command.end()},
                           root.File("daemon.out")),
              0u);
    std::string output;
    ASSERT_TRUE(test::Eventually(
        [&] {
            return Sorvane({"service", "status"}, nullptr, std::nullopt, &output) == 0;
        },
        120s))
        << output;
    EXPECT_EQ(Sorvane({"service", "status"}, user.get(), std::nullopt, &output), 0) << output;
    EXPECT_NE(Sorvane({"service", "stop"}, user.get(), std::nullopt, &output), 0);
    EXPECT_FALSE(daemon.Wait(0ms));
    EXPECT_EQ(Sorvane({"service", "stop"}, nullptr, std::nullopt, &output), 0) << output;
    EXPECT_EQ(daemon.Wait(120s), 0);
}

}  // namespace
