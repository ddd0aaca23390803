// How the file operations reach a path: never through a link anywhere on it (one planted or
// swapped in for a directory below a tree's root must not lead a write, read or removal out of
// the tree), and at any length, also far beyond what one system call takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TestSupport.h"
#include "directory.h"
#include "file_ops.h"
#include "file_system.h"
#include "file_time.h"
#include "last_error.h"

namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::Wide;
using test::WriteFile;

// Everything that can be seen of a tree: each entry's type, permissions, time and contents.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    // Keys are paths relative to dir, so two snapshots are equal only if every entry matches. Each
    // entry is compared by type, permission bits and last write time, and regular files also by
    // contents and hard link count.
    std::map<std::string, std::string> seen;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // symlink_status rather than status, so a link inside the tree is recorded as a link and
        // not as whatever it points to.
        const fs::file_status st = fs::symlink_status(e.path());
        std::ostringstream text;
        text << static_cast<int>(st.type()) << ' ' << static_cast<int>(st.permissions()) << ' '
             << fs::last_write_time(e.path()).time_since_epoch().count();
        if (fs::is_regular_file(st))
            text << ' ' << ReadFile(e.path()) << ' ' << fs::hard_link_count(e.path());
        seen[fs::relative(e.path(), dir).string()] = text.str();
    }
    return seen;
}

// Each case reaches the outside tree through the directory symlink tree/link, as source,
// destination or template. Each must return ERROR_ACCESS_DENIED and leave outside's snapshot
// exactly as it was.
TEST(PlatformFileWalk, NothingIsReachedThroughALinkOnThePath) {
    TempRoot root;
    const fs::path outside = root.File("outside");
    const fs::path tree = root.File("tree");
    fs::create_directories(outside / "d");
    fs::create_directories(tree / "sub");
    WriteFile(outside / "f", "root only");
    // Owner read/write only, so f's permission bits differ from src.txt's, and a security or
    // attribute change that leaks through the link shows up in the snapshot.
    fs::permissions(outside / "f", fs::perms::owner_read | fs::perms::owner_write);
    WriteFile(outside / "d" / "g", "root only");
    fs::create_directory(outside / "empty");
    WriteFile(tree / "src.txt", "from the tree");
    // others_read makes src.txt's DACL differ from f's, so the "security" case would change f
    // visibly if it got through.
    fs::permissions(tree / "src.txt", fs::perms::owner_all | fs::perms::others_read);
    // A directory of the tree that a link has taken the place of, as it may at any moment of a run.
    fs::create_directory_symlink(outside, tree / "link");
    const std::wstring src = Wide(tree / "src.txt");
    const std::wstring link = Wide(tree / "link");
    // Taken after all setup, so any later difference can only come from a case.
    const auto before = Snapshot(outside);

    platform::FileSecurity security;
    // This descriptor, read from the tree's own file, is the one the "security" case tries to
    // apply through the link. Asserting success here means a failure there comes from the link,
    // not from an empty descriptor.
    ASSERT_EQ(security.Read(src, platform::DACL_SECURITY_INFORMATION), 0u);
    // A source that reports zero bytes on its first call, so "write new" would leave an empty file
    // if it got through.
    const auto nothing = [](void*, std::size_t, std::size_t* got) {
        *got = 0;
        return DWORD{0};
    };
    // Each call returns a DWORD error code with 0 for success, and what labels the failure through
    // SCOPED_TRACE.
    const struct {
        const char* what;
        std::function<DWORD()> call;
    } cases[] = {
        {"copy into", [&] { return platform::CopyFile(src, link + L"/f", false); }},
        {"copy new into", [&] { return platform::CopyFile(src, link + L"/new", true); }},
        {"copy from", [&] { return platform::CopyFile(link + L"/f", Wide(tree / "c"), false); }},
        {"write new", [&] { return platform::WriteNewFile(link + L"/w", false, nothing, {}); }},
        {"delete file", [&] { return platform::DeleteFile(link + L"/f"); }},
        {"delete tree", [&] { return platform::DeleteTree(link + L"/d"); }},
        {"remove directory", [&] { return platform::RemoveDirectory(link + L"/empty"); }},
        {"create directory", [&] { return platform::CreateDirectory(link + L"/new"); }},
        {"create directory from",
         [&] { return platform::CreateDirectoryFrom(Wide(tree / "sub"), link + L"/new"); }},
        {"template through",
         [&] { return platform::CreateDirectoryFrom(link + L"/d", Wide(tree / "n")); }},
        {"hard link into", [&] { return platform::CreateHardLink(link + L"/h", src); }},
        {"hard link from",
         [&] { return platform::CreateHardLink(Wide(tree / "h"), link + L"/f"); }},
        {"time", [&] { return platform::SetLastWriteTime(link + L"/f", {}); }},
        {"read-only", [&] { return platform::SetFileAttributes(link + L"/f", 1); }},
        {"security",
         [&] { return security.Apply(link + L"/f", platform::DACL_SECURITY_INFORMATION); }},
        {"named list",
         [&] { return platform::WriteNamedStream(link + L"/d", L"history", "list"); }},
        {"move into", [&] { return platform::MoveWithoutReplace(src, link + L"/m"); }},
        {"move from", [&] { return platform::MoveWithoutReplace(link + L"/f", Wide(tree / "m")); }},
        {"attributes",
         [&] {
             WIN32_FILE_ATTRIBUTE_DATA data;
             return platform::GetFileAttributeData(link + L"/f", &data);
         }},
        {"size",
         [&] {
             std::uint64_t size = 0;
             return platform::GetFileSize(link + L"/f", &size);
         }},
        {"exists", [&] { return platform::PathExists(link + L"/f") ? DWORD{0} : GetLastError(); }},
        {"hold",
         [&] {
             platform::FileHold hold;
             return hold.Open(link + L"/f", platform::FILE_SHARE_READ);
         }},
        {"read security",
         [&] {
             platform::FileSecurity other;
             return other.Read(link + L"/f", platform::DACL_SECURITY_INFORMATION);
         }},
        {"read named list",
         [&] {
             std::string bytes;
             return platform::ReadNamedStream(link + L"/d", L"history", &bytes);
         }},
        {"list directory",
         [&] {
             platform::DirectoryReader reader;
             return reader.Open(link + L"/d");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), ERROR_ACCESS_DENIED);
        // Snapshotting after every case ties any change to the case that made it.
        EXPECT_EQ(Snapshot(outside), before);
    }
    std::string bytes;
    // The named list case writes a stream that Snapshot cannot see, so its absence on outside/d is
    // checked here.
    EXPECT_EQ(platform::ReadNamedStream(Wide(outside / "d"), L"history", &bytes),
              ERROR_FILE_NOT_FOUND);
    // The cases that target paths in the tree itself (c, n, h, m) must not have created them.
    // symlink_status also counts a dangling link as existing.
    for (const char* made : {"c", "n", "h", "m"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree / made))) << made;
    // Neither the copies nor "move into" may have moved or altered the source file.
    EXPECT_EQ(ReadFile(tree / "src.txt"), "from the tree");
}

