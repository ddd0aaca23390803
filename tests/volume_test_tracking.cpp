// The folder trackers on real temporary trees: the delivery order, what is left out (excluded,
// unreadable, links' targets, special files), the end of a walk, and stopping and restarting
// the threaded reader.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CEntry.h"
#include "CNTFSFileTracking.h"
#include "CNTFSFileTrackingMT.h"
#include "CPassFiles.h"
#include "PathNameComp.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "account.h"
#include "file_ops.h"
#include "file_time.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::Wide;

void Touch(const fs::path& p) {
    // Writes one byte, so each file is regular and not empty.
    std::ofstream(p, std::ios::binary) << "x";
}

// Paths and attributes are kept in delivery order, index for index.
struct Walked {
    std::vector<std::wstring> paths;
    std::vector<DWORD> attributes;
    bool ended = false;  // with the end record (not null)
};

// GetNext until the end record or null, from where the tracker stands.
Walked Drain(CFileTracking& tracker) {
    Walked walked;
    // The guard bounds the loop, so a tracker that never ends fails the test instead of hanging
    // it.
    for (int guard = 0; guard < 100000; ++guard) {
        CFileAttributes* record = tracker.GetNext();
        if (record == nullptr)
            return walked;
        if (record->GetEOF()) {
            walked.ended = true;
            return walked;
        }
        walked.paths.emplace_back(record->GetRelPath());
        walked.attributes.push_back(record->GetAttribute());
    }
    ADD_FAILURE() << "the walk does not end";
    return walked;
}

Walked WalkAll(CFileTracking& tracker) {
    // MoveFirst must succeed before the drain; the result of a failed start is still drained and
    // checked.
    EXPECT_EQ(tracker.MoveFirst(), 0);
    return Drain(tracker);
}

std::vector<std::wstring> Paths(std::initializer_list<const wchar_t*> paths) {
    return {paths.begin(), paths.end()};
}

struct STrackerKind {
    const char* name;
    // The factory takes the filter and the no-subdirectories flag, so each test can build either
    // kind the same way.
    std::function<std::unique_ptr<CFileTracking>(CPassFiles*, int noSubdirectories)> make;
};

// Lets GoogleTest print a parameter by its name.
void PrintTo(const STrackerKind& kind, std::ostream* out) {
    *out << kind.name;
}

// The threaded kind takes the flag as its third argument, and the single-threaded kind as its
// fourth.
const STrackerKind kThreaded{"threaded", [](CPassFiles* filter, int noSubdirectories) {
                                 return std::make_unique<CNTFSFileTrackingMT>(filter, 1,
                                                                              noSubdirectories, 16);
                             }};
const STrackerKind kSingle{"single", [](CPassFiles* filter, int noSubdirectories) {
                               return std::make_unique<CNTFSFileTracking>(filter, nullptr, 1,
                                                                          noSubdirectories);
                           }};

// Each test gets a fresh temporary root with an empty "tree" directory; Make hands the fixture's
// filter to the tracker, so a test can inspect the filter after a walk.
class Tracker : public ::testing::TestWithParam<STrackerKind> {
  protected:
    std::unique_ptr<CFileTracking> Make(int noSubdirectories = 0) {
        return GetParam().make(&m_filter, noSubdirectories);
    }
    fs::path Tree() const { return fs::path(m_root.Path()) / "tree"; }
    void SetUp() override { fs::create_directory(Tree()); }

    TempRoot m_root;
    CPassFiles m_filter;
};

