// CDirectoryList on real directories: what each kind of entry looks like, and how the end of a
// listing is told from a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CDirectoryList.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "account.h"
#include "file_time.h"
#include "last_error.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

using test::Wide;

using test::WriteFile;

// A FIFO: the listing would hang for good if it ever opened one.
void MakeFifo(const fs::path& p) {
    // ASSERT_* inside this void helper returns only from the helper, so the calling test carries
    // on even if mkfifo fails.
    platform::ChildProcess mkfifo;
    ASSERT_EQ(mkfifo.Start("/usr/bin/mkfifo", {p.string()}), 0u);
    ASSERT_EQ(mkfifo.Wait(), 0);
}

// Used to skip the permission tests, since user id 0 reads directories whatever their mode bits
// say.
bool RunsAsRoot() {
    return platform::CurrentUserId() == 0;
}

// Gives a directory back its permissions at the end, so the temporary tree can be removed.
class PermissionsBack {
  public:
    explicit PermissionsBack(fs::path p) : m_path(std::move(p)) {}
    PermissionsBack(const PermissionsBack&) = delete;
    PermissionsBack& operator=(const PermissionsBack&) = delete;
    // owner_all gives the owner read, write and search again, which is enough for the temporary
    // tree's removal to delete what is inside.
    ~PermissionsBack() { fs::permissions(m_path, fs::perms::owner_all); }

  private:
    fs::path m_path;
};

struct Listing {
    std::map<std::wstring, WIN32_FIND_DATAW> entries;
    DWORD lastError = 0xDEAD;
};

// Entries are keyed by name, so a name listed twice would keep only its last copy. The size checks
// in the tests catch that. Every entry GetNext returns must leave the last error at 0, and the
// error left after the final nullptr tells the end of the listing (0) from a failure.
Listing ReadAll(const std::wstring& directory) {
    Listing listing;
    CDirectoryList list;
    EXPECT_EQ(list.Open(directory.c_str()), 0);
    while (WIN32_FIND_DATAW* e = list.GetNext()) {
        EXPECT_EQ(GetLastError(), 0u);
        listing.entries[e->cFileName] = *e;
    }
    listing.lastError = GetLastError();
    return listing;
}

// Setting ERROR_ACCESS_DENIED first proves that GetNext itself writes 0 at the end instead of
// leaving an older value. The second call shows the end stays put.
TEST(CDirectoryList, EmptyDirectoryEndsWithLastErrorZero) {
    TempRoot root;
    fs::create_directory(root.File("empty"));
    CDirectoryList list;
    ASSERT_EQ(list.Open(Wide(root.File("empty")).c_str()), 0);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(GetLastError(), 0u);
}

// Each kind of entry gets one attribute word: a regular file is NORMAL, a dot-name HIDDEN and a
// missing write bit READONLY. Any symlink is REPARSE_POINT whether its target exists or not, and a
// FIFO is SYSTEM. The link to a directory is not reported as DIRECTORY, which shows the listing
// does not follow it.
TEST(CDirectoryList, TellsEveryKindOfEntryWithoutFollowingOrOpeningIt) {
    TempRoot root;
    const fs::path dir = root.File("tree");
    fs::create_directory(dir);
    WriteFile(dir / "plain.txt", "12345");
    fs::create_directory(dir / "sub");
    WriteFile(dir / "sub" / "inner", "x");
    WriteFile(dir / ".hidden", "");
    WriteFile(dir / "ro.txt", "");
    fs::permissions(dir / "ro.txt", fs::perms::owner_read);
    fs::create_directory(dir / "ro-dir");
    // Read and search are kept but write is taken away, so the directory should come back as
    // DIRECTORY | READONLY.
    fs::permissions(dir / "ro-dir", fs::perms::owner_read | fs::perms::owner_exec);
    // Only the directory needs its permissions restored. Deleting ro.txt needs write permission on
    // its parent, not on the file itself.
    PermissionsBack roDirBack(dir / "ro-dir");
    fs::create_directory_symlink("sub", dir / "link-to-dir");
    fs::create_symlink("nowhere", dir / "dangling");
    MakeFifo(dir / "fifo");
    // 2020-01-02 03:04:05.5 UTC
    const auto written =
        std::chrono::sys_seconds{std::chrono::seconds{1577934245}} + std::chrono::milliseconds{500};
    // The half-second part checks that ftLastWriteTime keeps sub-second precision, as compared at
    // the end of the test.
    fs::last_write_time(dir / "plain.txt", std::chrono::file_clock::from_sys(written));

    Listing listing = ReadAll(Wide(dir));
    EXPECT_EQ(listing.lastError, 0u);

    struct Expected {
        DWORD attributes;
        DWORD size;
    };
    const std::map<std::wstring, Expected> expected = {
        {L"plain.txt", {FILE_ATTRIBUTE_NORMAL, 5}},
        {L"sub", {FILE_ATTRIBUTE_DIRECTORY, 0}},
        {L".hidden", {FILE_ATTRIBUTE_HIDDEN, 0}},
        {L"ro.txt", {FILE_ATTRIBUTE_READONLY, 0}},
        {L"ro-dir", {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, 0}},
        {L"link-to-dir", {FILE_ATTRIBUTE_REPARSE_POINT, 0}},
        {L"dangling", {FILE_ATTRIBUTE_REPARSE_POINT, 0}},
        {L"fifo", {FILE_ATTRIBUTE_SYSTEM, 0}},
    };
    // Equal sizes plus a successful find for each expected name mean the listing holds exactly
    // these eight names. That rules out "." and "..", and sub/inner does not appear because the
    // listing is not recursive.
    ASSERT_EQ(listing.entries.size(), expected.size());
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(platform::ToUtf8(name));
        auto it = listing.entries.find(name);
        ASSERT_NE(it, listing.entries.end());
        const WIN32_FIND_DATAW& e = it->second;
        EXPECT_EQ(e.dwFileAttributes, want.attributes);
        EXPECT_EQ(e.nFileSizeLow, want.size);
        EXPECT_EQ(e.nFileSizeHigh, 0u);
        // These are only checked to be positive, since creation and access times are whatever the
        // file system set.
        EXPECT_GT(platform::FileTicks::From(e.ftCreationTime).value, 0);
        EXPECT_GT(platform::FileTicks::From(e.ftLastAccessTime).value, 0);
    }
    EXPECT_EQ(platform::FileTicks::From(listing.entries[L"plain.txt"].ftLastWriteTime),
              platform::FileTicks::FromUnix(1577934245, 500'000'000));
}