// A chain of directories with 200-byte names below `base`, far longer than PATH_MAX.
std::wstring MakeDeepChain(const fs::path& base, int levels) {
    // Each level adds 201 characters (a slash and 200 letters), and each directory is made by the
    // platform's own CreateDirectory on the full, growing path.
    fs::create_directory(base);
    std::wstring path = Wide(base);
    for (int level = 0; level < levels; ++level) {
        // level % 26 keeps the letter within a to z, so with 30 levels, levels 26 to 29 reuse a to
        // d.
        path += L'/' + std::wstring(200, static_cast<wchar_t>(L'a' + level % 26));
        EXPECT_EQ(platform::CreateDirectory(path), 0u) << level;
    }
    return path;
}

TEST(PlatformFileWalk, PathsLongerThanPathMaxAreReachedByEveryOperation) {
    TempRoot root;
    const std::wstring deep = MakeDeepChain(root.File("deep"), 30);
    // 30 levels times 201 characters is 6030, so the path passes 6000 whatever the base's length.
    ASSERT_GT(deep.size(), 6000u);
    const std::wstring file = deep + L"/f.txt";
    std::string contents = "deep contents";
    // The callback copies at most capacity bytes, then erases what it handed out. After all 13
    // bytes of "deep contents" are gone, further calls report got = 0.
    ASSERT_EQ(platform::WriteNewFile(
                  file, true,
                  [&](void* buffer, std::size_t capacity, std::size_t* got) {
                      *got = std::min(capacity, contents.size());
                      contents.copy(static_cast<char*>(buffer), *got);
                      contents.erase(0, *got);
                      return DWORD{0};
                  },
                  platform::FileTicks::FromUnix(1'600'000'000, 0).ToFileTime()),
              0u);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_EQ(platform::GetFileAttributeData(file, &data), 0u);
    // 13 is the length of "deep contents".
    EXPECT_EQ(data.nFileSizeLow, 13u);
    // The time passed to WriteNewFile must come back unchanged in the file's attributes.
    EXPECT_EQ(platform::FileTicks::From(data.ftLastWriteTime),
              platform::FileTicks::FromUnix(1'600'000'000, 0));

    EXPECT_EQ(platform::CopyFile(file, deep + L"/copy.txt", false), 0u);
    platform::FileHold hold;
    ASSERT_EQ(hold.Open(deep + L"/copy.txt", platform::FILE_SHARE_READ), 0u);
    char buffer[64];
    std::size_t got = 0;
    // One 64-byte read covers the 13-byte file.
    ASSERT_EQ(hold.Read(buffer, sizeof(buffer), &got), 0u);
    EXPECT_EQ(std::string(buffer, got), "deep contents");
    hold.Close();

    // hard.txt is a second name for f.txt and is then renamed to moved.txt, which is why the
    // listing below has moved.txt but no hard.txt.
    EXPECT_EQ(platform::CreateHardLink(deep + L"/hard.txt", file), 0u);
    EXPECT_EQ(platform::MoveWithoutReplace(deep + L"/hard.txt", deep + L"/moved.txt"), 0u);
    EXPECT_EQ(platform::SetLastWriteTime(deep + L"/moved.txt", data.ftCreationTime), 0u);
    // Setting read-only then normal exercises both directions and leaves copy.txt writable again.
    EXPECT_EQ(platform::SetFileAttributes(deep + L"/copy.txt", FILE_ATTRIBUTE_READONLY), 0u);
    EXPECT_EQ(platform::SetFileAttributes(deep + L"/copy.txt", FILE_ATTRIBUTE_NORMAL), 0u);
    platform::FileSecurity security;
    EXPECT_EQ(security.Read(file, platform::DACL_SECURITY_INFORMATION), 0u);
    EXPECT_EQ(security.Apply(deep + L"/copy.txt", platform::DACL_SECURITY_INFORMATION), 0u);
    // The deep directory itself serves as the template for the new one.
    EXPECT_EQ(platform::CreateDirectoryFrom(deep, deep + L"/made"), 0u);
    EXPECT_EQ(platform::WriteNamedStream(deep + L"/made", L"history", "list"), 0u);
    std::string list;
    EXPECT_EQ(platform::ReadNamedStream(deep + L"/made", L"history", &list), 0u);
    EXPECT_EQ(list, "list");
    EXPECT_TRUE(platform::PathExists(deep + L"/made"));

    platform::DirectoryReader reader;
    ASSERT_EQ(reader.Open(deep), 0u);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    // Next returns 0 while entries remain. Names are sorted because the listing order is not
    // fixed, and the expected list shows that neither "." nor ".." is returned.
    while (reader.Next(&entry) == 0)
        names.emplace_back(entry.cFileName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"copy.txt", L"f.txt", L"made", L"moved.txt"}));

    EXPECT_EQ(platform::CreateDirectory(deep + L"/empty"), 0u);
    EXPECT_EQ(platform::RemoveDirectory(deep + L"/empty"), 0u);
    EXPECT_EQ(platform::DeleteFile(deep + L"/moved.txt"), 0u);
    // Removing the chain's base must remove all 30 levels and the files left in the deepest one.
    EXPECT_EQ(platform::DeleteTree(Wide(root.File("deep"))), 0u);
    EXPECT_FALSE(fs::exists(root.File("deep")));
}

}  // namespace

namespace {

// A configured root (or a folder still to be made below one) may pass through links the system
// has, such as /var/run: they are resolved once, as far as the path exists.
TEST(PlatformFileWalk, AConfiguredPathIsResolvedAsFarAsItExists) {
    TempRoot root;
    // canonical gives a root that passes through no link of its own, so expected paths can be
    // compared as plain text.
    const fs::path real = fs::canonical(root.File(""));
    fs::create_directories(real / "data" / "sub");
    fs::create_directory_symlink(real / "data", real / "link");
    struct Case {
        std::string given;
        fs::path expected;
    };
    // The cases cover a path that exists through the link, a missing tail kept after the resolved
    // part, a trailing slash dropped, and a path missing below the root kept unchanged.
    const std::vector<Case> cases = {
        {(real / "link" / "sub").string(), real / "data" / "sub"},
        {(real / "link" / "new" / "deeper").string(), real / "data" / "new" / "deeper"},
        {(real / "link").string() + "/", real / "data"},
        {(real / "missing" / "x").string(), real / "missing" / "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ResolveLinks(test::Wide(c.given)), test::Wide(c.expected)) << c.given;
    }
    // A file in the way cannot be resolved past: the text is kept as given.
    test::WriteFile(real / "file", "x");
    // real/file is a regular file, so nothing past it can be resolved and the given text comes
    // back as it was.
    EXPECT_EQ(platform::ResolveLinks(test::Wide(real / "file" / "x")),
              test::Wide(real / "file" / "x"));
}

}  // namespace
