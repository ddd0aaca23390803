// The platform's file operations on real temporary trees: copies that are exact (owner, ACL,
// extended attributes, holes) and never leave a half-written target, links that are never
// followed, special files that are made anew but never opened, holds, tree removal, times, named
// lists, security, and the privacy of the files the system writes for itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TestSupport.h"
#include "account.h"
#include "file_ops.h"
#include "file_reader.h"
#include "file_system.h"
#include "file_time.h"
#include "last_error.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::Wide;

using test::WriteFile;

using test::ReadFile;

// Returns the names directly in dir, so callers can prove that nothing extra, such as a temporary
// file, was left behind.
std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Runs a program to its end; its exit code, or nullopt (after killing it) when it hangs.
std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& output = {}) {
    platform::ChildProcess child;
    // A program that could not be started gives nullopt, just as a hung one does.
    if (child.Start(program, args, output) != 0)
        return std::nullopt;
    std::optional<int> code = child.Wait(30s);
    // A program still running after 30 s is killed, so no stray process survives the test.
    if (!code)
        child.Kill();
    return code;
}

// A copy in a peer process: a copy that opened a FIFO would hang the peer, not the test.
std::optional<int> PeerCopy(const fs::path& from, const fs::path& to, bool noReplace = false) {
    // Callers compare the peer's exit code with the copy's expected error code. The "noreplace"
    // argument asks the peer not to replace an existing target.
    std::vector<std::string> args = {"copy", from.string(), to.string()};
    if (noReplace)
        args.push_back("noreplace");
    return RunProgram(test::PeerProgram("file_ops_peer"), args);
}

void MakeFifo(const fs::path& p) {
    // The external mkfifo program is used because std::filesystem has no call that makes a FIFO.
    ASSERT_EQ(RunProgram("/usr/bin/mkfifo", {p.string()}), 0);
}

// Reads the time through the platform call, so the result is in 100-ns ticks as the code under
// test sees it, and a link is reported as itself.
platform::FileTicks LastWrite(const fs::path& p) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_EQ(platform::GetFileAttributeData(Wide(p), &data), 0u) << p;
    return platform::FileTicks::From(data.ftLastWriteTime);
}

// 2020-01-02 03:04:05.123456789 UTC: nanoseconds that 100-ns ticks cannot hold.
const fs::file_time_type kOddTime =
    std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1577934245}} +
                                      std::chrono::nanoseconds{123456789});

// A peer process holding a file with a share mode until the end of the scope.
class PeerHold {
  public:
    // The peer creates the marker once its hold is open, and the constructor waits for that.
    PeerHold(const fs::path& file, DWORD shareMode, const fs::path& marker) {
        EXPECT_EQ(m_peer.Start(test::PeerProgram("file_ops_peer"),
                               {"hold", file.string(), std::to_string(shareMode), marker.string()}),
                  0u);
        EXPECT_TRUE(test::Eventually([&] { return fs::exists(marker); }));
        // The marker is removed because callers reuse one marker path for every hold. The next
        // PeerHold must then wait for its own peer, not find a stale file.
        fs::remove(marker);
    }
    PeerHold(const PeerHold&) = delete;
    PeerHold& operator=(const PeerHold&) = delete;
    // Killing the peer ends the hold at the end of each scope, such as one loop iteration.
    ~PeerHold() { m_peer.Kill(); }

  private:
    platform::ChildProcess m_peer;
};

TEST(PlatformCopyFile, CopiesContentsPermissionsAndTheExactTime) {
    TempRoot root;
    const fs::path dir = root.File("copy");
    fs::create_directory(dir);
    // 5 << 20 gives a 5 MiB source. The pattern below varies along the file, so a chunk that is
    // shifted or written twice would fail the comparison.
    std::string content(5 << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7919) >> 5);
    WriteFile(dir / "src", content);
    fs::permissions(dir / "src",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::last_write_time(dir / "src", kOddTime);
    // An old target with a second name: the other name keeps the old contents.
    WriteFile(dir / "old", "old contents");
    fs::create_hard_link(dir / "old", dir / "old-link");

    for (const char* target : {"new", "old"}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(platform::CopyFile(Wide(dir / "src"), Wide(dir / target), false), 0u);
        EXPECT_EQ(GetLastError(), 0u);
        // EXPECT_TRUE is used instead of EXPECT_EQ, so a mismatch does not print 5 MiB of data.
        EXPECT_TRUE(ReadFile(dir / target) == content);
        // The nanosecond part of kOddTime must survive exactly, not only to 100 ns.
        EXPECT_EQ(fs::last_write_time(dir / target), kOddTime);
        EXPECT_EQ(fs::status(dir / target).permissions(), fs::status(dir / "src").permissions());
    }
    EXPECT_EQ(ReadFile(dir / "old-link"), "old contents");
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"src", "new", "old", "old-link"}));
}