// The expected order puts "a/x" before "a b" and "dir/f" before "dir x" and "dir-2": the separator
// sorts below any other character, so each directory's subtree comes right after it.
TEST_P(Tracker, DeliversEachDirectoryRightBeforeItsSubtreeInPathOrder) {
    const fs::path tree = Tree();
    fs::create_directory(tree / "a");
    Touch(tree / "a" / "x");
    Touch(tree / "a b");
    Touch(tree / "b");
    Touch(tree / "B");
    fs::create_directory(tree / "dir");
    Touch(tree / "dir" / "f");
    Touch(tree / "dir x");
    fs::create_directory(tree / "dir-2");
    // What a copy killed before its rename left behind is no item of the tree.
    Touch(tree / "dir" / ".sorvane-tmp-0123456789");
    // A fixed write time lets the second part check that the record's time came from the listing.
    const auto written = std::chrono::sys_seconds{std::chrono::seconds{1577934245}};
    fs::last_write_time(tree / "a" / "x", std::chrono::file_clock::from_sys(written));

    // The root is walked with and without a trailing slash, and both walks must give the same
    // result.
    for (const fs::path& root : {tree, fs::path(tree.string() + "/")}) {
        SCOPED_TRACE(root.string());
        auto tracker = Make();
        tracker->SetPath(Wide(root));
        Walked walked = WalkAll(*tracker);
        EXPECT_TRUE(walked.ended);
        // b and B are one key to the merge but two files: neither is delivered, one copied
        // onto the other would lose it; the clash is recorded for the run to report.
        EXPECT_EQ(walked.paths,
                  Paths({L"a", L"a/x", L"a b", L"dir", L"dir/f", L"dir x", L"dir-2"}));
        // Exactly one problem is recorded, a name clash, naming one other file.
        const std::vector<STrackingProblem> problems = tracker->TakeProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, STrackingProblem::EKind::NAME_CLASH);
        EXPECT_EQ(problems[0].others.size(), 1u);
        // The filter is cleared between the two walks, so the second walk does not start from what
        // the first one recorded in it.
        m_filter.Clear();
    }

    // Records carry the listing's data: no file-system call is needed to answer from them.
    auto tracker = Make();
    tracker->SetPath(Wide(tree));
    ASSERT_EQ(tracker->MoveFirst(), 0);
    CFileAttributes* a = tracker->GetNext();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAttribute(), FILE_ATTRIBUTE_DIRECTORY);
    CFileAttributes* x = tracker->GetNext();
    ASSERT_NE(x, nullptr);
    // The file is removed after its record was delivered; the attribute, existence and time that
    // follow must all still come from the record.
    fs::remove(tree / "a" / "x");
    EXPECT_EQ(x->GetAttribute(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(x->IsExists(0), 1);
    FILETIME lastWrite{};
    EXPECT_EQ(x->GetLastWrite(&lastWrite), 0u);
    EXPECT_EQ(platform::FileTicks::From(lastWrite), platform::FileTicks::FromUnix(1577934245, 0));
    // The long path is the root joined with the relative path.
    EXPECT_STREQ(x->GetLongPath(), Wide(tree / "a" / "x").c_str());
    tracker->Close();
}

TEST_P(Tracker, EmptyRootGivesTheEndRecordFirst) {
    auto tracker = Make();
    // SetPath returns 1 for a root that exists, and 0 for a missing one in the tests further down.
    EXPECT_EQ(tracker->SetPath(Wide(Tree())), 1);
    Walked walked = WalkAll(*tracker);
    EXPECT_TRUE(walked.ended);
    EXPECT_TRUE(walked.paths.empty());
}

TEST_P(Tracker, WithoutSubdirectoriesOnlyTheRootsFilesCome) {
    const fs::path tree = Tree();
    Touch(tree / "one");
    fs::create_directory(tree / "sub");
    Touch(tree / "sub" / "inner");
    Touch(tree / "two");
    // With the flag set, even the "sub" directory itself is not delivered, and neither is anything
    // inside it.
    auto tracker = Make(1);
    tracker->SetPath(Wide(tree));
    Walked walked = WalkAll(*tracker);
    EXPECT_TRUE(walked.ended);
    EXPECT_EQ(walked.paths, Paths({L"one", L"two"}));
}

TEST_P(Tracker, ExcludedFilesAndDirectoriesStayOut) {
    const fs::path tree = Tree();
    Touch(tree / "a.tmp");
    Touch(tree / "b.txt");
    fs::create_directories(tree / "cache" / "sub");
    Touch(tree / "cache" / "x");
    Touch(tree / "cache" / "sub" / "y");
    fs::create_directory(tree / "keep");
    Touch(tree / "keep" / "cache2");
    Touch(tree / "keep" / "c.TMP");
    // "*.tmp" also drops "keep/c.TMP", so the match ignores case and applies in subdirectories.
    ASSERT_EQ(m_filter.Add(L"*.tmp", 1, 1, 1), 0);
    // The "cache" rule takes the directory with everything below it, but not "keep/cache2", whose
    // name only starts with that word.
    ASSERT_EQ(m_filter.Add(L"cache", 1, 2, 1), 0);
    auto tracker = Make();
    tracker->SetPath(Wide(tree));
    Walked walked = WalkAll(*tracker);
    EXPECT_TRUE(walked.ended);
    // Only these three paths remain.
    EXPECT_EQ(walked.paths, Paths({L"b.txt", L"keep", L"keep/cache2"}));
}

// A special file is a system record like any other entry, never opened; the entry's
// copysystemfile setting, through the filter, decides whether it takes part.
TEST_P(Tracker, LinksAndSpecialFilesAreRecordsOfTheirOwn) {
    const fs::path tree = Tree();
    fs::create_directory(tree / "real");
    Touch(tree / "real" / "f");
    // The link, the loop to ".", the link out to "/" and the dangling link must each be delivered
    // once and never followed, so no path appears below any of them.
    fs::create_directory_symlink("real", tree / "link");
    fs::create_directory_symlink(".", tree / "loop");
    fs::create_directory_symlink("/", tree / "out");
    fs::create_symlink("nowhere", tree / "dangling");
    platform::ChildProcess mkfifo;
    ASSERT_EQ(mkfifo.Start("/usr/bin/mkfifo", {(tree / "fifo").string()}), 0u);
    ASSERT_EQ(mkfifo.Wait(), 0);

    auto tracker = Make();
    tracker->SetPath(Wide(tree));
    Walked walked = WalkAll(*tracker);
    EXPECT_TRUE(walked.ended);
    ASSERT_EQ(walked.paths,
              Paths({L"dangling", L"fifo", L"link", L"loop", L"out", L"real", L"real/f"}));
    // The first five delivered entries, from "dangling" to "out", are checked: each link carries
    // the reparse-point attribute and the FIFO carries the system attribute.
    constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;
    EXPECT_EQ(std::vector<DWORD>(walked.attributes.begin(), walked.attributes.begin() + 5),
              (std::vector<DWORD>{kLink, FILE_ATTRIBUTE_SYSTEM, kLink, kLink, kLink}));

    CEntry entry;
    // With copysystemfile off, the filter drops the FIFO and keeps every link.
    ASSERT_EQ(entry.SetBool(L"copysystemfile", 0), 0);
    CPassFiles withoutSystem(&entry);
    auto strict = GetParam().make(&withoutSystem, 0);
    strict->SetPath(Wide(tree));
    EXPECT_EQ(WalkAll(*strict).paths,
              Paths({L"dangling", L"link", L"loop", L"out", L"real", L"real/f"}));
}

TEST_P(Tracker, TemporaryNameIsAPathUnderTheRoot) {
    const fs::path tree = Tree();
    fs::create_directory(tree / "sub");
    Touch(tree / "sub" / "there.txt");
    auto tracker = Make();
    tracker->SetPath(Wide(tree));

    // The name is joined under the root even though nothing exists there, and the record reports
    // that it does not exist.
    CFileAttributes* missing = tracker->CreateTemporaryName(L"sub/new.txt");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->GetLongPath(), Wide(tree / "sub" / "new.txt").c_str());
    EXPECT_STREQ(missing->GetRelPath(), L"sub/new.txt");
    EXPECT_STREQ(missing->GetFileName(), L"new.txt");
    EXPECT_EQ(missing->IsExists(0), 0);

    // A path that exists is read from the disk: there is a file, and "sub" is a directory.
    CFileAttributes* there = tracker->CreateTemporaryName(L"sub/there.txt");
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->IsExists(0), 1);
    EXPECT_EQ(there->IsDirectory(), 0u);

    CFileAttributes* top = tracker->CreateTemporaryName(L"sub");
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->GetRelPath(), L"sub");
    EXPECT_EQ(top->IsDirectory(), 1u);
}

