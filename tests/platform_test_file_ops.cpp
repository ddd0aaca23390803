// The platform's file operations on real temporary trees: copies that are exact and never leave
// a half-written target, links that are never followed, special files that are never opened,
// holds, tree removal, times, named lists and security.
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
#include "file_ops.h"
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
    if (child.Start(program, args, output) != 0)
        return std::nullopt;
    std::optional<int> code = child.Wait(30s);
    if (!code)
        child.Kill();
    return code;
}

// A copy in a peer process: a copy that opened a FIFO would hang the peer, not the test.
std::optional<int> PeerCopy(const fs::path& from, const fs::path& to, bool noReplace = false) {
    std::vector<std::string> args = {"copy", from.string(), to.string()};
    if (noReplace)
        args.push_back("noreplace");
    return RunProgram(test::PeerProgram("file_ops_peer"), args);
}

void MakeFifo(const fs::path& p) {
    ASSERT_EQ(RunProgram("/usr/bin/mkfifo", {p.string()}), 0);
}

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
    PeerHold(const fs::path& file, DWORD shareMode, const fs::path& marker) {
        EXPECT_EQ(m_peer.Start(test::PeerProgram("file_ops_peer"),
                               {"hold", file.string(), std::to_string(shareMode), marker.string()}),
                  0u);
        EXPECT_TRUE(test::Eventually([&] { return fs::exists(marker); }));
        fs::remove(marker);
    }
    PeerHold(const PeerHold&) = delete;
    PeerHold& operator=(const PeerHold&) = delete;
    ~PeerHold() { m_peer.Kill(); }

  private:
    platform::ChildProcess m_peer;
};

TEST(PlatformCopyFile, CopiesContentsPermissionsAndTheExactTime) {
    TempRoot root;
    const fs::path dir = root.File("copy");
    fs::create_directory(dir);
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
        EXPECT_TRUE(ReadFile(dir / target) == content);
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
        ASSERT_EQ(PeerCopy(dir / "to-fifo", dir / to), 0);
        EXPECT_TRUE(fs::is_symlink(dir / to));
        EXPECT_EQ(fs::read_symlink(dir / to), "fifo");
        EXPECT_EQ(LastWrite(dir / to), platform::FileTicks::FromUnix(1577934245, 123456700));
    }
    EXPECT_EQ(ReadFile(dir / "target"), "a file that stays");
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"fifo", "to-fifo", "target", "copied",
                                                   "over-link", "over-file"}));
}