// Open succeeds for every one of these paths, and the failure only shows on the first GetNext. A
// missing component, or a file used as a directory on the way, gives ERROR_PATH_NOT_FOUND. A last
// component that is not a directory, including a symlink to one, gives ERROR_DIRECTORY.
TEST(CDirectoryList, FailsWithTheCauseWhenTheDirectoryCannotBeRead) {
    TempRoot root;
    const fs::path base = root.File("");
    fs::create_directory(base / "dir");
    WriteFile(base / "dir" / "f", "");
    WriteFile(base / "file", "");
    fs::create_directory_symlink("dir", base / "link");
    MakeFifo(base / "fifo");

    struct Case {
        std::string path;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"missing", ERROR_PATH_NOT_FOUND},
        {"missing/below", ERROR_PATH_NOT_FOUND},
        {"file/below", ERROR_PATH_NOT_FOUND},
        {"file", ERROR_DIRECTORY},
        {"fifo", ERROR_DIRECTORY},
        // A link is never the way into a directory, with or without a separator after it.
        {"link", ERROR_DIRECTORY},
        {"link/", ERROR_DIRECTORY},
        {"link//", ERROR_DIRECTORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CDirectoryList list;
        ASSERT_EQ(list.Open(Wide(base / c.path).c_str()), 0);
        // Cleared so that the check that follows sees only the error GetNext set.
        SetLastError(0);
        EXPECT_EQ(list.GetNext(), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        // The failure stays until the list is opened again.
        EXPECT_EQ(list.GetNext(), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The directory itself, with a trailing separator, reads fine.
    Listing listing = ReadAll(Wide(base / "dir/"));
    EXPECT_EQ(listing.lastError, 0u);
    // Only "f" is listed, again with no "." or ".." entries.
    EXPECT_EQ(listing.entries.size(), 1u);
}

TEST(CDirectoryList, DirectoryWithoutPermissionsIsAccessDenied) {
    if (RunsAsRoot())
        GTEST_SKIP() << "root reads every directory";
    TempRoot root;
    struct Case {
        const char* name;
        fs::perms perms;
    };
    // Without read permission nothing can be listed; without search permission the entries
    // cannot be examined, and an entry without its times would be compared wrongly.
    for (const Case& c :
         {Case{"closed", fs::perms::none}, Case{"no-search", fs::perms::owner_read}}) {
        SCOPED_TRACE(c.name);
        const fs::path dir = root.File(c.name);
        fs::create_directory(dir);
        WriteFile(dir / "f", "");
        fs::permissions(dir, c.perms);
        PermissionsBack back(dir);
        Listing listing = ReadAll(Wide(dir));
        EXPECT_TRUE(listing.entries.empty());
        // No entry is delivered before the failure. Even "f", whose name is readable in the
        // no-search case, is held back, and the listing ends with ERROR_ACCESS_DENIED.
        EXPECT_EQ(listing.lastError, ERROR_ACCESS_DENIED);
    }
}

// Any byte string is a name: bytes that are not UTF-8 come escaped; no entry is passed over.
TEST(CDirectoryList, ListsNamesThatAreNotUtf8) {
    TempRoot root;
    const fs::path dir = root.File("names");
    fs::create_directory(dir);
    WriteFile(dir / "bad\xff\xfe", "");
    WriteFile(dir / "\xe3\x81\x82.txt", "");  // あ.txt
    Listing listing = ReadAll(Wide(dir));
    EXPECT_EQ(listing.lastError, 0u);
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries.count(L"\u3042.txt"), 1u);
    // Each byte that is not valid UTF-8 arrives as the single code unit 0xDC00 plus the byte, so
    // 0xFF becomes 0xDCFF. The valid UTF-8 name beside it decodes normally.
    EXPECT_EQ(listing.entries.count(L"bad\xDCFF\xDCFE"), 1u);
}

// A failure does not spoil the object, because the next Open starts a fresh search. After Close,
// GetNext returns nullptr with some nonzero error.
TEST(CDirectoryList, CanBeOpenedAgainAfterAFailure) {
    TempRoot root;
    fs::create_directory(root.File("d"));
    WriteFile(root.File("d/one"), "");
    CDirectoryList list;
    ASSERT_EQ(list.Open(Wide(root.File("missing")).c_str()), 0);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    ASSERT_EQ(list.Open(Wide(root.File("d")).c_str()), 0);
    WIN32_FIND_DATAW* e = list.GetNext();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->cFileName, L"one");
    EXPECT_EQ(list.Close(), 0);
    // Closed: no search any more.
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_NE(GetLastError(), 0u);

    const std::wstring tooLong(70000, L'p');
    // Unlike a missing path, an over-long name is refused by Open itself with the error as its
    // result, and the GetNext after it repeats that same error.
    EXPECT_EQ(list.Open(tooLong.c_str()), static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