// An item whose path is longer than a record holds (65,535 characters) must not end the walk
// early nor vanish without a word: its directory is reported and the walk goes on.
TEST_P(Tracker, APathLongerThanARecordHoldsIsReportedAndTheWalkGoesOn) {
    // 260 levels of 255-character names give well over 66,000 characters, more than a record
    // holds, before the deepest directories are reached.
    std::wstring path = Wide(Tree());
    for (int level = 0; level < 260; ++level) {
        path += L'/' + std::wstring(255, L'a');
        ASSERT_EQ(platform::CreateDirectory(path), 0u) << level;
    }
    // "z" sorts after the long 'a' chain, so it is delivered last only if the walk keeps going
    // past the directory that is too long.
    Touch(Tree() / "z");
    auto tracker = Make();
    tracker->SetPath(Wide(Tree()));
    Walked walked = WalkAll(*tracker);
    EXPECT_TRUE(walked.ended);
    ASSERT_FALSE(walked.paths.empty());
    EXPECT_TRUE(walked.paths.back() == L"z") << "the walk ended early";
    EXPECT_GT(walked.paths.size(), 200u);
    const std::vector<STrackingProblem> problems = tracker->TakeProblems();
    // Only the threaded kind is held to recording exactly one unreadable directory with
    // ERROR_FILENAME_EXCED_RANGE.
    if (std::string(GetParam().name) == "threaded") {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, STrackingProblem::EKind::UNREADABLE_DIRECTORY);
        EXPECT_EQ(problems[0].error, ERROR_FILENAME_EXCED_RANGE);
    }
}

