// CW2000 on real temporary trees: the retry policy with its repair (counted through the traces of
// a peer process), directory chains, tree removal that never follows a link, and the path
// helpers; and the path splitter the chains are built on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CW2000.h"
#include "PathSplit.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "last_error.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::Wide;

using test::WriteFile;

using test::ReadFile;

// exitCode stays empty when the peer could not be started, so a test expecting 0 then fails.
// failedAttempts counts the trace lines that mention an attempt.
struct PeerRun {
    std::optional<int> exitCode;
    int failedAttempts = 0;
};

// CW2000::CopyFileW in a peer process whose traces go to a file: each failed attempt leaves one.
PeerRun TracedCopy(const TempRoot& root, const fs::path& from, const fs::path& to) {
    // The trace is removed first, so lines from an earlier call in the same root are not counted
    // again.
    const std::string trace = root.File("trace.log");
    fs::remove(trace);
    platform::ChildProcess peer;
    PeerRun run;
    // Going through env sets SORVANE_TRACE for the peer only, not for this test process.
    if (peer.Start("/usr/bin/env", {"SORVANE_TRACE=" + trace, test::PeerProgram("file_ops_peer"),
                                    "w2000-copy", from.string(), to.string()}) != 0)
        return run;
    run.exitCode = peer.Wait(60s);
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        run.failedAttempts += line.find("attempt") != std::string::npos;
    return run;
}

