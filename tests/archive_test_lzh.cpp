// The archive tracker on real LZH archives made with the lha tool (jlha-utils) at header levels
// 0, 1 and 2: the delivery order with every directory above a member, the archive's times and
// sizes, names that would leave the tree, damaged archives, and bringing members out (CopyTo).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CArchiveControl.h"
#include "CLZHFileAttributes.h"
#include "CLZHFileTracking.h"
#include "CPassFiles.h"
#include "ErrorEvent.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "file_ops.h"
#include "file_time.h"
#include "last_error.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

// The tests run lha from this fixed path; SetUp fails each test when it is absent.
constexpr const char* kLha = "/usr/bin/lha";

using test::Wide;

// Unix seconds as a FILETIME through the platform's tick type, with no fraction of a second, so
// expected times compare directly with archive times.
FILETIME At(std::int64_t unixSeconds) {
    return platform::FileTicks::FromUnix(unixSeconds, 0).ToFileTime();
}

// Reads the whole file in binary mode, so it compares byte for byte with what was written or
// decoded.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent directories, writes the bytes and sets the modification time, so archives
// built from these files carry known times. A failure to set the time is fatal for the caller's
// test.
void Write(const fs::path& p, const std::string& bytes, std::int64_t unixSeconds = 1600000000) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    ASSERT_EQ(platform::SetLastWriteTime(Wide(p), At(unixSeconds)), 0u);
}

// A seeded Mersenne Twister truncated to bytes: the same seed gives the same content on every run,
// and such data barely compresses.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// Text that compresses well, so that the decoder has real work.
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i % 97) + " of the mirrored text\n";
    return text;
}

// The check does not stop the test, so the function still returns; a failed query leaves the
// zeroed time.
FILETIME LastWriteOf(const fs::path& p) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_EQ(platform::GetFileAttributeData(Wide(p), &data), 0u);
    return data.ftLastWriteTime;
}

// Times are compared as FileTicks values, which EXPECT_EQ can compare and print.
platform::FileTicks Ticks(const FILETIME& t) {
    return platform::FileTicks::From(t);
}

// One archive flavour that the parameterized tests run against.
struct SLevel {
    const char* name;
    const char* command;  // lha's command with its header level and method
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const SLevel& level, std::ostream* out) {
    *out << level.name;
}

// Each name states the header level and, where given, the method its command picks; level0 leaves
// the method to lha.
const SLevel kLevels[] = {
    {"level0", "a0"},
    {"level1_lh5", "a1o5"},
    {"level2_lh7", "a2o7"},
};

// Fixture: Files() holds the sources lha packs, Out() the CopyTo targets, and the archives sit
// directly in the temporary root.
class Lzh : public ::testing::Test {
  protected:
    fs::path Files() const { return fs::path(m_root.Path()) / "files"; }
    fs::path Out() const { return fs::path(m_root.Path()) / "out"; }
    fs::path ArchivePath(const std::string& name) const { return fs::path(m_root.Path()) / name; }

    void SetUp() override {
        // Stops the test before any lha run when the tool is missing, with a hint instead of a
        // failed child process.
        ASSERT_TRUE(fs::exists(kLha)) << "lha is missing: tools/bootstrap.sh installs jlha-utils";
        fs::create_directories(Files());
        fs::create_directories(Out());
    }

    // Runs `lha <command> <archive> <members...>` in `dir` (members relative to it).
    void Lha(const std::string& command, const fs::path& archive,
             const std::vector<std::string>& members, const fs::path& dir = {}) {
        // sh -c receives the script, then $0 as the working folder and the lha command line as
        // "$@". It changes folder first so members are relative to dir, sets a UTF-8 locale for
        // lha, and uses exec so the exit code is lha's own.
        std::vector<std::string> args{"-c",
                                      "cd \"$0\" && LANG=C.UTF-8 exec \"$@\"",
                                      (dir.empty() ? Files() : dir).string(),
                                      kLha,
                                      command,
                                      archive.string()};
        args.insert(args.end(), members.begin(), members.end());
        // lha's output goes to this file so that a non-zero exit can print it.
        const fs::path output = fs::path(m_root.Path()) / "lha.out";
        platform::ChildProcess lha;
        ASSERT_EQ(lha.Start("/bin/sh", args, output.string()), 0u);
        // Waits up to two minutes; no value means lha did not finish in time.
        auto code = lha.Wait(std::chrono::seconds(120));
        ASSERT_TRUE(code.has_value());
        ASSERT_EQ(*code, 0) << Read(output);
    }