// Runs every Tracker test once per kind, named after the kind.
INSTANTIATE_TEST_SUITE_P(Both, Tracker, ::testing::Values(kThreaded, kSingle),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ThreadedTracker, MissingRootFailsTheWalk) {
    TempRoot root;
    CPassFiles filter;
    CNTFSFileTrackingMT tracker(&filter, 0, 0, 16);
    // A missing root gives 0 from SetPath, yet MoveFirst still returns 0; the failure shows up as
    // a null record in place of the end record.
    EXPECT_EQ(tracker.SetPath(Wide(fs::path(root.Path()) / "missing")), 0);
    EXPECT_EQ(tracker.MoveFirst(), 0);
    EXPECT_EQ(tracker.GetNext(), nullptr);
    tracker.Close();
}

TEST(SingleThreadedTracker, MissingRootEndsAtOnceAndKeepsTheOtherSideAlone) {
    TempRoot root;
    CPassFiles filter;
    CNTFSFileTracking tracker(&filter, nullptr, 1, 0);
    // The single-threaded kind gives the end record at once for a missing root.
    EXPECT_EQ(tracker.SetPath(Wide(fs::path(root.Path()) / "missing")), 0);
    Walked walked = WalkAll(tracker);
    EXPECT_TRUE(walked.ended);
    EXPECT_TRUE(walked.paths.empty());
    // Nothing of the tree takes part in the run: the other side is not emptied to match.
    CFileAttributes other;
    other.SetNameBuff(L"/side2", L"sub", L"file");
    // The filter answers 1 for a file on the other side that the walk never saw.
    EXPECT_EQ(filter.IsPass(&other), 1);
}

// 20 directories of 1000 files: more than the queue holds, so the reader waits on it.
class LargeTree : public ::testing::Test {
  protected:
    static constexpr int kDirectories = 20;
    static constexpr int kFiles = 1000;

    void SetUp() override {
        for (int d = 0; d < kDirectories; ++d) {
            fs::path dir = fs::path(m_root.Path()) / "tree" / ("d" + std::to_string(d));
            fs::create_directories(dir);
            for (int f = 0; f < kFiles; ++f)
                std::ofstream(dir / ("f" + std::to_string(f)));
        }
    }
    std::wstring Root() const { return Wide(fs::path(m_root.Path()) / "tree"); }

    TempRoot m_root;
};

// The first GetNext starts the reader; the sleep lets it fill the queue and block on it.
TEST_F(LargeTree, CloseStopsABlockedReaderAndTheNextMoveFirstWalksItAll) {
    CPassFiles filter;
    CNTFSFileTrackingMT tracker(&filter, 1, 0, 256);
    tracker.SetPath(Root());
    ASSERT_EQ(tracker.MoveFirst(), 0);
    ASSERT_NE(tracker.GetNext(), nullptr);
    std::this_thread::sleep_for(300ms);  // the reader fills the queue and waits

    auto closedAt = Clock::now();
    // Close must wake the blocked reader and return within a second.
    EXPECT_EQ(tracker.Close(), 0);
    EXPECT_LT(Clock::now() - closedAt, 1000ms);
    auto askedAt = Clock::now();
    // After Close, GetNext must answer at once with a record, without blocking, rather than null.
    EXPECT_NE(tracker.GetNext(), nullptr);
    EXPECT_LT(Clock::now() - askedAt, 100ms);

    // A fresh MoveFirst walks everything: 20 directories plus 20,000 files, each path strictly
    // above the one before it, so nothing is repeated or left over from the stopped walk.
    Walked walked = WalkAll(tracker);
    EXPECT_TRUE(walked.ended);
    ASSERT_EQ(walked.paths.size(), static_cast<std::size_t>(kDirectories * (kFiles + 1)));
    for (std::size_t i = 1; i < walked.paths.size(); ++i)
        ASSERT_LT(PathNameComp(walked.paths[i - 1].c_str(), walked.paths[i].c_str()), 0)
            << platform::ToUtf8(walked.paths[i]);
    tracker.Close();
}