// An owner-read-only target costs exactly one failed attempt. After that the copy succeeds, and
// the target takes both the new contents and the source's permissions.
TEST(CW2000Retry, AReadOnlyTargetIsMadeWritableAndTheSecondAttemptCopies) {
    TempRoot root;
    WriteFile(root.File("src"), "new contents");
    WriteFile(root.File("target"), "old contents");
    fs::permissions(root.File("target"), fs::perms::owner_read);

    PeerRun run = TracedCopy(root, root.File("src"), root.File("target"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.failedAttempts, 1);
    EXPECT_EQ(ReadFile(root.File("target")), "new contents");
    EXPECT_EQ(fs::status(root.File("target")).permissions(),
              fs::status(root.File("src")).permissions());
}

// The holder writes the "held" marker once it holds the target, and Eventually waits for that
// marker before the copy starts. The copy then costs ten attempts, ends with ERROR_ACCESS_DENIED
// and leaves the old contents.
TEST(CW2000Retry, AFileHeldExclusivelyCostsTenAttemptsAndKeepsTheLastError) {
    TempRoot root;
    WriteFile(root.File("src"), "new contents");
    WriteFile(root.File("target"), "old contents");
    platform::ChildProcess holder;
    ASSERT_EQ(holder.Start(test::PeerProgram("file_ops_peer"),
                           {"hold", root.File("target"), "0", root.File("held")}),
              0u);
    ASSERT_TRUE(test::Eventually([&] { return fs::exists(root.File("held")); }));

    PeerRun run = TracedCopy(root, root.File("src"), root.File("target"));
    EXPECT_EQ(run.exitCode, static_cast<int>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(run.failedAttempts, 10);
    EXPECT_EQ(ReadFile(root.File("target")), "old contents");

    holder.Kill();
    // Once the holder is gone, an in-process copy with third argument 0 overwrites the existing
    // target and returns 1.
    EXPECT_EQ(
        CW2000::CopyFileW(Wide(root.File("src")).c_str(), Wide(root.File("target")).c_str(), 0), 1);
    EXPECT_EQ(ReadFile(root.File("target")), "new contents");
}

// A missing source ends with ERROR_FILE_NOT_FOUND after a single attempt; that error is not
// retried.
TEST(CW2000Retry, OtherErrorsEndAtOnce) {
    TempRoot root;
    WriteFile(root.File("src"), "x");
    WriteFile(root.File("target"), "old");
    PeerRun run = TracedCopy(root, root.File("missing"), root.File("target"));
    EXPECT_EQ(run.exitCode, static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(run.failedAttempts, 1);

    // Clearing the last error first shows that ERROR_FILE_EXISTS comes from this call. With third
    // argument 1, the copy refuses to replace the existing target and leaves "old".
    SetLastError(0);
    EXPECT_EQ(
        CW2000::CopyFileW(Wide(root.File("src")).c_str(), Wide(root.File("target")).c_str(), 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadFile(root.File("target")), "old");
}

// The file is owner-read-only and the directory read+exec only. Both are still removed, and a
// second delete reports ERROR_FILE_NOT_FOUND.
TEST(CW2000, DeletesReadOnlyFilesAndFoldersAfterMakingThemWritable) {
    TempRoot root;
    WriteFile(root.File("file"), "x");
    fs::permissions(root.File("file"), fs::perms::owner_read);
    fs::create_directory(root.File("dir"));
    fs::permissions(root.File("dir"), fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_EQ(CW2000::DeleteFileW(Wide(root.File("file")).c_str()), 1);
    EXPECT_FALSE(fs::exists(root.File("file")));
    EXPECT_EQ(CW2000::RemoveDirectoryW(Wide(root.File("dir")).c_str()), 1);
    EXPECT_FALSE(fs::exists(root.File("dir")));
    EXPECT_EQ(CW2000::DeleteFileW(Wide(root.File("file")).c_str()), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// FileExists returns 1 for a file, a dangling link or a directory, with the last error 0. It
// returns 0 with ERROR_FILE_NOT_FOUND when only the last component is missing, and -1 with
// ERROR_PATH_NOT_FOUND when a parent is missing or is a file.
TEST(CW2000, FileExistsTellsAMissingFileFromAMissingPath) {
    TempRoot root;
    WriteFile(root.File("file"), "x");
    fs::create_symlink("nowhere", root.File("dangling"));
    struct Case {
        std::string path;
        int result;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {root.File("file"), 1, 0},
        {root.File("dangling"), 1, 0},  // the link itself exists
        {root.Path(), 1, 0},
        {root.File("x-missing"), 0, ERROR_FILE_NOT_FOUND},
        {root.File("missing/x"), -1, ERROR_PATH_NOT_FOUND},
        {root.File("file/x"), -1, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CW2000::FileExists(Wide(c.path).c_str()), c.result);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// Only the missing levels b and c are made under the existing a. Repeating the call, with or
// without a trailing '/', returns 1, and a/b's unchanged write time shows nothing new was created
// inside it.
TEST(CW2000, CreateDirectoryReEntMakesEveryMissingLevelOnce) {
    TempRoot root;
    fs::create_directory(root.File("a"));
    const std::wstring chain = Wide(root.File("a/b/c"));
    EXPECT_EQ(CW2000::CreateDirectoryReEnt(chain.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(root.File("a/b/c")));
    const auto made = fs::last_write_time(root.File("a/b"));
    EXPECT_EQ(CW2000::CreateDirectoryReEnt(chain.c_str()), 1);
    EXPECT_EQ(CW2000::CreateDirectoryReEnt((chain + L"/").c_str()), 1);
    EXPECT_EQ(fs::last_write_time(root.File("a/b")), made);
    EXPECT_TRUE(fs::is_empty(root.File("a/b/c")));

    // A link among the levels is never passed: nothing is made where it points.
    fs::create_directory_symlink(root.File("a"), root.File("to-a"));
    // A path through a directory link returns 0 with ERROR_ACCESS_DENIED, and nothing is created
    // in the linked directory.
    EXPECT_EQ(CW2000::CreateDirectoryReEnt(Wide(root.File("to-a/b/d")).c_str()), 0);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(root.File("a/b/d")));

    // A file in the way is no directory, whether above or at the end.
    WriteFile(root.File("file"), "x");
    // A file at the end of the path or above it both give 0 with ERROR_PATH_NOT_FOUND. The last
    // error is cleared beforehand, so the code comes from the call.
    for (const char* path : {"file", "file/below"}) {
        SCOPED_TRACE(path);
        SetLastError(0);
        EXPECT_EQ(CW2000::CreateDirectoryReEnt(Wide(root.File(path)).c_str()), 0);
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    }
}

// A tree with everything that makes removal hard, and a folder outside it that links reach.
struct HardTree {
    // The tree to remove; it holds the links that reach outside.
    fs::path tree;
    // A folder the tree's links point at. It must survive every removal unchanged.
    fs::path outside;

    // The ro-dir permissions are set only after "inside" is written, because once ro-dir is
    // read+exec no entry can be created in it.
    explicit HardTree(const TempRoot& root)
        : tree(root.File("tree")), outside(root.File("outside")) {
        fs::create_directory(outside);
        WriteFile(outside / "keep", "kept");
        fs::create_directories(tree / "sub" / "deeper");
        WriteFile(tree / "sub" / "deeper" / "f", "x");
        WriteFile(tree / "read-only", "x");
        fs::permissions(tree / "read-only", fs::perms::owner_read);
        fs::create_directory(tree / "ro-dir");
        WriteFile(tree / "ro-dir" / "inside", "x");
        fs::permissions(tree / "ro-dir" / "inside", fs::perms::owner_read);
        fs::permissions(tree / "ro-dir", fs::perms::owner_read | fs::perms::owner_exec);
        fs::create_directory_symlink(outside, tree / "to-outside");
        fs::create_symlink(outside / "keep", tree / "to-keep");
        fs::create_directory(tree / ".hidden-ro");
        fs::permissions(tree / ".hidden-ro", fs::perms::owner_read | fs::perms::owner_exec);
    }

    // Checks that outside still holds only "keep", that its contents are unchanged, and that its
    // owner write bit is still set. This shows that no removal deleted, emptied or chmodded
    // anything through to-keep.
    void ExpectOutsideUntouched() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(outside))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"keep"});
        EXPECT_EQ(ReadFile(outside / "keep"), "kept");
        EXPECT_NE(fs::status(outside / "keep").permissions() & fs::perms::owner_write,
                  fs::perms::none);
    }
};

// The whole tree goes, read-only parts included. symlink_status is used so that a leftover link at
// the tree's path would also count as existing.
TEST(CW2000, DeleteDirectoryReEntRemovesReadOnlyPartsButNothingALinkReaches) {
    TempRoot root;
    HardTree t(root);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(CW2000::DeleteDirectoryReEnt(Wide(t.tree).c_str()), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.tree)));
    t.ExpectOutsideUntouched();

    // Gone already: success, and the last error says nothing went wrong.
    SetLastError(ERROR_ACCESS_DENIED);
    // A directory that is already gone, or whose parent is missing, still returns 1 and resets the
    // last error to 0, overwriting the ERROR_ACCESS_DENIED set just before.
    EXPECT_EQ(CW2000::DeleteDirectoryReEnt(Wide(t.tree).c_str()), 1);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(CW2000::DeleteDirectoryReEnt(Wide(root.File("missing/x")).c_str()), 1);
    EXPECT_EQ(GetLastError(), 0u);

    // A link given as the directory is not entered.
    fs::create_directory_symlink(t.outside, root.File("link"));
    // A link given as the directory returns 0 with ERROR_DIRECTORY, and outside keeps its
    // contents.
    EXPECT_EQ(CW2000::DeleteDirectoryReEnt(Wide(root.File("link")).c_str()), 0);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    t.ExpectOutsideUntouched();
}

// TrushFile removes the same hard tree and a read-only file. Unlike DeleteDirectoryReEnt, it
// returns 0 with ERROR_FILE_NOT_FOUND for a path that is already gone.
TEST(CW2000, TrushFileRemovesAFileOrAWholeTreeForGood) {
    TempRoot root;
    HardTree t(root);
    EXPECT_EQ(CW2000::TrushFile(Wide(t.tree).c_str()), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.tree)));
    t.ExpectOutsideUntouched();

    WriteFile(root.File("file"), "x");
    fs::permissions(root.File("file"), fs::perms::owner_read);
    EXPECT_EQ(CW2000::TrushFile(Wide(root.File("file")).c_str()), 1);
    EXPECT_FALSE(fs::exists(root.File("file")));
    EXPECT_EQ(CW2000::TrushFile(Wide(root.File("file")).c_str()), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(CW2000, CreateLinkAndCreateDirectoryExW) {
    TempRoot root;
    WriteFile(root.File("file"), "x");
    // The new name comes first and the existing file second. The new name then resolves to the
    // same file as "file".
    EXPECT_EQ(
        CW2000::CreateLink(Wide(root.File("second")).c_str(), Wide(root.File("file")).c_str()), 1);
    EXPECT_TRUE(fs::equivalent(root.File("second"), root.File("file")));
    EXPECT_EQ(
        CW2000::CreateLink(Wide(root.File("third")).c_str(), Wide(root.File("missing")).c_str()),
        0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    fs::create_directory(root.File("template"));
    fs::permissions(root.File("template"),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The new directory takes the template's permissions, owner all plus group read and exec.
    // Creating it again fails with ERROR_ALREADY_EXISTS.
    EXPECT_EQ(CW2000::CreateDirectoryExW(Wide(root.File("template")).c_str(),
                                         Wide(root.File("made")).c_str(), nullptr),
              1);
    EXPECT_EQ(fs::status(root.File("made")).permissions(),
              fs::status(root.File("template")).permissions());
    EXPECT_EQ(CW2000::CreateDirectoryW(Wide(root.File("made")).c_str(), nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

// RemoveFileEntry returns -1 for a directory, leaving it in place, and -1 for a missing path.
TEST(CW2000, RemoveFileEntryRemovesOnlyWhatHasNoAttributes) {
    TempRoot root;
    fs::create_directory(root.File("dir"));
    EXPECT_EQ(CW2000::RemoveFileEntry(Wide(root.File("dir")).c_str()), -1);
    EXPECT_TRUE(fs::exists(root.File("dir")));
    EXPECT_EQ(CW2000::RemoveFileEntry(Wide(root.File("missing")).c_str()), -1);
}

TEST(CW2000, SeparatorHelpers) {
    struct Case {
        std::wstring text;
        std::wstring added;
        std::wstring removed;
    };
    // AddBackslash appends '/' only when the text does not already end with one, so "" becomes
    // "/". DelBackslash drops a single trailing '/', so "/" becomes "".
    const std::vector<Case> cases = {
        {L"/a/", L"/a/", L"/a"},
        {L"/a", L"/a/", L"/a"},
        {L"", L"/", L""},
        {L"/", L"/", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.text));
        std::wstring text = c.text;
        CW2000::AddBackslash(text);
        EXPECT_EQ(text, c.added);
        text = c.text;
        CW2000::DelBackslash(text);
        EXPECT_EQ(text, c.removed);
    }
}

TEST(SplitPath, CutsRootDirectoriesAndLastComponent) {
    struct Case {
        std::wstring text;
        std::wstring root;
        std::vector<std::wstring> directories;
        std::wstring last;
    };
    // Root is "/" for an absolute path, "//srv/share" for a server path, and empty for a relative
    // one. In "a//b/" the trailing separator is dropped, while the empty component between the two
    // slashes is kept as a directory. "C:" is an ordinary directory.
    const std::vector<Case> cases = {
        {L"/a/b/c", L"/", {L"a", L"b"}, L"c"},
        {L"/a", L"/", {}, L"a"},
        {L"//srv/share/x/y", L"//srv/share", {L"x"}, L"y"},
        {L"//srv/share", L"//srv/share", {}, L""},
        {L"TEMP/*", L"", {L"TEMP"}, L"*"},
        {L"a//b/", L"", {L"a", L""}, L"b"},
        {L"name", L"", {}, L"name"},
        {L"C:/x", L"", {L"C:"}, L"x"},  // no drives here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.text));
        SPathPieces pieces;
        ASSERT_TRUE(SplitPath(c.text, &pieces));
        EXPECT_EQ(pieces.root, c.root);
        EXPECT_EQ(pieces.directories, c.directories);
        EXPECT_EQ(pieces.last, c.last);
    }
    // For "" and "/" SplitPath returns false and leaves the pieces as they were, so root stays
    // "r".
    SPathPieces untouched{L"r", {L"d"}, L"l"};
    for (const wchar_t* text : {L"", L"/"}) {
        EXPECT_FALSE(SplitPath(text, &untouched));
        EXPECT_EQ(untouched.root, L"r");
    }
}

}  // namespace