    // Temporary folder for one test's sources, archives and targets.
    TempRoot m_root;
};

// What a walk delivered: the paths in delivery order, plus a copy of each member record keyed by
// its path.
struct SWalk {
    std::vector<std::wstring> paths;
    std::map<std::wstring, CLZHFileAttributes> records;
    bool ended = false;  // with the end record, not null
};

// Pulls records until GetNext returns null or a record whose GetEOF is set. The guard of 10000
// turns a tracker that never ends into a test failure instead of a hang.
SWalk Drain(CFileTracking& tracker) {
    SWalk walk;
    for (int guard = 0; guard < 10000; ++guard) {
        CFileAttributes* record = tracker.GetNext();
        if (record == nullptr)
            return walk;
        if (record->GetEOF()) {
            walk.ended = true;
            return walk;
        }
        // Every record before the end record must be an archive member record.
        auto* member = dynamic_cast<CLZHFileAttributes*>(record);
        if (member == nullptr) {
            ADD_FAILURE() << "not an archive record";
            return walk;
        }
        // Each member is kept by value under its relative path, for later checks of times, sizes
        // and CopyTo.
        walk.paths.emplace_back(member->GetRelPath());
        walk.records.emplace(member->GetRelPath(), *member);
    }
    ADD_FAILURE() << "the walk does not end";
    return walk;
}

// Lists a whole archive with an optional filter and the no-subdirectories flag; SetPath is
// expected to return 1 and MoveFirst 0 before the walk.
SWalk List(const fs::path& archive, CPassFiles* filter = nullptr, int noSubdirectories = 0) {
    CLZHFileTracking tracker(filter, noSubdirectories);
    EXPECT_EQ(tracker.SetPath(Wide(archive)), 1);
    EXPECT_EQ(tracker.MoveFirst(), 0);
    return Drain(tracker);
}

// Makes expected path lists writable as brace lists of wide literals.
std::vector<std::wstring> Paths(std::initializer_list<const wchar_t*> paths) {
    return {paths.begin(), paths.end()};
}

// Fixture parameterized by header level: each TEST_P runs once for each kLevels entry.
class LzhLevels : public Lzh, public ::testing::WithParamInterface<SLevel> {};

// Test names end in the level's name, e.g.
// Archive/LzhLevels.CopyToBringsOutTheExactBytesAndTime/level0.
std::string LevelName(const ::testing::TestParamInfo<SLevel>& level) {
    return level.param.name;
}

INSTANTIATE_TEST_SUITE_P(Archive, LzhLevels, ::testing::ValuesIn(kLevels), LevelName);

}  // namespace

TEST(LzhMemberPath, NamesAreCutAtEitherSeparatorAndRefusedWhenTheyLeaveTheTree) {
    struct SCase {
        std::wstring stored;
        const wchar_t* path;  // null: refused
    };
    // Slashes and backslashes both separate. Empty and "." pieces drop, as does a trailing
    // separator, and "a..b/..." stays because only a whole ".." piece counts. The ".." cases here,
    // absolute and drive paths, names that reduce to nothing and an embedded NUL are all refused.
    const SCase cases[] = {
        {L"a/x.txt", L"a/x.txt"},
        {L"a\\b\\c.txt", L"a/b/c.txt"},
        {L"./a//b/", L"a/b"},
        {L"dir\\", L"dir"},
        {L"a..b/...", L"a..b/..."},
        {L"../evil", nullptr},
        {L"a/../../evil", nullptr},
        {L"a\\..", nullptr},
        {L"/abs", nullptr},
        {L"\\abs", nullptr},
        {L"C:\\x.txt", nullptr},
        {L"", nullptr},
        {L".", nullptr},
        {L"./", nullptr},
        {std::wstring(L"a\0b", 3), nullptr},
    };
    // The output is preset so that a refusal can be shown to leave it unchanged.
    for (const SCase& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.stored));
        std::wstring path = L"untouched";
        bool accepted = CArchiveControl::MemberPath(c.stored, &path);
        EXPECT_EQ(accepted, c.path != nullptr);
        EXPECT_EQ(path, c.path != nullptr ? c.path : L"untouched");
    }
}

