// CNTFSFileAttributes and CNTFSFileSecurity on real files: what a record knows without asking,
// when it reads the file system, holding and time setting, and copying a directory's DACL.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CNTFSFileAttributes.h"
#include "CNTFSFileSecurity.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "file_time.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

using test::Wide;

using test::WriteFile;

constexpr std::int64_t kSeconds = 1577934245;  // 2020-01-02 03:04:05 UTC

// Unix seconds are turned into the file clock through the system clock, so a file's time can be
// set to an exact second.
void SetTime(const fs::path& p, std::int64_t seconds) {
    fs::last_write_time(p, std::chrono::file_clock::from_sys(
                               std::chrono::sys_seconds{std::chrono::seconds{seconds}}));
}

// The inverse of SetTime: the file's time read back as whole Unix seconds.
std::int64_t DiskSeconds(const fs::path& p) {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(fs::last_write_time(p)).time_since_epoch())
        .count();
}

// FILETIME ticks are taken relative to the Unix epoch and divided into whole seconds.
std::int64_t Seconds(const FILETIME& t) {
    return (platform::FileTicks::From(t).value - platform::FileTicks::kUnixEpoch) /
           platform::FileTicks::kPerSecond;
}

// Builds the FILETIME for whole Unix seconds with no sub-second part, the inverse of Seconds.
FILETIME FileTimeOf(std::int64_t seconds) {
    return platform::FileTicks::FromUnix(seconds, 0).ToFileTime();
}

// What a listing gives for `name`: attribute word and last-write time only.
WIN32_FIND_DATAW Listed(const wchar_t* name, DWORD attributes, std::int64_t lastWrite) {
    // Every other field stays zero; copying at most MAX_PATH - 1 characters keeps the zeroed
    // terminator of cFileName.
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = attributes;
    data.ftLastWriteTime = FileTimeOf(lastWrite);
    std::wstring(name).copy(data.cFileName, MAX_PATH - 1);
    return data;
}

// The default record is the end record: it counts as a directory, does not exist, has attribute 0,
// is typed "Folder", and locking it succeeds with nothing to hold.
TEST(CNTFSFileAttributes, EndRecordIsADirectoryThatHoldsNothing) {
    CNTFSFileAttributes end;
    EXPECT_TRUE(end.GetEOF());
    EXPECT_EQ(end.IsDirectory(), 1u);
    EXPECT_EQ(end.IsExists(0), 0);
    EXPECT_EQ(end.GetAttribute(), 0u);
    EXPECT_EQ(end.Lock(0), 0);
    EXPECT_STREQ(end.GetType(), L"Folder");
}

TEST(CNTFSFileAttributes, ListedRecordReadsTheRestOnlyWhenAsked) {
    TempRoot root;
    const fs::path file = fs::path(root.Path()) / "f";
    WriteFile(file, "12345");
    SetTime(file, kSeconds);
    // The listed time is 100 seconds before the file's real time, so each later check shows
    // whether the answer came from the listing or from the disk.
    const WIN32_FIND_DATAW data = Listed(L"f", FILE_ATTRIBUTE_NORMAL, kSeconds - 100);

    CNTFSFileAttributes record(Wide(root.Path()).c_str(), L"", &data);
    EXPECT_EQ(record.GetFileSize(0), 0u);  // the listing carries no size
    // Existence is answered from the listing, with no file-system call.
    EXPECT_EQ(record.IsExists(0), 1);
    FILETIME time{};
    record.GetLastWrite(&time);
    EXPECT_EQ(Seconds(time), kSeconds - 100);  // the listing's, no read

    // Assignment keeps the data; a copy reads it again from the file.
    CNTFSFileAttributes assigned;
    assigned = record;
    assigned.GetLastWrite(&time);
    EXPECT_EQ(Seconds(time), kSeconds - 100);
    CNTFSFileAttributes copied(record);
    copied.GetLastWrite(&time);
    EXPECT_EQ(Seconds(time), kSeconds);

    // The creation time is never listed: asking for it reads everything once.
    record.GetCreation(&time);
    EXPECT_GT(platform::FileTicks::From(time).value, 0);
    EXPECT_EQ(record.GetFileSize(0), 5u);
    record.GetLastWrite(&time);
    EXPECT_EQ(Seconds(time), kSeconds);

    // Ten bytes are written after the record has read the file: argument 0 keeps the 5 bytes read
    // earlier, while argument 1 reads the size again.
    WriteFile(file, "1234567890");
    EXPECT_EQ(record.GetFileSize(0), 5u);
    EXPECT_EQ(record.GetFileSize(1), 10u);
}