TEST(PlatformCopyFile, CopiesALinkAsALinkWithoutReadingWhatItPointsTo) {
    TempRoot root;
    const fs::path dir = root.File("links");
    fs::create_directory(dir);
    MakeFifo(dir / "fifo");
    fs::create_symlink("fifo", dir / "to-fifo");
    ASSERT_EQ(RunProgram("/usr/bin/touch",
                         {"-h", "-d", "@1577934245.1234567", (dir / "to-fifo").string()}),
              0);
    WriteFile(dir / "target", "a file that stays");
    // Over a link, over a file: the link itself is replaced, never what it points to.
    fs::create_symlink("target", dir / "over-link");
    WriteFile(dir / "over-file", "replaced by a link");
    for (const char* to : {"copied", "over-link", "over-file"}) {
        SCOPED_TRACE(to);
        // The copy runs in a peer because a copy that opened the FIFO would block there, not in
        // this test.
        ASSERT_EQ(PeerCopy(dir / "to-fifo", dir / to), 0);
        EXPECT_TRUE(fs::is_symlink(dir / to));
        EXPECT_EQ(fs::read_symlink(dir / to), "fifo");
        EXPECT_EQ(LastWrite(dir / to), platform::FileTicks::FromUnix(1577934245, 123456700));
    }
    // The file that over-link pointed to is unchanged, so the link was replaced, not written
    // through.
    EXPECT_EQ(ReadFile(dir / "target"), "a file that stays");
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"fifo", "to-fifo", "target", "copied",
                                                   "over-link", "over-file"}));
}

TEST(PlatformCopyFile, RefusesWhatItMustNotCopyAndLeavesTheTargetAsItWas) {
    TempRoot root;
    const fs::path dir = root.File("refused");
    fs::create_directory(dir);
    WriteFile(dir / "src", "new contents");
    fs::create_directory(dir / "subdir");
    WriteFile(dir / "target", "old contents");
    WriteFile(dir / "read-only", "old contents");
    fs::permissions(dir / "read-only", fs::perms::owner_read);
    // After every refused case, the directory must list exactly these entries again.
    const std::set<std::string> before = Entries(dir);

    struct Case {
        const char* name;
        fs::path from;
        fs::path to;
        bool noReplace;
        DWORD error;
    };
    // The read-only case expects ERROR_ACCESS_DENIED even when the tests run as root, who the
    // kernel would let write the file.
    const std::vector<Case> cases = {
        {"a directory", dir / "subdir", dir / "target", false, ERROR_ACCESS_DENIED},
        {"source missing", dir / "missing", dir / "target", false, ERROR_FILE_NOT_FOUND},
        {"source folder missing", dir / "no-dir" / "x", dir / "target", false,
         ERROR_PATH_NOT_FOUND},
        {"read-only target, also for root", dir / "src", dir / "read-only", false,
         ERROR_ACCESS_DENIED},
        {"a directory as target", dir / "src", dir / "subdir", false, ERROR_ACCESS_DENIED},
        {"target exists", dir / "src", dir / "target", true, ERROR_FILE_EXISTS},
        {"target folder missing", dir / "src", dir / "no-dir" / "x", false, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeerCopy(c.from, c.to, c.noReplace), static_cast<int>(c.error));
        // Each case checks the whole directory again, so a case that wrote through to another file
        // is caught as well.
        EXPECT_EQ(ReadFile(dir / "target"), "old contents");
        EXPECT_EQ(ReadFile(dir / "read-only"), "old contents");
        EXPECT_TRUE(fs::is_empty(dir / "subdir"));
        EXPECT_EQ(Entries(dir), before);
    }
    // No replacing either when the target exists only as a link.
    fs::create_symlink("nowhere", dir / "dangling");
    // With noReplace, a dangling link counts as an existing target even though nothing exists
    // where it points.
    EXPECT_EQ(platform::CopyFile(Wide(dir / "src"), Wide(dir / "dangling"), true),
              ERROR_FILE_EXISTS);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(fs::read_symlink(dir / "dangling"), "nowhere");
}