TEST_P(LzhLevels, DeliversEveryDirectoryAboveAMemberRightBeforeItsSubtree) {
    Write(Files() / "a" / "x.txt", "x");
    Write(Files() / "a b.txt", "ab");
    Write(Files() / "b.txt", "b");
    Write(Files() / "deep" / "er" / "c.txt", "c");
    Write(Files() / ".hidden", "h");
    const fs::path archive = ArchivePath("t.lzh");
    // Members are added out of order, and the directories a, deep and deep/er are only implied by
    // member names.
    ASSERT_NO_FATAL_FAILURE(Lha(GetParam().command, archive,
                                {"deep/er/c.txt", "b.txt", "a/x.txt", "a b.txt", ".hidden"}));

    CLZHFileTracking tracker;
    tracker.SetPath(Wide(archive));
    ASSERT_EQ(tracker.MoveFirst(), 0);
    SWalk walk = Drain(tracker);
    EXPECT_TRUE(walk.ended);
    // The walk sorts the names and inserts each implied directory. "a" is followed directly by its
    // subtree, so "a/x.txt" comes before "a b.txt" even though a space sorts before "/".
    EXPECT_EQ(walk.paths, Paths({L".hidden", L"a", L"a/x.txt", L"a b.txt", L"b.txt", L"deep",
                                 L"deep/er", L"deep/er/c.txt"}));
    // The end record stays until the next listing, which starts over.
    CFileAttributes* end = tracker.GetNext();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->GetEOF());
    // The end record looks like a directory that does not exist.
    EXPECT_EQ(end->IsDirectory(), 1u);
    EXPECT_EQ(end->IsExists(0), 0);
    // A second MoveFirst lists the archive again from the start, and all 8 paths come back.
    ASSERT_EQ(tracker.MoveFirst(), 0);
    EXPECT_EQ(Drain(tracker).paths.size(), 8u);

    // The implied directory "a" carries the directory attribute and nothing else.
    CLZHFileAttributes& a = walk.records.at(L"a");
    EXPECT_EQ(a.GetAttribute(), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(a.IsDirectory(), 1u);
    CLZHFileAttributes& x = walk.records.at(L"a/x.txt");
    EXPECT_EQ(x.GetAttribute(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(x.IsDirectory(), 0u);
    EXPECT_STREQ(x.GetFileName(), L"x.txt");
    // The long path puts the member below the archive's own path, as if the archive were a folder.
    EXPECT_STREQ(x.GetLongPath(), Wide(archive / "a" / "x.txt").c_str());
    EXPECT_STREQ(x.GetType(), L"Lzh");
    // Hidden by its name, as in a folder.
    EXPECT_EQ(walk.records.at(L".hidden").GetAttribute(), FILE_ATTRIBUTE_HIDDEN);
}

TEST_P(LzhLevels, MembersCarryTheArchivesTimesAndSizes) {
    // Even seconds: level 0 and 1 headers keep MS-DOS times.
    const std::string big = RandomBytes(70000, 1);
    Write(Files() / "a" / "old.txt", "old", 1500000000);
    Write(Files() / "a" / "new.bin", big, 1600000100);
    Write(Files() / "top.txt", Lines(300), 1400000002);
    const fs::path archive = ArchivePath("t.lzh");
    ASSERT_NO_FATAL_FAILURE(
        Lha(GetParam().command, archive, {"a/old.txt", "a/new.bin", "top.txt"}));

    SWalk walk = List(archive);
    ASSERT_EQ(walk.paths, Paths({L"a", L"a/new.bin", L"a/old.txt", L"top.txt"}));
    struct SExpected {
        const wchar_t* path;
        std::int64_t time;
        std::uint64_t size;
    };
    // A directory the archive only implies takes the time of its newest member.
    const SExpected expected[] = {{L"a", 1600000100, 0},
                                  {L"a/new.bin", 1600000100, big.size()},
                                  {L"a/old.txt", 1500000000, 3},
                                  {L"top.txt", 1400000002, Lines(300).size()}};
    for (const SExpected& e : expected) {
        SCOPED_TRACE(platform::ToUtf8(e.path));
        CLZHFileAttributes& record = walk.records.at(e.path);
        FILETIME lastWrite{};
        FILETIME creation{};
        EXPECT_EQ(record.GetLastWrite(&lastWrite), 0u);
        EXPECT_EQ(record.GetCreation(&creation), 0u);
        EXPECT_EQ(Ticks(lastWrite), Ticks(At(e.time)));
        // The creation time only has to be set; no particular value is required.
        EXPECT_FALSE(Ticks(creation) == platform::FileTicks{});
        EXPECT_EQ(record.GetFileSize(), e.size);
        // Present from its own data, never by asking the file system.
        EXPECT_EQ(record.IsExists(0), 1);
        EXPECT_EQ(record.IsExists(1), 1);
    }
}

// Given a folder, lha stores d and d/e as members of their own.
TEST_F(Lzh, AStoredDirectoryKeepsItsOwnTime) {
    Write(Files() / "d" / "e" / "f.txt", "f", 1600000000);
    // Set after f.txt is written, because writing into d/e changes its time; the stored 1500000000
    // must win over the member's newer 1600000000.
    ASSERT_EQ(platform::SetLastWriteTime(Wide(Files() / "d" / "e"), At(1500000000)), 0u);
    const fs::path archive = ArchivePath("d.lzh");
    ASSERT_NO_FATAL_FAILURE(Lha("a", archive, {"d"}));

    SWalk walk = List(archive);
    EXPECT_EQ(walk.paths, Paths({L"d", L"d/e", L"d/e/f.txt"}));
    FILETIME time{};
    walk.records.at(L"d/e").GetLastWrite(&time);
    EXPECT_EQ(Ticks(time), Ticks(At(1500000000)));
}

TEST_F(Lzh, DirectoriesDifferingInCaseAreOneInTheSpellingListedFirst) {
    Write(Files() / "Docs" / "a.txt", "a");
    Write(Files() / "docs" / "b.txt", "b");
    const fs::path archive = ArchivePath("c.lzh");
    // Docs and docs go in as distinct directories; the listing folds them into one, spelled as
    // listed first.
    ASSERT_NO_FATAL_FAILURE(Lha("a", archive, {"Docs/a.txt", "docs/b.txt"}));

    SWalk walk = List(archive);
    EXPECT_EQ(walk.paths, Paths({L"Docs", L"Docs/a.txt", L"Docs/b.txt"}));
    // The member keeps its contents under the listed spelling.
    const fs::path target = Out() / "b.txt";
    // A last argument of 0 allows replacing a target; 1 means success.
    ASSERT_EQ(walk.records.at(L"Docs/b.txt").CopyTo(Wide(target).c_str(), 0), 1);
    EXPECT_EQ(Read(target), "b");
}

TEST_F(Lzh, Cp932NamesFromWindowsArchiversKeepTheirCharacters) {
    // "表" is 0x95 0x5C in CP932: its second byte must not pass for a separator, also where
    // a level 0 header separates the pieces with "\" itself.
    Write(Files() / "日本語" / "表.txt", "hyo");
    // Each command makes its own archive, and SCOPED_TRACE names the command on failure.
    for (const char* command : {"a0y", "a2y"}) {
        SCOPED_TRACE(command);
        const fs::path archive = ArchivePath(std::string(command) + ".lzh");
        ASSERT_NO_FATAL_FAILURE(Lha(command, archive, {"日本語/表.txt"}));
        SWalk walk = List(archive);
        EXPECT_EQ(walk.paths, Paths({L"日本語", L"日本語/表.txt"}));
    }
}

TEST_P(LzhLevels, NamesLeavingTheTreeArePassedOverAndReportedOnce) {
    Write(Files() / "evil", "evil");
    Write(Files() / "abs.txt", "abs");
    Write(Files() / "sub" / "ok.txt", "ok");
    const fs::path archive = ArchivePath("h.lzh");
    // Run from sub, so the stored names include one that climbs out with ".." and one absolute
    // path beside ok.txt.
    ASSERT_NO_FATAL_FAILURE(Lha(GetParam().command, archive,
                                {"../evil", (Files() / "abs.txt").string(), "ok.txt"},
                                Files() / "sub"));

    const long events = GetEventCounter();
    CLZHFileTracking tracker;
    tracker.SetPath(Wide(archive));
    ASSERT_EQ(tracker.MoveFirst(), 0);
    SWalk walk = Drain(tracker);
    EXPECT_TRUE(walk.ended);
    EXPECT_EQ(walk.paths, Paths({L"ok.txt"}));
    // Two refused names, two events.
    EXPECT_EQ(GetEventCounter(), events + 2);
    ASSERT_EQ(tracker.MoveFirst(), 0);
    // A repeat listing by the same tracker adds no events for the same names.
    EXPECT_EQ(Drain(tracker).paths, Paths({L"ok.txt"}));
    EXPECT_EQ(GetEventCounter(), events + 2);
}

// Taken for an empty tree, a missing archive would empty directory 2 in a one-way run.
TEST_F(Lzh, AMissingArchiveFailsTheRun) {
    CLZHFileTracking tracker;
    // SetPath accepts the path without opening the archive; the failure comes from MoveFirst.
    EXPECT_EQ(tracker.SetPath(Wide(ArchivePath("none.lzh"))), 1);
    EXPECT_EQ(tracker.MoveFirst(), static_cast<long>(ERROR_FILE_NOT_FOUND));
    // After a failed start there are no records, not even an end record.
    EXPECT_EQ(tracker.GetNext(), nullptr);
}

TEST_F(Lzh, ADamagedArchiveFailsTheListingUntilItIsSound) {
    Write(Files() / "a" / "x.txt", Lines(200));
    Write(Files() / "big.bin", RandomBytes(40000, 2));
    Write(Files() / "z.txt", "z");
    const fs::path good = ArchivePath("good.lzh");
    ASSERT_NO_FATAL_FAILURE(Lha("a1o5", good, {"a/x.txt", "big.bin", "z.txt"}));
    const std::string bytes = Read(good);
    // lha ends the archive with a zero byte; the last check below drops just that byte.
    ASSERT_EQ(bytes.back(), '\0');
    std::uint64_t secondHeader = 0;
    {
        // Reads the second member's header offset with the low-level reader, so that one case can
        // cut inside that header.
        CArchiveControl control;
        SLZHMember member;
        ASSERT_EQ(control.Open(Wide(good)), 0u);
        ASSERT_EQ(control.Next(&member), 0u);
        ASSERT_EQ(control.Next(&member), 0u);
        secondHeader = member.Offset;
    }

    struct SCase {
        const char* name;
        std::string bytes;
    };
    const SCase cases[] = {
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"cut inside the second header", bytes.substr(0, secondHeader + 5)},
        {"cut inside the last member", bytes.substr(0, bytes.size() - 2)},
        {"4 KiB of random bytes", RandomBytes(4096, 3)},
        {"empty file", ""},
    };
    const fs::path archive = ArchivePath("damaged.lzh");
    // Each damaged form is written over the same path and listed by a fresh tracker.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write(archive, c.bytes);
        const long events = GetEventCounter();
        CLZHFileTracking tracker;
        tracker.SetPath(Wide(archive));
        // Every damaged form fails with ERROR_INVALID_DATA, which is also left as the last error.
        EXPECT_EQ(tracker.MoveFirst(), static_cast<long>(ERROR_INVALID_DATA));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
        // Nothing of it may pass for the archive's contents.
        EXPECT_EQ(tracker.GetNext(), nullptr);
        EXPECT_EQ(tracker.GetNext(), nullptr);
        EXPECT_EQ(GetEventCounter(), events + 1);
        // Starting again fails the same way and adds no event.
        EXPECT_EQ(tracker.MoveFirst(), static_cast<long>(ERROR_INVALID_DATA));
        EXPECT_EQ(GetEventCounter(), events + 1);  // the same failure is reported once

        // Once the good bytes are back, the same tracker lists normally, so a failure does not
        // stick to it.
        Write(archive, bytes);
        EXPECT_EQ(tracker.MoveFirst(), 0);
        EXPECT_EQ(Drain(tracker).paths, Paths({L"a", L"a/x.txt", L"big.bin", L"z.txt"}));
    }

    // The end byte alone missing: the members are all there, as many archivers write them.
    Write(archive, bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(List(archive).paths, Paths({L"a", L"a/x.txt", L"big.bin", L"z.txt"}));
}

TEST_F(Lzh, ExcludedRecordsAndWhatLiesBelowThemStayOut) {
    // cache, keep and x.d have entries below them, so the filter's effect under a matched
    // directory shows.
    for (const char* name : {"a.tmp", "b.txt", "cache/x", "cache/sub/y", "keep/cache2",
                             "keep/c.TMP", "x.d/inner", "x.d/deeper/y"})
        Write(Files() / name, name);
    const fs::path archive = ArchivePath("f.lzh");
    ASSERT_NO_FATAL_FAILURE(Lha("a", archive,
                                {"a.tmp", "b.txt", "cache/x", "cache/sub/y", "keep/cache2",
                                 "keep/c.TMP", "x.d/inner", "x.d/deeper/y"}));

    CPassFiles filter;
    ASSERT_EQ(filter.Add(L"*.tmp", 1, 1, 1), 0);
    ASSERT_EQ(filter.Add(L"cache", 1, 2, 1), 0);
    ASSERT_EQ(filter.Add(L"*.d", 1, 1, 1), 0);  // names only: the directory, not its contents
    // *.tmp also matches c.TMP regardless of case. cache and x.d leave with everything below them,
    // and keep/cache2 stays because "cache" matches only a whole name.
    EXPECT_EQ(List(archive, &filter).paths, Paths({L"b.txt", L"keep", L"keep/cache2"}));
    // A third argument of 1 keeps only top-level files: no directories and nothing inside them.
    EXPECT_EQ(List(archive, nullptr, 1).paths, Paths({L"a.tmp", L"b.txt"}));
}

TEST_F(Lzh, NothingInsideAnArchiveIsCreatedChangedOrHeld) {
    Write(Files() / "a" / "x.txt", "x");
    const fs::path archive = ArchivePath("t.lzh");
    ASSERT_NO_FATAL_FAILURE(Lha("a", archive, {"a/x.txt"}));
    const std::string before = Read(archive);

    CLZHFileTracking tracker;
    tracker.SetPath(Wide(archive));
    // Every call that would change, lock or create returns 0 or null, and the archive's bytes are
    // compared at the end.
    EXPECT_EQ(tracker.UserAuth(L"domain", L"user", L"password"), 0);
    ASSERT_EQ(tracker.MoveFirst(), 0);
    EXPECT_EQ(tracker.CreateTemporaryName(L"new.txt"), nullptr);
    SWalk walk = Drain(tracker);
    CLZHFileAttributes& x = walk.records.at(L"a/x.txt");
    EXPECT_EQ(x.Lock(0), 0);
    EXPECT_EQ(x.UnLock(), 0);
    // At(1) is far from the member's time, so a write-through would show in the archive's bytes.
    FILETIME time = At(1);
    EXPECT_EQ(x.SetLastWrite(&time), 0);
    // A child entry is only a path below its directory; y.txt does not need to exist in the
    // archive.
    CFileAttributes child = walk.records.at(L"a").GetChildEntry(L"y.txt");
    EXPECT_STREQ(child.GetRelPath(), L"a/y.txt");
    EXPECT_STREQ(child.GetLongPath(), Wide(archive / "a" / "y.txt").c_str());
    EXPECT_EQ(tracker.Close(), 0);
    EXPECT_EQ(Read(archive), before);
}

TEST_P(LzhLevels, CopyToBringsOutTheExactBytesAndTime) {
    const std::string big = RandomBytes(150000, 4);
    const std::string text = Lines(5000);
    Write(Files() / "a" / "big.bin", big, 1600000100);
    Write(Files() / "text.txt", text, 1500000000);
    // An empty member checks that a zero-length copy is still created and gets its time.
    Write(Files() / "empty", "", 1400000000);
    const fs::path archive = ArchivePath("t.lzh");
    ASSERT_NO_FATAL_FAILURE(Lha(GetParam().command, archive, {"a/big.bin", "text.txt", "empty"}));

    SWalk walk = List(archive);
    struct SCase {
        const wchar_t* path;
        const std::string* contents;
        std::int64_t time;
    };
    const std::string none;
    for (const SCase& c :
         {SCase{L"a/big.bin", &big, 1600000100}, SCase{L"text.txt", &text, 1500000000},
          SCase{L"empty", &none, 1400000000}}) {
        SCOPED_TRACE(platform::ToUtf8(c.path));
        const fs::path target = Out() / "copy";
        // GetLastError is printed when the copy fails.
        ASSERT_EQ(walk.records.at(c.path).CopyTo(Wide(target).c_str(), 0), 1) << GetLastError();
        EXPECT_EQ(Read(target), *c.contents);
        EXPECT_EQ(Ticks(LastWriteOf(target)), Ticks(At(c.time)));
    }
    // A directory has no contents to bring out.
    EXPECT_EQ(walk.records.at(L"a").CopyTo(Wide(Out() / "dir").c_str(), 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A refused copy creates nothing at the target.
    EXPECT_FALSE(fs::exists(Out() / "dir"));
}

TEST_F(Lzh, CopyToReplacesATargetOnlyWhenAllowedAndComplete) {
    Write(Files() / "hello.txt", "hello\n");
    Write(Files() / "text.txt", Lines(3000));
    const fs::path archive = ArchivePath("t.lzh");
    ASSERT_NO_FATAL_FAILURE(Lha("a2o5", archive, {"hello.txt", "text.txt"}));
    std::string bytes = Read(archive);

    const fs::path target = Out() / "target";
    Write(target, "old");
    SWalk walk = List(archive);
    // Flag 1 refuses an existing target with ERROR_FILE_EXISTS and leaves it as it was; flag 0
    // then replaces it.
    EXPECT_EQ(walk.records.at(L"hello.txt").CopyTo(Wide(target).c_str(), 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(walk.records.at(L"hello.txt").CopyTo(Wide(target).c_str(), 0), 1);
    EXPECT_EQ(Read(target), "hello\n");

    // Damaged contents, stored and compressed: the headers still list, the copy fails and
    // leaves the old target, and nothing else, behind.
    const std::size_t stored = bytes.find("hello\n");
    ASSERT_NE(stored, std::string::npos);
    std::string damagedStored = bytes;
    damagedStored[stored] = 'j';
    std::string damagedCompressed = bytes;
    // XOR with 0x5A flips four bits of the byte 300 bytes before the end.
    damagedCompressed[bytes.size() - 300] ^= 0x5A;
    for (const auto& [member, damaged] :
         {std::pair{L"hello.txt", damagedStored}, std::pair{L"text.txt", damagedCompressed}}) {
        SCOPED_TRACE(platform::ToUtf8(member));
        Write(target, "old");
        Write(archive, damaged);
        SWalk damagedWalk = List(archive);
        // The headers are intact, so both members are still listed.
        ASSERT_EQ(damagedWalk.paths, Paths({L"hello.txt", L"text.txt"}));
        EXPECT_EQ(damagedWalk.records.at(member).CopyTo(Wide(target).c_str(), 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_CRC);
        EXPECT_EQ(Read(target), "old");
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(Out()))
            left.push_back(entry.path());
        // Only the target is left in Out(): no partial or temporary file remains.
        EXPECT_EQ(left, std::vector<fs::path>{target});
    }
}

TEST_F(Lzh, CopyToFollowsAMemberThatMovedInARewrittenArchive) {
    Write(Files() / "b.txt", "first");
    const fs::path archive = ArchivePath("t.lzh");
    ASSERT_NO_FATAL_FAILURE(Lha("a", archive, {"b.txt"}));
    SWalk walk = List(archive);

    fs::remove(archive);
    // a.txt is added before b.txt, so b.txt sits at another place in the new archive; the record
    // from the old listing still yields the new contents.
    Write(Files() / "a.txt", RandomBytes(5000, 5));
    Write(Files() / "b.txt", "second");
    ASSERT_NO_FATAL_FAILURE(Lha("a", archive, {"a.txt", "b.txt"}));
    const fs::path target = Out() / "b.txt";
    ASSERT_EQ(walk.records.at(L"b.txt").CopyTo(Wide(target).c_str(), 0), 1);
    EXPECT_EQ(Read(target), "second");

    fs::remove(archive);
    ASSERT_NO_FATAL_FAILURE(Lha("a", archive, {"a.txt"}));
    // With b.txt gone, the copy fails with ERROR_FILE_NOT_FOUND and keeps the earlier target.
    EXPECT_EQ(walk.records.at(L"b.txt").CopyTo(Wide(target).c_str(), 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Read(target), "second");
}