// The relative path is split at its last '/': the directory part keeps the trailing slash, and a
// path with no slash has an empty directory part.
TEST(CNTFSFileAttributes, RelativePathIsSplitIntoDirectoryAndName) {
    TempRoot root;
    fs::create_directory(fs::path(root.Path()) / "sub");
    WriteFile(fs::path(root.Path()) / "sub" / "a.txt", "");
    struct Case {
        const wchar_t* relPath;
        const wchar_t* relDir;
        const wchar_t* name;
        int exists;
    };
    for (const Case& c : {Case{L"sub/a.txt", L"sub/", L"a.txt", 1}, Case{L"sub", L"", L"sub", 1},
                          Case{L"sub/missing", L"sub/", L"missing", 0}}) {
        SCOPED_TRACE(platform::ToUtf8(c.relPath));
        CNTFSFileAttributes record(Wide(root.Path()).c_str(), c.relPath);
        EXPECT_STREQ(record.GetRelPath(), c.relPath);
        EXPECT_STREQ(record.GetRelDirPath(), c.relDir);
        EXPECT_STREQ(record.GetFileName(), c.name);
        EXPECT_EQ(record.IsExists(0), c.exists);
    }
}

// IsExists(1) asks the disk each time, while IsExists(0) gives what was last read, so after the
// file is removed the two answers differ.
TEST(CNTFSFileAttributes, ExistenceFromTheDiskOrFromTheData) {
    TempRoot root;
    const fs::path file = fs::path(root.Path()) / "vanishing";
    WriteFile(file, "x");
    CNTFSFileAttributes record(Wide(root.Path()).c_str(), L"", L"vanishing");
    EXPECT_EQ(record.IsExists(1), 1);
    fs::remove(file);
    EXPECT_EQ(record.IsExists(1), 0);
    EXPECT_EQ(record.IsExists(0), 1);  // still what was read

    // A file that never existed answers 0 for existence, directory and hidden.
    CNTFSFileAttributes missing(Wide(root.Path()).c_str(), L"", L"never");
    EXPECT_EQ(missing.IsExists(0), 0);
    EXPECT_EQ(missing.IsDirectory(), 0u);
    EXPECT_EQ(missing.IsHiddenFile(), 0);
}

TEST(CNTFSFileAttributes, LockHoldsFilesOnly) {
    TempRoot root;
    const fs::path base = root.Path();
    fs::create_directory(base / "dir");
    WriteFile(base / "file", "x");
    // The link points to "file" and is expected to lock like a plain file.
    fs::create_symlink("file", base / "link");
    // A FIFO is never opened (that would wait for a writer): nothing to hold.
    platform::ChildProcess mkfifo;
    ASSERT_EQ(mkfifo.Start("/usr/bin/mkfifo", {(base / "fifo").string()}), 0u);
    ASSERT_EQ(mkfifo.Wait(), 0);
    struct Case {
        const wchar_t* name;
        int result;
    };
    // Every existing kind locks with 0, even where nothing can be held; only the missing name
    // gives -1.
    for (const Case& c : {Case{L"dir", 0}, Case{L"file", 0}, Case{L"link", 0}, Case{L"fifo", 0},
                          Case{L"gone", -1}}) {
        SCOPED_TRACE(platform::ToUtf8(c.name));
        CNTFSFileAttributes record(Wide(base).c_str(), L"", c.name);
        EXPECT_EQ(record.Lock(platform::FILE_SHARE_READ), c.result);
        EXPECT_EQ(record.Lock(platform::FILE_SHARE_READ), c.result);  // again: let go first
        // UnLock returns 0 whether or not anything was held.
        EXPECT_EQ(record.UnLock(), 0);
    }
}

