/*
 * Wraps file operations of the platform layer in a retry loop and builds directory-tree helpers on
 * top of them. Each wrapped call runs up to ten times. It repeats only on access denied, after an
 * optional repair that rewrites the attributes, or on a lost network name, after a one-second
 * pause. It returns 1 or 0, with the last error set on failure. CreateDirectoryReEnt walks a path
 * from its root and creates each missing level, and DeleteDirectoryReEnt empties a tree
 * depth-first before removing it.
 */
#include "CW2000.h"

#include <chrono>
#include <thread>

#include "CDirectoryList.h"
#include "DebugTrace.h"
#include "PathSplit.h"
#include "file_ops.h"
#include "file_system.h"
#include "last_error.h"

namespace {

constexpr int kAttempts = 10;
constexpr auto kNetNameWait = std::chrono::milliseconds(1000);
// A name that never exists: checking for it below a directory chain proves the chain ends in a
// directory.
constexpr wchar_t kDummyName[] = L"@@@TEST@@@";

}  // namespace

int CW2000::Retry(const wchar_t* what, const std::function<DWORD()>& attempt,
                  const std::function<void()>& repair) {
    DWORD error = ERROR_SUCCESS;
    // Each failed attempt is logged, and the loop stops early on an error that IsRetry rejects.
    // The tenth failure is never passed to IsRetry, so its pause is never taken.
    for (int n = 1; n <= kAttempts; ++n) {
        error = attempt();
        if (error == ERROR_SUCCESS)
            return 1;
        CPutDebugMessage(__FILE__, __LINE__)(L"attempt %d failed [%s] ErrorCode = [%lu]", "INFO", n,
                                             what, error);
        if (n == kAttempts || !IsRetry(error))
            break;
        // Only access denied gets the repair; a lost network name has already waited inside
        // IsRetry.
        if (repair && error == ERROR_ACCESS_DENIED)
            repair();
        std::this_thread::yield();
    }
    // The last error is set to the final attempt's error, so callers can read why every attempt
    // failed.
    SetLastError(error);
    return 0;
}

int CW2000::IsRetry(DWORD error) {
    if (error == ERROR_ACCESS_DENIED)
        return 1;
    if (error == ERROR_NETNAME_DELETED) {
        // The wait happens inside the check, so a caller of IsRetry blocks for a second before it
        // retries.
        std::this_thread::sleep_for(kNetNameWait);
        return 1;
    }
    return 0;
}

int CW2000::SetReadableFile(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (DWORD r = platform::GetFileAttributeData(path, &data); r != ERROR_SUCCESS)
        return static_cast<int>(r);
    // A word that is exactly the read-only attribute becomes the normal attribute; any other word
    // is reduced to the bits of the mask.
    DWORD attributes = data.dwFileAttributes == FILE_ATTRIBUTE_READONLY
                           ? FILE_ATTRIBUTE_NORMAL
                           : data.dwFileAttributes & 0x7F70;
    return static_cast<int>(platform::SetFileAttributes(path, attributes));
}

int CW2000::CopyFileW(const wchar_t* existing, const wchar_t* target, BOOL failIfExists) {
    // The repair acts on the target, the file that a denied copy would overwrite.
    return Retry(
        target, [&] { return platform::CopyFile(existing, target, failIfExists != 0); },
        [&] { SetReadableFile(target); });
}

int CW2000::DeleteFileW(const wchar_t* path) {
    return Retry(
        path, [&] { return platform::DeleteFile(path); }, [&] { SetReadableFile(path); });
}

int CW2000::RemoveDirectoryW(const wchar_t* path) {
    return Retry(
        path, [&] { return platform::RemoveDirectory(path); }, [&] { SetReadableFile(path); });
}

// The descriptor carries no DACL contents on this platform: new directories take the default
// permissions.
int CW2000::CreateDirectoryW(const wchar_t* path, SECURITY_ATTRIBUTES* /*attributes*/) {
    return Retry(path, [&] { return platform::CreateDirectory(path); });
}

