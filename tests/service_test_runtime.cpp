// The shared runtime folder as a hostile user sees it: every user may write there, so objects
// another user put under a name of this user's must never be joined by root's service or this
// user's engine.
#include <filesystem>

#include "CLock.h"
#include "CMainThread.h"
#include "CPubAccount.h"
#include "CSharedMemory.h"
#include "SVEventIds.h"
#include "account.h"
#include "named_mutex.h"
#include "registry.h"
#include "service_test_support.h"

namespace {

using test::ServiceTest;

constexpr unsigned kVictim = 65534;    // "nobody": a user the service starts engines for
constexpr unsigned kIntruder = 54321;  // the owner of the planted files

class RuntimeFolderTest : public ServiceTest {
  protected:
    void SetUp() override {
        if (platform::CurrentUserId() != 0)
            GTEST_SKIP() << "needs root (files of two users)";
    }

    // A file of the intruder's under the object's name, held open by a process of theirs, so
    // it counts as a live object; the process ends with the test.
    std::string Plant(const std::wstring& name, const char* kind) {
        const std::string file = platform::NamedObjectFile(name, kind);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        test::WriteFile(file, std::string(CPubAccount::kSectionSize, '\0'));
        std::filesystem::permissions(file, std::filesystem::perms(0666));
        EXPECT_EQ(test::RunProgram("/bin/chown", {std::to_string(kIntruder), file}), 0);
        const std::string marker = root.File("held-" + std::to_string(m_holders.size()));
        auto& holder = m_holders.emplace_back();
        EXPECT_EQ(holder.Start("/usr/bin/flock", {"--no-fork", "--shared", file, "/bin/sh", "-c",
                                                  "touch \"$0\" && exec sleep 600", marker}),
                  0);
        EXPECT_TRUE(test::Eventually([&] { return std::filesystem::exists(marker); }));
        return file;
    }

    ~RuntimeFolderTest() override {
        for (auto& holder : m_holders)
            holder.Kill();
    }

    const std::wstring sid = platform::SidTextOfUser(kVictim);

  private:
    std::vector<platform::ChildProcess> m_holders;
};

// The board header (the stop command of the user's engine) and the settings lock, each planted
// as a mutex or a section: root refuses to use them for the user, and says so.
TEST_F(RuntimeFolderTest, PlantedObjectsOfAnotherUserAreRefused) {
    const std::wstring header = L"Global\\SV-Mutex-" + sid;
    const std::wstring section = L"Global\\SV-ShareMem-" + sid;
    const std::wstring store = header + L"-IniStore";
    struct Case {
        std::wstring name;
        const char* kind;
    };
    for (const Case& c : {Case{header, "mutex"}, Case{section, "section"}, Case{store, "mutex"}}) {
        SCOPED_TRACE(platform::ToUtf8(c.name));
        const std::string planted = Plant(c.name, c.kind);

        CSharedMemory board(sid.c_str(), static_cast<long>(CPubAccount::kSectionSize));
        CLock lock(sid.c_str(), L"-IniStore");
        const int r = c.name == store ? lock.Create(kVictim) : board.Create(kVictim);
        EXPECT_EQ(r, static_cast<int>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(board.Lock(), nullptr);
        EXPECT_TRUE(HasEvent(EVENT_OBJECT_CREATE_FAILED, c.name));
        // Left as it was: not taken over, not given to the user.
        EXPECT_EQ(Owner(planted), std::to_string(kIntruder) + " 666\n");
        std::filesystem::remove(planted);
    }
}

// What root makes for the user is the user's, and the user's own objects are joined.
TEST_F(RuntimeFolderTest, ObjectsMadeForTheUserAreTheirs) {
    CSharedMemory board(sid.c_str(), static_cast<long>(CPubAccount::kSectionSize));
    ASSERT_EQ(board.Create(kVictim), 0);
    const std::wstring section = L"Global\\SV-ShareMem-" + sid;
    EXPECT_EQ(Owner(platform::NamedObjectFile(section, "section")),
              std::to_string(kVictim) + " 600\n");
    CSharedMemory again(sid.c_str(), static_cast<long>(CPubAccount::kSectionSize));
    EXPECT_EQ(again.Create(kVictim), 0);
    EXPECT_NE(again.Lock(), nullptr);
    EXPECT_EQ(again.UnLock(), 0);
}

// What SQLite reads beside a user's hive, planted in the users folder (writable by every user)
// before the user's settings are first opened: the hive is not used with it.
TEST_F(RuntimeFolderTest, PlantedHiveCompanionsAreRefused) {
    const std::wstring key = L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" + sid;
    for (const char* ext : {"-journal", "-wal", "-shm"}) {
        SCOPED_TRACE(ext);
        const std::string hive = root.File("registry/users/" + platform::ToUtf8(sid) + ".hive");
        const std::string planted = hive + ext;
        std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
        test::WriteFile(planted, std::string(4096, 'x'));
        std::filesystem::permissions(planted, std::filesystem::perms(0666));
        ASSERT_EQ(test::RunProgram("/bin/chown", {std::to_string(kIntruder), planted}), 0);

        HKEY raw = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), &raw), ERROR_ACCESS_DENIED);
        platform::UniqueRegKey opened(raw);
        EXPECT_TRUE(HasEvent(EVENT_USER_KEY_UNREADABLE,
                             L"HKLM\\SOFTWARE\\Ravendel\\Sorvane\\Users\\" + sid));
        EXPECT_EQ(Owner(planted), std::to_string(kIntruder) + " 666\n");
        EXPECT_TRUE(test::ReadFile(planted) == std::string(4096, 'x'));

        // Gone, the user's key opens, and what it keeps beside the hive is the user's.
        std::filesystem::remove(planted);
        opened.reset();
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), &raw), ERROR_SUCCESS);
        opened.reset(raw);
        if (std::filesystem::exists(planted)) {
            EXPECT_EQ(Owner(planted).substr(0, Owner(planted).find(' ')), std::to_string(kVictim));
        }
        opened.reset();
        std::filesystem::remove(hive);
    }
}

// A user whose settings lock another user planted: the service goes on scanning, refusing it
// with one event rather than one a second.
TEST_F(RuntimeFolderTest, RefusedUserIsNotReadOnEveryScan) {
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                              (L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" + sid).c_str(), &raw),
              ERROR_SUCCESS);
    RegCloseKey(raw);
    const std::wstring store = L"Global\\SV-Mutex-" + sid + L"-IniStore";
    Plant(store, "mutex");
    auto refusals = [&] {
        int count = 0;
        for (const auto& e : Events())
            count += e.id == EVENT_OBJECT_CREATE_FAILED && e.where == store;
        return count;
    };
    CMainThread launcher;
    ASSERT_EQ(launcher.Start(), 0);
    EXPECT_EQ(refusals(), 1);
    for (int scan = 0; scan < 3; ++scan)
        launcher.Rescan();
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(launcher.Engine(sid), nullptr);
}

}  // namespace