TEST(PlatformCopyFile, RefusesWhatItMustNotCopyAndLeavesTheTargetAsItWas) {
    TempRoot root;
    const fs::path dir = root.File("refused");
    fs::create_directory(dir);
    WriteFile(dir / "src", "new contents");
    MakeFifo(dir / "fifo");
    fs::create_directory(dir / "subdir");
    WriteFile(dir / "target", "old contents");
    WriteFile(dir / "read-only", "old contents");
    fs::permissions(dir / "read-only", fs::perms::owner_read);
    const std::set<std::string> before = Entries(dir);

    struct Case {
        const char* name;
        fs::path from;
        fs::path to;
        bool noReplace;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"a FIFO is never opened", dir / "fifo", dir / "target", false, ERROR_ACCESS_DENIED},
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
        EXPECT_EQ(ReadFile(dir / "target"), "old contents");
        EXPECT_EQ(ReadFile(dir / "read-only"), "old contents");
        EXPECT_TRUE(fs::is_empty(dir / "subdir"));
        EXPECT_EQ(Entries(dir), before);
    }
    // No replacing either when the target exists only as a link.
    fs::create_symlink("nowhere", dir / "dangling");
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
        for (const char* target : {"target", "new-target"}) {
            SCOPED_TRACE(target);
            EXPECT_EQ(RunProgram("/bin/sh", {"-c", c.shell + (dir / target).string()}), c.exitCode);
            EXPECT_EQ(ReadFile(dir / "target"), "old contents");
            EXPECT_EQ(fs::last_write_time(dir / "target"), kOddTime);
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
        WriteFile(dir / "target", "old contents");
        PeerHold hold(dir / c.held, c.shareMode, root.File("marker"));
        EXPECT_EQ(platform::CopyFile(Wide(dir / "src"), Wide(dir / "target"), false), c.error);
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
        EXPECT_EQ(mine.IsOpen(), c.result == 0);
    }

    // Only regular files are ever held; nothing else is opened.
    fs::create_directory(dir / "subdir");
    fs::create_symlink("file", dir / "link");
    MakeFifo(dir / "fifo");
    for (const char* name : {"subdir", "link", "fifo"}) {
        SCOPED_TRACE(name);
        platform::FileHold hold;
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
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    ASSERT_EQ(platform::GetFileAttributeData(Wide(dir / "link") + L"/", &data), 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_EQ(platform::GetFileAttributeData(Wide(dir) + L"//", &data), 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);

    // Read-only comes and goes with the owner's write permission; a link has none to change.
    ASSERT_EQ(platform::SetFileAttributes(Wide(dir / ".hidden"), FILE_ATTRIBUTE_READONLY), 0u);
    EXPECT_EQ(fs::status(dir / ".hidden").permissions() & fs::perms::owner_write, fs::perms::none);
    ASSERT_EQ(platform::GetFileAttributeData(Wide(dir / ".hidden"), &data), 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(platform::SetFileAttributes(Wide(dir / ".hidden"), FILE_ATTRIBUTE_NORMAL), 0u);
    EXPECT_NE(fs::status(dir / ".hidden").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(platform::SetFileAttributes(Wide(dir / "link"), FILE_ATTRIBUTE_READONLY), 0u);

    std::uint64_t size = 99;
    EXPECT_EQ(platform::GetFileSize(Wide(dir / ".hidden"), &size), 0u);
    EXPECT_EQ(size, 5u);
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
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(platform::GetFileSize(Wide(c.path), &size), c.error);
        EXPECT_EQ(platform::SetFileAttributes(Wide(c.path), FILE_ATTRIBUTE_NORMAL), c.error);
    }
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
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"file", "read-only", "full", "ro-dir",
                                                   "template", "link-to-dir"}));

    // And what succeeds.
    EXPECT_EQ(platform::DeleteFile(w("link-to-dir")), 0u);
    EXPECT_TRUE(fs::exists(dir / "full" / "inside"));
    EXPECT_EQ(platform::CreateDirectoryFrom(w("template"), w("made")), 0u);
    EXPECT_EQ(fs::status(dir / "made").permissions(), fs::status(dir / "template").permissions());
    EXPECT_EQ(platform::CreateHardLink(w("second-name"), w("file")), 0u);
    EXPECT_EQ(fs::hard_link_count(dir / "file"), 2u);
    EXPECT_EQ(platform::RemoveDirectory(w("made")), 0u);
    EXPECT_FALSE(fs::exists(dir / "made"));
    fs::permissions(dir / "ro-dir", fs::perms::owner_all);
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
    EXPECT_EQ(platform::DeleteTree(Wide(root.File("link") + "/")), 0u);
    EXPECT_FALSE(fs::is_symlink(root.File("link")));

    EXPECT_EQ(platform::DeleteTree(Wide(tree)), 0u);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(Entries(outside), std::set<std::string>{"keep"});
    EXPECT_EQ(ReadFile(outside / "keep"), "kept");
    EXPECT_EQ(fs::status(outside).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);

    WriteFile(root.File("single"), "x");
    fs::permissions(root.File("single"), fs::perms::owner_read);
    EXPECT_EQ(platform::DeleteTree(Wide(root.File("single"))), 0u);
    EXPECT_FALSE(fs::exists(root.File("single")));

    EXPECT_EQ(platform::DeleteTree(Wide(root.File("missing"))), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::DeleteTree(Wide(root.File("missing/x"))), ERROR_PATH_NOT_FOUND);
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

    ASSERT_EQ(platform::SetLastWriteTime(Wide(dir / "link"), wanted.ToFileTime()), 0u);
    EXPECT_EQ(LastWrite(dir / "link"), wanted);
    EXPECT_EQ(fs::last_write_time(dir / "file"), kOddTime);

    ASSERT_EQ(platform::SetLastWriteTime(Wide(dir / "file"), wanted.ToFileTime()), 0u);
    EXPECT_EQ(LastWrite(dir / "file"), wanted);
    const auto before = platform::FileTicks::FromUnix(-86400, 100);  // 1969, before the Unix epoch
    ASSERT_EQ(platform::SetLastWriteTime(Wide(dir / "file"), before.ToFileTime()), 0u);
    EXPECT_EQ(LastWrite(dir / "file"), before);

    fs::permissions(dir / "file", fs::perms::owner_read);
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
    const fs::path file = dir / platform::ToUtf8(platform::NamedStreamFile(name));
    std::string bytes;
    EXPECT_EQ(platform::ReadNamedStream(Wide(dir), name, &bytes), ERROR_FILE_NOT_FOUND);

    const std::string small("h\0i\xff", 4);
    const std::string large(100 << 10, 'L');  // beyond what any attribute takes
    struct Step {
        const std::string* content;
        bool inFile;
    };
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
    EXPECT_EQ(platform::ReadNamedStream(Wide(root.File("link")), name, &bytes), ERROR_DIRECTORY);
    EXPECT_EQ(platform::WriteNamedStream(Wide(root.File("link")), name, small), ERROR_DIRECTORY);
    EXPECT_EQ(platform::ReadNamedStream(Wide(root.File("missing")), name, &bytes),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(platform::WriteNamedStream(Wide(dir), L"a/b", small), ERROR_INVALID_NAME);
}

// getfacl's view of an object, without the line that names it.
std::string Acl(const fs::path& p) {
    const std::string out = p.string() + ".acl";
    EXPECT_EQ(RunProgram("/usr/bin/getfacl", {"-n", "-p", p.string()}, out), 0);
    std::string text = ReadFile(out);
    fs::remove(out);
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

}  // namespace
