/*
 * Exercises named mutexes and shared sections across processes and threads. The named_object_peer
 * program is the second process: it takes a mutex or creates and writes a section, then creates a
 * marker file in the test's TempRoot. Each cross-process test waits for that marker before it
 * checks anything, so the peer's hold is certainly in place. Each then kills the peer to show what
 * its death does: the mutex is abandoned, and the section goes with its last holder. Other tests
 * cover exclusion between threads, lifetime by open handles, and where NamedObjectFile puts a
 * hostile name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "TempRoot.h"
#include "TestSupport.h"
#include "environment.h"
#include "named_mutex.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::WaitResult;

class NamedObjects : public ::testing::Test {
  protected:
    // Each test gets a TempRoot of its own, and the markers the peers create are paths in it.
    TempRoot m_root;
};

TEST_F(NamedObjects, MutexHeldByAnotherProcessTimesOutThenIsAbandonedWhenItDies) {
    // The peer gets the same name as a narrow string, so both processes reach one mutex only if
    // the wide and UTF-8 forms map to the same object.
    const wchar_t* name = L"Global\\SV-Mutex-S-1-22-1-1000-IniAccess";
    std::string marker = m_root.File("held");
    platform::ChildProcess holder;
    ASSERT_EQ(holder.Start(test::PeerProgram("named_object_peer"),
                           {"hold", "Global\\SV-Mutex-S-1-22-1-1000-IniAccess", marker}),
              0);
    // Until the marker exists, the peer may not own the mutex yet, and the timeout below would not
    // be proven.
    ASSERT_TRUE(test::Eventually([&] { return fs::exists(marker); }));

    platform::NamedMutex mutex;
    EXPECT_EQ(mutex.Open(name), 0);
    // Create on an existing name still succeeds in opening it and reports ERROR_ALREADY_EXISTS.
    // The peer does the same in its hold mode.
    EXPECT_EQ(mutex.Create(name), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(mutex.Wait(50ms), WaitResult::TIMEOUT);
    // A mutex this handle does not own cannot be released.
    EXPECT_EQ(mutex.Release(), ERROR_NOT_OWNER);

    holder.Kill();
    // The wait returns ABANDONED because the owner died holding the mutex, and this thread now
    // owns it.
    EXPECT_EQ(mutex.Wait(30s), WaitResult::ABANDONED);
    // Recursive for its holder, and whole again after the abandonment.
    EXPECT_EQ(mutex.Wait(0ms), WaitResult::ACQUIRED);
    // After the abandoned acquisition and one recursive Wait, two releases are needed. The final
    // Wait(0ms) acquiring again shows that the count reached zero and no owner is left.
    EXPECT_EQ(mutex.Release(), 0);
    EXPECT_EQ(mutex.Release(), 0);
    EXPECT_EQ(mutex.Wait(0ms), WaitResult::ACQUIRED);
    EXPECT_EQ(mutex.Release(), 0);
}

TEST_F(NamedObjects, MutexIsExclusiveBetweenThreads) {
    platform::NamedMutex a, b;
    ASSERT_EQ(a.Create(L"Global\\SV-Mutex-x"), 0);
    ASSERT_EQ(b.Open(L"Global\\SV-Mutex-x"), 0);
    ASSERT_EQ(a.Wait(0ms), WaitResult::ACQUIRED);
    // The wait runs on another thread because ownership belongs to a thread, and a wait from the
    // owning thread would succeed recursively. Both handles name one object, so this wait must
    // time out while a holds it.
    std::thread other([&] { EXPECT_EQ(b.Wait(20ms), WaitResult::TIMEOUT); });
    other.join();
    ASSERT_EQ(a.Release(), 0);
    std::thread again([&] {
        EXPECT_EQ(b.Wait(1s), WaitResult::ACQUIRED);
        EXPECT_EQ(b.Release(), 0);
    });
    again.join();
}

// The section size 1968 is the same value the peer is given, so Create and Open below match its
// size.
TEST_F(NamedObjects, SectionIsZeroWhenNewSharedUnchangedAndGoneWithItsLastHolder) {
    const wchar_t* name = L"Global\\SV-ShareMem-row";
    platform::SharedSection missing;
    // This handle is reused after the peer dies, to show that the name is gone again.
    EXPECT_EQ(missing.Open(name, 1968), ERROR_FILE_NOT_FOUND);

    std::string marker = m_root.File("written");
    platform::ChildProcess writer;
    ASSERT_EQ(writer.Start(test::PeerProgram("named_object_peer"),
                           {"write", "Global\\SV-ShareMem-row", "1968", marker}),
              0);
    ASSERT_TRUE(test::Eventually([&] { return fs::exists(marker); }));

    {
        platform::SharedSection section;
        // The section exists already, yet Create still maps it, so Address gives the peer's bytes.
        ASSERT_EQ(section.Create(name, 1968), ERROR_ALREADY_EXISTS);
        const auto* bytes = static_cast<const char*>(section.Address());
        EXPECT_EQ(std::memcmp(bytes, "peer", 4), 0);
        // Every byte after the peer's four must be zero. Here i runs from 4 to 1967.
        for (std::size_t i = 4; i < 1968; ++i)
            ASSERT_EQ(bytes[i], 0) << i;
        // The file backing the section is readable and writable by its owner only.
        EXPECT_EQ(
            fs::status(platform::NamedObjectFile(name, "section")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
        // A larger view than the section holds is refused, not mapped past its end.
        platform::SharedSection tooBig;
        // 4096 is more than the 1968 bytes the section holds.
        EXPECT_EQ(tooBig.Open(name, 4096), ERROR_INVALID_PARAMETER);
    }

    // The writer, killed, is the last holder: its section is gone and a new one starts at zero.
    writer.Kill();
    // This scope's section was closed at the brace above, so the killed writer was the last
    // holder.
    EXPECT_EQ(missing.Open(name, 1968), ERROR_FILE_NOT_FOUND);
    platform::SharedSection fresh;
    ASSERT_EQ(fresh.Create(name, 1968), 0);
    EXPECT_EQ(static_cast<const char*>(fresh.Address())[0], 0);
    fresh.Close();
    // Closing the only holder removes the backing file as well.
    EXPECT_FALSE(fs::exists(platform::NamedObjectFile(name, "section")));
}

TEST_F(NamedObjects, MutexLivesWhileAnyHandleIsOpen) {
    const wchar_t* name = L"Global\\SV-Mutex-life";
    platform::NamedMutex first, second;
    ASSERT_EQ(first.Create(name), 0);
    ASSERT_EQ(second.Open(name), 0);
    // The mutex survives its creator's Close because second still holds it, and third can still
    // open it.
    first.Close();
    platform::NamedMutex third;
    EXPECT_EQ(third.Open(name), 0);
    second.Close();
    third.Close();
    // Once every handle is closed, the name no longer exists, and the Create after it makes a new
    // mutex (result 0, not ERROR_ALREADY_EXISTS).
    EXPECT_EQ(third.Open(name), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(third.Create(name), 0);
}

TEST(NamedObjectFile, HostileNamesStayInTheRuntimeFolder) {
    TempRoot root;
    std::string file = platform::NamedObjectFile(L"Global\\../../etc/passwd", "mutex");
    // The file's folder is run under the TempRoot, whatever "../" the name contains.
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(root.Path()) / "run");
    // The search starts after "<root>/run/", five characters past root.Path(). Finding no further
    // '/' means the whole name became one path component.
    EXPECT_EQ(file.find('/', root.Path().size() + 5), std::string::npos);
}

}  // namespace