TEST_F(LargeTree, MoveFirstDuringAWalkStartsAFreshOne) {
    CPassFiles filter;
    CNTFSFileTrackingMT tracker(&filter, 1, 0, 16);
    tracker.SetPath(Root());
    ASSERT_EQ(tracker.MoveFirst(), 0);
    // The walk is stopped 40 records in, while the reader is still busy.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(tracker.GetNext(), nullptr);
    // WalkAll calls MoveFirst in the middle of that walk; the new walk starts again at "d0", gives
    // the full count, and repeats no path.
    Walked walked = WalkAll(tracker);
    EXPECT_TRUE(walked.ended);
    ASSERT_EQ(walked.paths.size(), static_cast<std::size_t>(kDirectories * (kFiles + 1)));
    EXPECT_EQ(walked.paths.front(), L"d0");
    EXPECT_EQ(std::set<std::wstring>(walked.paths.begin(), walked.paths.end()).size(),
              walked.paths.size());
}

// Unreadable directories. Root reads every directory, so the walks run in a peer program as
// an ordinary user then.
class Unreadable : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root is opened to group and others so that the peer, run as another user, can reach
        // the tree.
        fs::permissions(m_root.Path(), fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
        fs::create_directory(Tree());
    }
    void TearDown() override {
        // Each closed directory is given back owner access, so the temporary root can be removed.
        for (const fs::path& p : m_closed)
            fs::permissions(p, fs::perms::owner_all);
    }
    fs::path Tree() const { return fs::path(m_root.Path()) / "tree"; }
    void Close(const fs::path& p) {
        fs::permissions(p, fs::perms::none);
        m_closed.push_back(p);
    }

    // The peer's output: the delivered paths, then "END" or "NULL", then "PASS <0|1> <probe>".
    std::vector<std::string> Peer(const std::vector<std::string>& args) {
        std::vector<std::string> command;
        std::string program = test::PeerProgram("volume_test_peer");
        // When the test runs as user id 0, setpriv runs the peer as user and group 65534 with no
        // supplementary groups; any other user runs the peer directly.
        if (platform::CurrentUserId() == 0) {
            command = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
            program = "/usr/bin/setpriv";
        }
        command.insert(command.end(), args.begin(), args.end());
        std::string output = m_root.File("peer.out");
        platform::ChildProcess peer;
        EXPECT_EQ(peer.Start(program, command, output), 0u);
        // The peer gets 60 seconds and must exit with 0.
        EXPECT_EQ(peer.Wait(60s), 0);
        std::ifstream in(output);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempRoot m_root;
    std::vector<fs::path> m_closed;
};

TEST_F(Unreadable, SubdirectoryAndItsContentsStayOutWhileSiblingsFollow) {
    const fs::path tree = Tree();
    Touch(tree / "a");
    fs::create_directories(tree / "sub" / "locked" / "deeper");
    Touch(tree / "sub" / "locked" / "secret");
    Touch(tree / "sub" / "z");
    Touch(tree / "z");
    // Only sub/locked loses all permissions; its siblings and parent stay readable.
    Close(tree / "sub" / "locked");
    for (const char* kind : {"threaded", "single"}) {
        SCOPED_TRACE(kind);
        // The probes are checked against the filter after the walk.
        std::vector<std::string> lines =
            Peer({kind, "1", tree.string(), "sub/locked", "sub/locked/secret",
                  "sub/locked/deeper/x", "sub/z"});
        // The run counts and logs what the threaded tracker records; the other logs it itself.
        std::vector<std::string> expected = {"a", "sub", "sub/z", "z", "END"};
        // Only the threaded kind records a problem, and it names the locked directory.
        if (std::string(kind) == "threaded")
            expected.push_back("PROBLEM 5 " + (tree / "sub" / "locked").string());
        // The filter answers 1 for the locked directory and everything below it, and 0 for the
        // delivered sub/z.
        for (const char* pass : {"PASS 1 sub/locked", "PASS 1 sub/locked/secret",
                                 "PASS 1 sub/locked/deeper/x", "PASS 0 sub/z"})
            expected.emplace_back(pass);
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(Unreadable, RootFailsTheWalkWhenReportedElseExcludesEverything) {
    const fs::path tree = Tree();
    Touch(tree / "a");
    // The root itself becomes unreadable.
    Close(tree);
    struct Case {
        const char* kind;
        const char* report;
        std::vector<std::string> expected;
    };
    const std::string problem = "PROBLEM 5 " + tree.string();
    // The threaded kind fails the walk with NULL when reporting is on and ends with END when it is
    // off, recording the problem either way; the single-threaded kind with reporting off just
    // ends; every case leaves the filter answering 1 for "a".
    const std::vector<Case> cases = {
        {"threaded", "1", {"NULL", problem, "PASS 1 a"}},
        {"threaded", "0", {"END", problem, "PASS 1 a"}},
        {"single", "0", {"END", "PASS 1 a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " report " + c.report);
        EXPECT_EQ(Peer({c.kind, c.report, tree.string(), "a"}), c.expected);
    }
}

}  // namespace