TEST(CNTFSFileAttributes, SetLastWriteChecksWhatTheFileKept) {
    TempRoot root;
    const fs::path base = root.Path();
    WriteFile(base / "plain", "x");
    SetTime(base / "plain", kSeconds);
    WriteFile(base / "readonly", "x");
    SetTime(base / "readonly", kSeconds);
    // Owner read only, so the file cannot be opened for writing and its time cannot change.
    fs::permissions(base / "readonly", fs::perms::owner_read);

    const WIN32_FIND_DATAW data = Listed(L"plain", FILE_ATTRIBUTE_NORMAL, kSeconds);
    CNTFSFileAttributes plain(Wide(base).c_str(), L"", &data);
    ASSERT_EQ(plain.Lock(platform::FILE_SHARE_READ), 0);
    FILETIME wanted = FileTimeOf(kSeconds + 3600);
    // A positive result means the time was set, and DiskSeconds confirms the new hour on the disk.
    EXPECT_GT(plain.SetLastWrite(&wanted), 0);
    EXPECT_EQ(DiskSeconds(base / "plain"), kSeconds + 3600);
    FILETIME stored{};
    plain.GetLastWrite(&stored);
    EXPECT_EQ(Seconds(stored), kSeconds);  // the record keeps what it had

    CNTFSFileAttributes readOnly(Wide(base).c_str(), L"", L"readonly");
    // Failure is -1, and the file's time on the disk is left untouched.
    EXPECT_EQ(readOnly.SetLastWrite(&wanted), -1);
    EXPECT_EQ(DiskSeconds(base / "readonly"), kSeconds);

    CNTFSFileAttributes gone(Wide(base).c_str(), L"", L"gone");
    EXPECT_EQ(gone.SetLastWrite(&wanted), -1);
}

TEST(CNTFSFileAttributes, ChildEntryIsNamedBelowTheRecord) {
    // A record built from root, relative directory and name, with nothing on the disk.
    CNTFSFileAttributes record(L"/data", L"a/", L"b");
    CFileAttributes child = record.GetChildEntry(L"x");
    // The child's long path joins root, relative directory, name and child name.
    EXPECT_STREQ(child.GetLongPath(), L"/data/a/b/x");
    // The child's relative path holds only the child's name, and its attribute is 0 because
    // nothing was read.
    EXPECT_STREQ(child.GetRelPath(), L"x");
    EXPECT_EQ(child.GetAttribute(), 0u);
}

std::string Acl(const fs::path& p, const std::string& outputFile) {
    platform::ChildProcess getfacl;
    // getfacl runs with -c to leave out the comment header and -n to print numeric ids, so two
    // outputs compare only by their entries.
    EXPECT_EQ(getfacl.Start("/usr/bin/getfacl", {"-c", "-n", p.string()}, outputFile), 0u);
    EXPECT_EQ(getfacl.Wait(), 0);
    std::ifstream in(outputFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ASSERT inside a void helper returns only from the helper, but it still marks the calling test as
// failed.
void SetFacl(const std::vector<std::string>& args) {
    platform::ChildProcess setfacl;
    ASSERT_EQ(setfacl.Start("/usr/bin/setfacl", args), 0u);
    ASSERT_EQ(setfacl.Wait(), 0);
}

TEST(CNTFSFileSecurity, NewDirectoryGetsExactlyTheSourcesDacl) {
    TempRoot root;
    const fs::path base = root.Path();
    const fs::path source = base / "source";
    const fs::path target = base / "target";
    fs::create_directory(source);
    fs::create_directory(target);
    fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The source gets a named-user entry and a default ACL, while the target gets an unrelated
    // entry that must not survive the copy.
    SetFacl({"-m", "u:12345:rwx", source.string()});
    SetFacl({"-d", "-m", "u:12345:rx", source.string()});
    SetFacl({"-m", "u:23456:r", target.string()});
    const std::string wanted = Acl(source, root.File("acl.txt"));
    // Checks that setfacl really added the entry before the copy is tested.
    ASSERT_NE(wanted.find("user:12345:rwx"), std::string::npos);

    CNTFSFileSecurity security;
    ASSERT_EQ(security.GetInfo(Wide(source).c_str(), platform::DACL_SECURITY_INFORMATION), 0u);
    // The full getfacl text, default entries included, must match, so the target's old entry must
    // be gone and nothing may be merged in.
    EXPECT_EQ(security.SetInfo(Wide(target).c_str(), 0), 0u);
    EXPECT_EQ(Acl(target, root.File("acl.txt")), wanted);
}

TEST(CNTFSFileSecurity, NothingIsAppliedAfterAFailedRead) {
    TempRoot root;
    const fs::path target = fs::path(root.Path()) / "target";
    fs::create_directory(target);
    fs::permissions(target, fs::perms::owner_all);
    const std::string before = Acl(target, root.File("acl.txt"));

    CNTFSFileSecurity security;
    EXPECT_NE(security.GetInfo(Wide(fs::path(root.Path()) / "missing").c_str(),
                               platform::DACL_SECURITY_INFORMATION),
              0u);
    // A SetInfo after a failed GetInfo returns ERROR_INVALID_PARAMETER and leaves the target's ACL
    // exactly as it was.
    EXPECT_EQ(security.SetInfo(Wide(target).c_str(), 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Acl(target, root.File("acl.txt")), before);
}

}  // namespace