int CW2000::CreateDirectoryExW(const wchar_t* templateDirectory, const wchar_t* path,
                               SECURITY_ATTRIBUTES* /*attributes*/) {
    return Retry(path, [&] { return platform::CreateDirectoryFrom(templateDirectory, path); });
}

long CW2000::TrushFile(const wchar_t* path) {
    return Retry(path, [&] { return platform::DeleteTree(path); });
}

int CW2000::CreateLink(const wchar_t* newName, const wchar_t* existing) {
    return Retry(newName, [&] { return platform::CreateHardLink(newName, existing); });
}

int CW2000::CreateDirectoryReEnt(const wchar_t* path) {
    std::wstring probe(path);
    AddBackslash(probe);
    probe += kDummyName;
    SPathPieces pieces;
    if (!SplitPath(probe, &pieces)) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring sofar = pieces.root;
    // Because the probe ends in the dummy name, the last real component counts as a directory
    // piece, so for "/a/b" both "/a" and "/a/b" are checked and, where missing, created in that
    // order.
    for (const std::wstring& component : pieces.directories) {
        // A root that already ends in the separator gets no second one, and an empty root leaves
        // the first component without a leading separator.
        if (!sofar.empty())
            AddBackslash(sofar);
        sofar += component;
        int exists = FileExists(sofar.c_str());
        // A level that cannot be examined would hide every level below it.
        if (exists < 0)
            return 0;
        if (exists == 0 && !CreateDirectoryW(sofar.c_str(), nullptr)) {
            // Made meanwhile by someone else: as good as made here.
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                return 0;
        }
    }
    // The last level may be a file of that name: then nothing below it can be reached.
    if (FileExists(probe.c_str()) < 0)
        return 0;
    SetLastError(ERROR_SUCCESS);
    return 1;
}

int CW2000::DeleteDirectoryReEnt(const wchar_t* path) {
    std::wstring directory(path);
    // On Windows a read-only folder still gives up its entries; here it needs its write bit.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (platform::GetFileAttributeData(directory, &data) == ERROR_SUCCESS &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        SetReadableFile(path);
    CDirectoryList list;
    list.Open(path);
    WIN32_FIND_DATAW* entry = list.GetNext();
    // A directory that is already gone counts as deleted.
    if (entry == nullptr &&
        (GetLastError() == ERROR_PATH_NOT_FOUND || GetLastError() == ERROR_FILE_NOT_FOUND)) {
        SetLastError(ERROR_SUCCESS);
        return 1;
    }
    AddBackslash(directory);
    // The first failure stops the walk and leaves the rest, this directory included, in place.
    for (; entry != nullptr; entry = list.GetNext()) {
        std::wstring child = directory + entry->cFileName;
        // A link to a directory has no directory bit: it goes as a file.
        int removed = (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                          ? DeleteDirectoryReEnt(child.c_str())
                          : DeleteFileW(child.c_str());
        if (!removed)
            return 0;
    }
    // Once the listing returns null, any nonzero last error makes the call fail, and the directory
    // is kept.
    if (GetLastError() != ERROR_SUCCESS)
        return 0;
    CPutDebugLog(__FILE__, __LINE__)(L"[%s]\n", path);
    return RemoveDirectoryW(path);
}

long CW2000::RemoveFileEntry(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (platform::GetFileAttributeData(path, &data) == ERROR_SUCCESS)
        return -1;
    return RemoveDirectoryW(path) ? 0 : -1;
}

int CW2000::FileExists(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    DWORD r = platform::GetFileAttributeData(path, &data);
    if (r == ERROR_SUCCESS)
        return 1;
    // Any error other than not found gives -1, so callers treat the level as unexaminable rather
    // than absent.
    return r == ERROR_FILE_NOT_FOUND ? 0 : -1;
}

void CW2000::AddBackslash(std::wstring& text) {
    if (text.empty() || text.back() != platform::kPathSeparator)
        text.push_back(platform::kPathSeparator);
}

void CW2000::DelBackslash(std::wstring& text) {
    // At most one separator is removed, so a lone separator becomes empty.
    if (!text.empty() && text.back() == platform::kPathSeparator)
        text.pop_back();
}