// The mend: a copy that dies or fails halfway leaves the old target and nothing else.
TEST(PlatformCopyFile, ACopyFailingHalfwayLeavesTheOldTargetAndNoStrayFile) {
    TempRoot root;
    const fs::path dir = root.File("half");
    fs::create_directory(dir);
    WriteFile(dir / "src", std::string(1 << 20, 'n'));
    WriteFile(dir / "target", "old contents");
    fs::last_write_time(dir / "target", kOddTime);
    const std::set<std::string> before = Entries(dir);
    const std::string peer = test::PeerProgram("file_ops_peer");
    // prlimit caps every file the peer writes at 65536 bytes, and the 1 MiB source goes past that.
    // The target path is appended per case.
    const std::string limited =
        "/usr/bin/prlimit --fsize=65536 " + peer + " copy " + (dir / "src").string() + " ";

    struct Case {
        const char* name;
        std::string shell;
        int exitCode;
    };
    const std::vector<Case> cases = {
        // The file-size limit kills the copying process outright ...
        {"killed by SIGXFSZ", "exec " + limited, 128 + 25},
        // ... or, with the signal ignored, makes the write fail.
        {"write fails with EFBIG", "trap '' XFSZ; exec " + limited,
         static_cast<int>(ERROR_DISK_FULL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both an existing target and one that does not exist yet are tried. For new-target, the
        // entry check below also proves that no partial file was created.
        for (const char* target : {"target", "new-target"}) {
            SCOPED_TRACE(target);
            EXPECT_EQ(RunProgram("/bin/sh", {"-c", c.shell + (dir / target).string()}), c.exitCode);
            EXPECT_EQ(ReadFile(dir / "target"), "old contents");
            EXPECT_EQ(fs::last_write_time(dir / "target"), kOddTime);
            // The directory is unchanged even after a kill, so no temporary file from the copy
            // survives either way the copy ends.
            EXPECT_EQ(Entries(dir), before);
        }
    }
}

TEST(PlatformCopyFile, AFileInUseIsNotCopiedFromOrOver) {
    TempRoot root;
    const fs::path dir = root.File("held");
    fs::create_directory(dir);
    WriteFile(dir / "src", "new contents");
    WriteFile(dir / "target", "old contents");
    using platform::FILE_SHARE_READ;
    using platform::FILE_SHARE_WRITE;

    struct Case {
        const char* name;
        const char* held;
        DWORD shareMode;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"target held exclusively", "target", 0, ERROR_ACCESS_DENIED},
        {"target held against writers", "target", FILE_SHARE_READ, ERROR_ACCESS_DENIED},
        {"target held, writers welcome", "target", FILE_SHARE_READ | FILE_SHARE_WRITE, 0},
        {"source held exclusively", "src", 0, ERROR_ACCESS_DENIED},
        {"source held, readers welcome", "src", FILE_SHARE_READ, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is rewritten because the cases that succeed replace it with the new contents.
        WriteFile(dir / "target", "old contents");
        // The hold lives until the end of this iteration, so each case sees only its own peer.
        PeerHold hold(dir / c.held, c.shareMode, root.File("marker"));
        EXPECT_EQ(platform::CopyFile(Wide(dir / "src"), Wide(dir / "target"), false), c.error);
        // A copy that fails leaves the old contents. A copy that succeeds, where the holder shares
        // what the copy needs, leaves the new ones.
        EXPECT_EQ(ReadFile(dir / "target"), c.error == 0 ? "new contents" : "old contents");
        EXPECT_EQ(Entries(dir), (std::set<std::string>{"src", "target"}));
    }
}

TEST(PlatformFileHold, ShareModesKeepHoldersApart) {
    TempRoot root;
    const fs::path dir = root.File("holds");
    fs::create_directory(dir);
    WriteFile(dir / "file", "x");
    using platform::FILE_SHARE_DELETE;
    using platform::FILE_SHARE_READ;
    using platform::FILE_SHARE_WRITE;

    struct Case {
        DWORD held;
        DWORD wanted;
        DWORD result;
    };
    // Each case gives the share mode the peer holds the file with, the share mode this process
    // asks for, and the result expected.
    const std::vector<Case> cases = {
        {0, FILE_SHARE_READ | FILE_SHARE_WRITE, ERROR_SHARING_VIOLATION},
        {FILE_SHARE_DELETE, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
        {FILE_SHARE_READ, FILE_SHARE_READ, 0},
        {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0},
        {FILE_SHARE_READ, 0, ERROR_SHARING_VIOLATION},
        {FILE_SHARE_READ | FILE_SHARE_WRITE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " then " + std::to_string(c.wanted));
        PeerHold hold(dir / "file", c.held, root.File("marker"));
        platform::FileHold mine;
        EXPECT_EQ(mine.Open(Wide(dir / "file"), c.wanted), c.result);
        // A refused Open leaves nothing open, and IsOpen reports that.
        EXPECT_EQ(mine.IsOpen(), c.result == 0);
    }

    // Only regular files are ever held; nothing else is opened.
    fs::create_directory(dir / "subdir");
    fs::create_symlink("file", dir / "link");
    MakeFifo(dir / "fifo");
    for (const char* name : {"subdir", "link", "fifo"}) {
        SCOPED_TRACE(name);
        platform::FileHold hold;
        // A directory, a link and a FIFO are all refused with ERROR_ACCESS_DENIED. Opening the
        // FIFO read-only would block this test with no writer.
        EXPECT_EQ(hold.Open(Wide(dir / name), FILE_SHARE_READ), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(hold.IsOpen());
    }
    platform::FileHold missing;
    EXPECT_EQ(missing.Open(Wide(dir / "missing"), FILE_SHARE_READ), ERROR_FILE_NOT_FOUND);
}

TEST(PlatformFileOps, AttributesSizesAndWhatIsMissing) {
    TempRoot root;
    const fs::path dir = root.File("attributes");
    fs::create_directory(dir);
    WriteFile(dir / ".hidden", "12345");
    fs::create_symlink("nowhere", dir / "link");

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_EQ(platform::GetFileAttributeData(Wide(dir / ".hidden"), &data), 0u);
    // The leading dot in the name is reported as FILE_ATTRIBUTE_HIDDEN.
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // Even with a trailing "/", the dangling link is reported as itself, a reparse point, and is
    // not followed.
    ASSERT_EQ(platform::GetFileAttributeData(Wide(dir / "link") + L"/", &data), 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    // Repeated trailing separators still name the directory.
    ASSERT_EQ(platform::GetFileAttributeData(Wide(dir) + L"//", &data), 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);

    // Read-only comes and goes with the owner's write permission; a link has none to change.
    ASSERT_EQ(platform::SetFileAttributes(Wide(dir / ".hidden"), FILE_ATTRIBUTE_READONLY), 0u);
    EXPECT_EQ(fs::status(dir / ".hidden").permissions() & fs::perms::owner_write, fs::perms::none);
    ASSERT_EQ(platform::GetFileAttributeData(Wide(dir / ".hidden"), &data), 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(platform::SetFileAttributes(Wide(dir / ".hidden"), FILE_ATTRIBUTE_NORMAL), 0u);
    EXPECT_NE(fs::status(dir / ".hidden").permissions() & fs::perms::owner_write, fs::perms::none);
    // On a link the call succeeds without changing anything.
    EXPECT_EQ(platform::SetFileAttributes(Wide(dir / "link"), FILE_ATTRIBUTE_READONLY), 0u);

    std::uint64_t size = 99;
    EXPECT_EQ(platform::GetFileSize(Wide(dir / ".hidden"), &size), 0u);
    EXPECT_EQ(size, 5u);
    // A directory reports size 0, and the call overwrites the 99 set above.
    EXPECT_EQ(platform::GetFileSize(Wide(dir), &size), 0u);
    EXPECT_EQ(size, 0u);

    struct Case {
        fs::path path;
        DWORD error;
    };
    for (const Case& c : {Case{dir / "missing", ERROR_FILE_NOT_FOUND},
                          Case{dir / "missing" / "x", ERROR_PATH_NOT_FOUND},
                          Case{dir / ".hidden" / "x", ERROR_PATH_NOT_FOUND}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::GetFileAttributeData(Wide(c.path), &data), c.error);
        // Each failure is also left as the thread's last error.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(platform::GetFileSize(Wide(c.path), &size), c.error);
        EXPECT_EQ(platform::SetFileAttributes(Wide(c.path), FILE_ATTRIBUTE_NORMAL), c.error);
    }
    // The length 3 keeps the embedded NUL in the name, and such a name is rejected as invalid.
    EXPECT_EQ(platform::GetFileAttributeData(std::wstring(L"a\0b", 3), &data), ERROR_INVALID_NAME);
}

TEST(PlatformFileOps, SingleStepsAnswerAsWindowsDoes) {
    TempRoot root;
    const fs::path dir = root.File("steps");
    fs::create_directory(dir);
    WriteFile(dir / "file", "x");
    WriteFile(dir / "read-only", "x");
    fs::permissions(dir / "read-only", fs::perms::owner_read);
    fs::create_directory(dir / "full");
    WriteFile(dir / "full" / "inside", "x");
    fs::create_directory(dir / "ro-dir");
    fs::permissions(dir / "ro-dir", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory(dir / "template");
    fs::permissions(dir / "template", fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::set_gid);
    fs::create_directory_symlink("full", dir / "link-to-dir");

    struct Case {
        const char* name;
        std::function<DWORD()> step;
        DWORD result;
    };
    // w maps an entry name to its wide path in dir.
    auto w = [&](const char* name) { return Wide(dir / name); };
    const std::vector<Case> cases = {
        {"delete a directory", [&] { return platform::DeleteFile(w("full")); },
         ERROR_ACCESS_DENIED},
        {"delete a read-only file", [&] { return platform::DeleteFile(w("read-only")); },
         ERROR_ACCESS_DENIED},
        {"delete a missing file", [&] { return platform::DeleteFile(w("missing")); },
         ERROR_FILE_NOT_FOUND},
        {"remove a full directory", [&] { return platform::RemoveDirectory(w("full")); },
         ERROR_DIR_NOT_EMPTY},
        {"remove a read-only directory", [&] { return platform::RemoveDirectory(w("ro-dir")); },
         ERROR_ACCESS_DENIED},
        {"remove a link to a directory",
         [&] { return platform::RemoveDirectory(w("link-to-dir")); }, ERROR_DIRECTORY},
        {"remove a file", [&] { return platform::RemoveDirectory(w("file")); }, ERROR_DIRECTORY},
        {"create an existing directory", [&] { return platform::CreateDirectory(w("full")); },
         ERROR_ALREADY_EXISTS},
        {"create below a missing one",
         [&] { return platform::CreateDirectory(Wide(dir / "missing" / "x")); },
         ERROR_PATH_NOT_FOUND},
        {"template is a link",
         [&] { return platform::CreateDirectoryFrom(w("link-to-dir"), w("new")); },
         ERROR_DIRECTORY},
        {"template is missing",
         [&] { return platform::CreateDirectoryFrom(w("missing"), w("new")); },
         ERROR_FILE_NOT_FOUND},
        {"hard link over an existing name",
         [&] { return platform::CreateHardLink(w("file"), w("read-only")); }, ERROR_ALREADY_EXISTS},
        {"hard link to a missing file",
         [&] { return platform::CreateHardLink(w("new-link"), w("missing")); },
         ERROR_FILE_NOT_FOUND},
        {"hard link into a missing folder",
         [&] { return platform::CreateHardLink(Wide(dir / "missing" / "x"), w("file")); },
         ERROR_PATH_NOT_FOUND},
        {"hard link to a directory",
         [&] { return platform::CreateHardLink(w("new-link"), w("full")); }, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step(), c.result);
        EXPECT_EQ(GetLastError(), c.result);
    }
    // None of the failed steps created, removed or renamed anything in dir.
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"file", "read-only", "full", "ro-dir",
                                                   "template", "link-to-dir"}));

    // And what succeeds.
    EXPECT_EQ(platform::DeleteFile(w("link-to-dir")), 0u);
    EXPECT_TRUE(fs::exists(dir / "full" / "inside"));
    // The new directory takes the template's permissions, including set_gid.
    EXPECT_EQ(platform::CreateDirectoryFrom(w("template"), w("made")), 0u);
    EXPECT_EQ(fs::status(dir / "made").permissions(), fs::status(dir / "template").permissions());
    // The first argument is the new name and the second is the existing file. The link count of 2
    // shows that both names now share one inode.
    EXPECT_EQ(platform::CreateHardLink(w("second-name"), w("file")), 0u);
    EXPECT_EQ(fs::hard_link_count(dir / "file"), 2u);
    EXPECT_EQ(platform::RemoveDirectory(w("made")), 0u);
    EXPECT_FALSE(fs::exists(dir / "made"));
    fs::permissions(dir / "ro-dir", fs::perms::owner_all);
}

// Files the system writes for itself (file lists, logs) name the user's files: every way of
// creating one makes it its user's alone, whatever the umask; what exists already stays as it is.
TEST(PlatformFileOps, FilesTheSystemMakesForItselfArePrivate) {
    TempRoot root;
    struct Case {
        const char* name;
        std::function<DWORD(const std::wstring&)> create;
    };
    const std::vector<Case> cases = {
        {"a log",
         [](const std::wstring& p) {
             platform::AppendFile file;
             return file.Open(p);
         }},
        {"a list emptied",
         [](const std::wstring& p) { return platform::TruncateFileExclusive(p); }},
        {"a list looked at",
         [](const std::wstring& p) {
             platform::FileReader file;
             return file.Open(p, true);
         }},
        {"a list before SQLite opens it",
         [](const std::wstring& p) { return platform::CreatePrivateFile(p); }},
    };
    // symlink_status reports a link's own mode, so a creator that followed a link could not pass
    // the checks.
    const auto mode = [&](const char* name) {
        return fs::symlink_status(root.File(name)).permissions();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each creator must produce mode 0600, whatever the process umask is.
        ASSERT_EQ(c.create(Wide(root.File(c.name))), 0u);
        EXPECT_EQ(mode(c.name), fs::perms::owner_read | fs::perms::owner_write);
    }
    WriteFile(root.File("existing"), "kept");
    const fs::perms before = mode("existing");
    fs::create_symlink("nowhere", root.File("link"));
    for (const char* name : {"existing", "link"}) {
        SCOPED_TRACE(name);
        // On an existing file, and on a dangling link, CreatePrivateFile succeeds without changing
        // anything.
        EXPECT_EQ(platform::CreatePrivateFile(Wide(root.File(name))), 0u);
    }
    EXPECT_EQ(ReadFile(root.File("existing")), "kept");
    EXPECT_EQ(mode("existing"), before);
    // The link was not followed, so no file was created where it points.
    EXPECT_FALSE(fs::exists(root.File("nowhere")));
}

TEST(PlatformDeleteTree, RemovesTheWholeTreeButNothingALinkReaches) {
    TempRoot root;
    const fs::path outside = root.File("outside");
    fs::create_directory(outside);
    WriteFile(outside / "keep", "kept");
    const fs::path tree = root.File("tree");
    fs::create_directories(tree / "a" / "b" / "c");
    WriteFile(tree / "a" / "b" / "c" / "deep", "x");
    WriteFile(tree / "read-only", "x");
    fs::permissions(tree / "read-only", fs::perms::owner_read);
    fs::create_directory(tree / "ro-dir");
    WriteFile(tree / "ro-dir" / "inside", "x");
    fs::permissions(tree / "ro-dir", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory(tree / "closed");
    WriteFile(tree / "closed" / "inside", "x");
    fs::permissions(tree / "closed", fs::perms::none);
    fs::create_directory_symlink(outside, tree / "to-outside");
    fs::create_symlink(outside / "keep", tree / "to-keep");
    MakeFifo(tree / "fifo");
    fs::permissions(tree, fs::perms::owner_read | fs::perms::owner_exec);

    // A link given as the path goes alone, with or without a separator after it.
    fs::create_directory_symlink(outside, root.File("link"));
    // Given a link to a directory, even with a trailing "/", DeleteTree removes only the link. The
    // outside folder's "keep" is still checked below.
    EXPECT_EQ(platform::DeleteTree(Wide(root.File("link") + "/")), 0u);
    EXPECT_FALSE(fs::is_symlink(root.File("link")));

    EXPECT_EQ(platform::DeleteTree(Wide(tree)), 0u);
    EXPECT_EQ(GetLastError(), 0u);
    // symlink_status is used so that a link left behind at the tree's path would still count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(Entries(outside), std::set<std::string>{"keep"});
    EXPECT_EQ(ReadFile(outside / "keep"), "kept");
    // The mode of outside is what it was created with, so the links inside the tree were not
    // followed even for permission changes.
    EXPECT_EQ(fs::status(outside).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);

    WriteFile(root.File("single"), "x");
    fs::permissions(root.File("single"), fs::perms::owner_read);
    // A single read-only file counts as a whole tree and is removed.
    EXPECT_EQ(platform::DeleteTree(Wide(root.File("single"))), 0u);
    EXPECT_FALSE(fs::exists(root.File("single")));

    EXPECT_EQ(platform::DeleteTree(Wide(root.File("missing"))), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::DeleteTree(Wide(root.File("missing/x"))), ERROR_PATH_NOT_FOUND);
    // A path ending in ".." is refused, and nothing under outside is touched.
    EXPECT_EQ(platform::DeleteTree(Wide(outside / "..")), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(outside / "keep"));
}

TEST(PlatformFileOps, SetLastWriteTimeIsExactAndTouchesALinkItself) {
    TempRoot root;
    const fs::path dir = root.File("times");
    fs::create_directory(dir);
    WriteFile(dir / "file", "x");
    fs::last_write_time(dir / "file", kOddTime);
    fs::create_symlink("file", dir / "link");
    const auto wanted = platform::FileTicks::FromUnix(1234567890, 987654300);

    // Setting the time on a link changes the link itself. The file's time stays at kOddTime.
    ASSERT_EQ(platform::SetLastWriteTime(Wide(dir / "link"), wanted.ToFileTime()), 0u);
    EXPECT_EQ(LastWrite(dir / "link"), wanted);
    EXPECT_EQ(fs::last_write_time(dir / "file"), kOddTime);

    ASSERT_EQ(platform::SetLastWriteTime(Wide(dir / "file"), wanted.ToFileTime()), 0u);
    EXPECT_EQ(LastWrite(dir / "file"), wanted);
    // One day before the epoch plus 100 ns gives a negative number of seconds, and the platform
    // must still store it exactly.
    const auto before = platform::FileTicks::FromUnix(-86400, 100);  // 1969, before the Unix epoch
    ASSERT_EQ(platform::SetLastWriteTime(Wide(dir / "file"), before.ToFileTime()), 0u);
    EXPECT_EQ(LastWrite(dir / "file"), before);

    fs::permissions(dir / "file", fs::perms::owner_read);
    // The file is read-only, so the change is refused even though POSIX lets the owner set
    // explicit times. The time stays as it was.
    EXPECT_EQ(platform::SetLastWriteTime(Wide(dir / "file"), wanted.ToFileTime()),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(LastWrite(dir / "file"), before);
    EXPECT_EQ(platform::SetLastWriteTime(Wide(dir / "missing"), wanted.ToFileTime()),
              ERROR_FILE_NOT_FOUND);
}

TEST(PlatformNamedStream, KeepsTheListInAnAttributeOrInAHiddenFileWhenItDoesNotFit) {
    TempRoot root;
    const fs::path dir = root.File("dir2");
    fs::create_directory(dir);
    const std::wstring name = L"SVHistory";
    // Path of the hidden file that NamedStreamFile names for this stream. It exists only while the
    // contents are too large for an attribute.
    const fs::path file = dir / platform::ToUtf8(platform::NamedStreamFile(name));
    std::string bytes;
    EXPECT_EQ(platform::ReadNamedStream(Wide(dir), name, &bytes), ERROR_FILE_NOT_FOUND);

    // The NUL and 0xFF bytes show that the contents are kept byte for byte.
    const std::string small("h\0i\xff", 4);
    const std::string large(100 << 10, 'L');  // beyond what any attribute takes
    struct Step {
        const std::string* content;
        bool inFile;
    };
    // Going from small to large moves the list into the file. Going back to small stores it in the
    // attribute again and removes the file, which leaves the directory empty.
    for (const Step& step : {Step{&small, false}, Step{&large, true}, Step{&small, false}}) {
        SCOPED_TRACE(step.content->size());
        ASSERT_EQ(platform::WriteNamedStream(Wide(dir), name, *step.content), 0u);
        EXPECT_EQ(platform::ReadNamedStream(Wide(dir), name, &bytes), 0u);
        EXPECT_TRUE(bytes == *step.content);
        EXPECT_EQ(fs::exists(file), step.inFile);
        EXPECT_EQ(Entries(dir).size(), step.inFile ? 1u : 0u);
    }
    // Each name is a list of its own.
    EXPECT_EQ(platform::ReadNamedStream(Wide(dir), L"other", &bytes), ERROR_FILE_NOT_FOUND);

    fs::create_directory_symlink(dir, root.File("link"));
    // A link to a directory is refused for reading and writing, and is not followed.
    EXPECT_EQ(platform::ReadNamedStream(Wide(root.File("link")), name, &bytes), ERROR_DIRECTORY);
    EXPECT_EQ(platform::WriteNamedStream(Wide(root.File("link")), name, small), ERROR_DIRECTORY);
    EXPECT_EQ(platform::ReadNamedStream(Wide(root.File("missing")), name, &bytes),
              ERROR_PATH_NOT_FOUND);
    // A stream name containing "/" is refused as an invalid name.
    EXPECT_EQ(platform::WriteNamedStream(Wide(dir), L"a/b", small), ERROR_INVALID_NAME);
}

// getfacl's view of an object, without the line that names it.
std::string Acl(const fs::path& p) {
    const std::string out = p.string() + ".acl";
    // -n prints numeric ids and -p keeps absolute paths. The output goes to a file beside p.
    EXPECT_EQ(RunProgram("/usr/bin/getfacl", {"-n", "-p", p.string()}, out), 0);
    std::string text = ReadFile(out);
    fs::remove(out);
    // The first line is getfacl's "# file:" header, which differs between source and copy.
    return text.substr(text.find('\n') + 1);
}

TEST(PlatformFileSecurity, CarriesPermissionsAclsAndOwnersOver) {
    if (!fs::exists("/usr/bin/setfacl"))
        GTEST_SKIP() << "setfacl is missing (package acl)";
    TempRoot root;
    const fs::path src = root.File("src");
    fs::create_directory(src);
    fs::permissions(src, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_EQ(
        RunProgram("/usr/bin/setfacl", {"-m", "u:65534:rx,d:u:65534:rwx,d:g::r", src.string()}), 0);
    WriteFile(root.File("src-file"), "x");
    ASSERT_EQ(RunProgram("/usr/bin/setfacl", {"-m", "g:65534:rw", root.File("src-file")}), 0);
    // chown to another owner succeeds only as root. Owner and group are compared only then, so the
    // test also runs without root.
    const bool root_user = RunProgram("/usr/bin/chown", {"65534:65534", src.string()}) == 0;

    fs::create_directory(root.File("dst"));
    // A default ACL the source lacks goes.
    fs::create_directory(root.File("plain"));
    ASSERT_EQ(RunProgram("/usr/bin/setfacl", {"-m", "d:u:65534:r", root.File("plain")}), 0);
    WriteFile(root.File("dst-file"), "x");

    const DWORD parts =
        platform::DACL_SECURITY_INFORMATION |
        (root_user ? platform::OWNER_SECURITY_INFORMATION | platform::GROUP_SECURITY_INFORMATION
                   : 0);
    struct Case {
        std::string from;
        std::string to;
    };
    for (const Case& c : {Case{"src", "dst"}, Case{"src-file", "dst-file"}}) {
        SCOPED_TRACE(c.from);
        platform::FileSecurity security;
        ASSERT_EQ(
            security.Read(Wide(root.File(c.from)), parts | platform::SACL_SECURITY_INFORMATION),
            0u);
        EXPECT_EQ(security.Parts(), parts);
        ASSERT_EQ(security.Apply(Wide(root.File(c.to)), parts), 0u);
        EXPECT_EQ(Acl(root.File(c.to)), Acl(root.File(c.from)));
    }
    platform::FileSecurity bare;
    fs::create_directory(root.File("bare"));
    ASSERT_EQ(bare.Read(Wide(root.File("bare")), platform::DACL_SECURITY_INFORMATION), 0u);
    ASSERT_EQ(bare.Apply(Wide(root.File("plain")), platform::DACL_SECURITY_INFORMATION), 0u);
    EXPECT_EQ(Acl(root.File("plain")), Acl(root.File("bare")));

    // A link is never read or changed, nor what it points to.
    fs::create_symlink("src-file", root.File("link"));
    platform::FileSecurity security;
    EXPECT_EQ(security.Read(Wide(root.File("link")), platform::DACL_SECURITY_INFORMATION),
              ERROR_ACCESS_DENIED);
    ASSERT_EQ(security.Read(Wide(root.File("bare")), platform::DACL_SECURITY_INFORMATION), 0u);
    const std::string before = Acl(root.File("src-file"));
    EXPECT_EQ(security.Apply(Wide(root.File("link")), platform::DACL_SECURITY_INFORMATION),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(Acl(root.File("src-file")), before);
}

// A program's standard output.
std::string Output(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& scratch) {
    EXPECT_EQ(RunProgram(program, args, scratch.string()), 0) << program;
    std::string text = ReadFile(scratch);
    fs::remove(scratch);
    return text;
}

// Type, device number, permissions, owner and last-write time, as stat shows them; `scratch`
// is a folder the test owns.
std::string Status(const fs::path& p, const fs::path& scratch) {
    return Output("/usr/bin/stat", {"-c", "%F %t:%T %a %u:%g %y", p.string()},
                  scratch / "status.out");
}

// Owner and group of `p` itself, and its extended attributes outside the system namespace
// (ACLs are compared with getfacl) with their values.
std::string Attributes(const fs::path& p) {
    // lstat gives the link's own owner. The system.* attributes are skipped because ACLs are
    // compared separately with getfacl.
    static const char kList[] =
        "import os, sys\n"
        "s = os.lstat(sys.argv[1])\n"
        "print(s.st_uid, s.st_gid)\n"
        "for n in sorted(os.listxattr(sys.argv[1], follow_symlinks=False)):\n"
        "    if not n.startswith('system.'):\n"
        "        print(n, os.getxattr(sys.argv[1], n, follow_symlinks=False))\n";
    return Output("/usr/bin/python3", {"-c", kList, p.string()},
                  p.parent_path() / "attributes.out");
}

void SetAttribute(const fs::path& p, const std::string& name, const std::string& value) {
    static const char kSet[] =
        "import os, sys\n"
        "os.setxattr(sys.argv[1], sys.argv[2], sys.argv[3].encode(), follow_symlinks=False)\n";
    ASSERT_EQ(RunProgram("/usr/bin/python3", {"-c", kSet, p.string(), name, value}), 0) << name;
}

void MakeSocket(const fs::path& p) {
    static const char kBind[] =
        "import socket, sys\nsocket.socket(socket.AF_UNIX).bind(sys.argv[1])\n";
    ASSERT_EQ(RunProgram("/usr/bin/python3", {"-c", kBind, p.string()}), 0);
}

bool IsRoot() {
    return platform::CurrentUserId() == 0;
}

// As rsync -a keeps them: the owner when root, the group, the ACL (whose mask is no group
// permission), the extended attributes; all on the copy before it takes the target's name.
TEST(PlatformCopyFile, KeepsOwnerGroupAclAndExtendedAttributes) {
    TempRoot root;
    const fs::path dir = root.File("meta");
    fs::create_directory(dir);
    WriteFile(dir / "src", "contents");
    fs::permissions(dir / "src",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(
        RunProgram("/usr/bin/setfacl", {"-m", "u:65534:r,g:65534:rw", (dir / "src").string()}), 0);
    SetAttribute(dir / "src", "user.note", "kept");
    MakeFifo(dir / "fifo");
    ASSERT_EQ(RunProgram("/usr/bin/setfacl", {"-m", "u:65534:rw", (dir / "fifo").string()}), 0);
    fs::create_directory(dir / "folder");
    SetAttribute(dir / "folder", "user.note", "kept too");
    // Only root can chown to another owner and set attributes in the trusted namespace.
    if (IsRoot()) {
        for (const char* name : {"src", "fifo", "folder"})
            ASSERT_EQ(RunProgram("/usr/bin/chown", {"65534:65534", (dir / name).string()}), 0);
        SetAttribute(dir / "src", "trusted.note", "root only");
    }
    WriteFile(dir / "old", "old contents");
    fs::create_hard_link(dir / "old", dir / "old-link");
    const std::string oldStatus = Status(dir / "old-link", dir);

    struct Case {
        const char* from;
        const char* to;
    };
    for (const Case& c : {Case{"src", "new"}, Case{"src", "old"}, Case{"fifo", "new-fifo"}}) {
        SCOPED_TRACE(c.to);
        ASSERT_EQ(PeerCopy(dir / c.from, dir / c.to), 0);
        // Status compares type, device numbers, mode, owner and last-write time, so the copied
        // FIFO must match in all of these.
        EXPECT_EQ(Status(dir / c.to, dir), Status(dir / c.from, dir));
        EXPECT_EQ(Acl(dir / c.to), Acl(dir / c.from));
        EXPECT_EQ(Attributes(dir / c.to), Attributes(dir / c.from));
    }
    EXPECT_EQ(Status(dir / "old-link", dir), oldStatus);
    // A new directory modelled on another: its owner and attributes (the engine gives it the
    // source's ACL itself).
    ASSERT_EQ(platform::CreateDirectoryFrom(Wide(dir / "folder"), Wide(dir / "new-folder")), 0u);
    EXPECT_EQ(Attributes(dir / "new-folder"), Attributes(dir / "folder"));
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"src", "fifo", "folder", "old", "old-link",
                                                   "new", "new-fifo", "new-folder"}));
}

// FIFOs and (as root) device nodes are made anew, never opened; what cannot be made (a socket,
// a device node without root) is refused as unsupported and leaves no trace.
TEST(PlatformCopyFile, SpecialFilesAreMadeAnewOrRefusedAsUnsupported) {
    TempRoot root;
    const fs::path dir = root.File("special");
    fs::create_directory(dir);
    MakeFifo(dir / "fifo");
    // An unusual mode, with others able to write, shows the FIFO's copy takes the exact mode,
    // umask aside.
    fs::permissions(dir / "fifo",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
    fs::last_write_time(dir / "fifo", kOddTime);
    MakeSocket(dir / "socket");
    WriteFile(dir / "was-a-file", "old contents");

    struct Case {
        const char* name;
        fs::path from;
        const char* to;
        bool copyable;
    };
    const std::vector<Case> cases = {
        {"a FIFO", dir / "fifo", "fifo-copy", true},
        {"a FIFO over a file", dir / "fifo", "was-a-file", true},
        {"a device node", "/dev/null", "null-copy", IsRoot()},
        {"a socket", dir / "socket", "socket-copy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // IsCopyable must agree with what the copy itself does.
        EXPECT_EQ(platform::IsCopyable(Wide(c.from)), c.copyable);
        // In a peer: a copy that opened the special file would hang there, not here.
        EXPECT_EQ(PeerCopy(c.from, dir / c.to),
                  c.copyable ? 0 : static_cast<int>(ERROR_NOT_SUPPORTED));
        if (c.copyable)
            EXPECT_EQ(Status(dir / c.to, dir), Status(c.from, dir));
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.to)));
    }
    std::set<std::string> made = {"fifo", "socket", "was-a-file", "fifo-copy"};
    if (IsRoot())
        made.insert("null-copy");
    EXPECT_EQ(Entries(dir), made);
}

// A sparse file's holes stay holes in its copy: only its data takes room.
TEST(PlatformCopyFile, HolesStayHoles) {
    TempRoot root;
    const fs::path dir = root.File("sparse");
    fs::create_directory(dir);
    // The offsets in the cases below are multiples of this. The last piece of the first case ends
    // exactly at 256 MiB, since 256 MiB minus 65536 plus 65536 is 256 MiB.
    constexpr std::uintmax_t kMiB = 1 << 20;
    struct Case {
        const char* name;
        std::uintmax_t size;
        std::vector<std::uintmax_t> data;  // offsets of 64 KiB of data each
    };
    const std::vector<Case> cases = {
        {"data between holes", 256 * kMiB, {0, 100 * kMiB, 256 * kMiB - 65536}},
        {"holes at both ends", 256 * kMiB, {128 * kMiB}},
        {"nothing but a hole", 256 * kMiB, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path from = dir / "src";
        const fs::path to = dir / "copy";
        {
            // trunc empties the previous case's source. The seeks past the end leave holes between
            // the pieces.
            std::ofstream out(from, std::ios::binary | std::ios::trunc);
            for (std::uintmax_t offset : c.data) {
                out.seekp(static_cast<std::streamoff>(offset));
                // The fill byte depends on the offset, so pieces that were swapped or moved would
                // fail cmp.
                out << std::string(65536, static_cast<char>('a' + offset % 23));
            }
        }
        // Extending to 256 MiB adds a hole after the last piece. In the last case the file is a
        // single hole.
        fs::resize_file(from, c.size);
        ASSERT_EQ(platform::CopyFile(Wide(from), Wide(to), false), 0u);
        // cmp reads holes as zeros, so it compares the full 256 MiB and checks only the data.
        EXPECT_EQ(RunProgram("/usr/bin/cmp", {from.string(), to.string()}), 0);
        const auto blocks = [&](const fs::path& p) {
            // stat's %b is the count of allocated blocks, in the 512-byte units stat uses for it.
            return std::stoull(Output("/usr/bin/stat", {"-c", "%b", p.string()}, dir / "b.out"));
        };
        // One block of 64 KiB more at most for each piece of data, whatever the file system
        // allocates in advance.
        EXPECT_LE(blocks(to), blocks(from) + 128 * (c.data.size() + 1));
        // The copy is removed so the next case copies to a new target.
        fs::remove(to);
    }
}

}  // namespace
