/*
 * Holds the attribute data of one named file and fills it from the file system only when needed.
 * Constructors either read it at once through Fetch or copy what a directory listing supplied.
 * Later queries call Fetch or FetchWhenUnknown while the time or attribute they need is still
 * zero, so all-zero data stands for "not known or read failed". m_hold keeps the file open from
 * Lock until UnLock; SetNameBuff, assignment, SetLastWrite and Refresh close it first.
 */
#include "CNTFSFileAttributes.h"

#include <string>

#include "CW2000.h"
#include "file_system.h"

namespace {

bool IsZero(const FILETIME& time) {
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

bool operator==(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

}  // namespace

CNTFSFileAttributes::CNTFSFileAttributes(const wchar_t* root, const wchar_t* relDir,
                                         const wchar_t* name) {
    CFileNameInfo::SetNameBuff(root, relDir, name);
    Fetch();
}

CNTFSFileAttributes::CNTFSFileAttributes(const wchar_t* root, const wchar_t* relPath) {
    std::wstring path = relPath != nullptr ? relPath : L"";
    // With "docs", the separator and "a.txt", relDir keeps the trailing separator and the name is
    // "a.txt"; with no separator relDir is empty and the whole string is the name; a null relPath
    // gives both empty.
    std::size_t cut = path.rfind(platform::kPathSeparator);
    std::size_t nameAt = cut == std::wstring::npos ? 0 : cut + 1;
    std::wstring relDir = path.substr(0, nameAt);
    CFileNameInfo::SetNameBuff(root, relDir.c_str(), path.c_str() + nameAt);
    Fetch();
}

CNTFSFileAttributes::CNTFSFileAttributes(const wchar_t* root, const wchar_t* relDir,
                                         const WIN32_FIND_DATAW* findData) {
    CFileNameInfo::SetNameBuff(root, relDir, findData->cFileName);
    // Only these six fields are taken from the listing and nothing is read, so the listing's
    // values stand until Refresh or a renaming.
    m_data.dwFileAttributes = findData->dwFileAttributes;
    m_data.ftCreationTime = findData->ftCreationTime;
    m_data.ftLastAccessTime = findData->ftLastAccessTime;
    m_data.ftLastWriteTime = findData->ftLastWriteTime;
    m_data.nFileSizeHigh = findData->nFileSizeHigh;
    m_data.nFileSizeLow = findData->nFileSizeLow;
}

// Only the base part is copied; the new record's m_hold is default-constructed, so it holds
// nothing of the original.
CNTFSFileAttributes::CNTFSFileAttributes(const CNTFSFileAttributes& other)
    : CFileAttributes(other) {}

CNTFSFileAttributes& CNTFSFileAttributes::operator=(const CNTFSFileAttributes& other) {
    if (this != &other) {
        m_hold.Close();
        CFileAttributes::operator=(other);
    }
    return *this;
}

CNTFSFileAttributes& CNTFSFileAttributes::operator=(CNTFSFileAttributes&& other) noexcept {
    if (this != &other) {
        m_hold.Close();
        CFileAttributes::operator=(std::move(other));
    }
    return *this;
}

CNTFSFileAttributes::~CNTFSFileAttributes() = default;

int CNTFSFileAttributes::SetNameBuff(const wchar_t* root, const wchar_t* relDir,
                                     const wchar_t* name) {
    m_hold.Close();
    // Clearing the data makes the next query read the new file instead of reporting the old file's
    // times.
    m_data = WIN32_FILE_ATTRIBUTE_DATA{};
    return CFileNameInfo::SetNameBuff(root, relDir, name);
}

const wchar_t* CNTFSFileAttributes::GetType() {
    return L"Folder";
}

int CNTFSFileAttributes::SetLastWrite(FILETIME* time) {
    m_hold.Close();
    // The result distinguishes the cases in order: set failed gives -1, read-back failed gives 0,
    // and otherwise 1 or -2 depending on whether the stored time equals *time.
    if (platform::SetLastWriteTime(GetLongPath(), *time) != ERROR_SUCCESS)
        return -1;
    WIN32_FILE_ATTRIBUTE_DATA readBack{};
    if (platform::GetFileAttributeData(GetLongPath(), &readBack) != ERROR_SUCCESS)
        return 0;
    return readBack.ftLastWriteTime == *time ? 1 : -2;
}

int CNTFSFileAttributes::IsExists(unsigned char askFileSystem) {
    if (askFileSystem != 0)
        return CW2000::FileExists(GetLongPath());
    // The attribute word is not considered here, so a zero-size file whose times are all zero (as
    // after a failed Fetch) reports 0.
    bool known = !IsZero(m_data.ftCreationTime) || !IsZero(m_data.ftLastAccessTime) ||
                 !IsZero(m_data.ftLastWriteTime) || m_data.nFileSizeHigh != 0 ||
                 m_data.nFileSizeLow != 0;
    return known ? 1 : 0;
}

DWORD CNTFSFileAttributes::GetLastWrite(FILETIME* time) {
    // A zero last-write time is taken as unknown; if Fetch then fails, the zero time is still
    // returned with 0.
    if (IsZero(m_data.ftLastWriteTime))
        Fetch();
    *time = m_data.ftLastWriteTime;
    return 0;
}

DWORD CNTFSFileAttributes::GetCreation(FILETIME* time) {
    if (IsZero(m_data.ftCreationTime))
        Fetch();
    *time = m_data.ftCreationTime;
    return 0;
}

int CNTFSFileAttributes::Lock(DWORD shareMode) {
    // Releasing first means a second Lock replaces the earlier hold instead of stacking on it; the
    // catch below turns any exception from Open into -1.
    UnLock();
    // A link is mirrored as a link and a special file is made anew, never opened: there is no
    // content to keep others off.
    if (IsDirectory() != 0 ||
        (GetAttribute() & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_SYSTEM)) != 0)
        return 0;
    try {
        return m_hold.Open(GetLongPath(), shareMode) == ERROR_SUCCESS ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int CNTFSFileAttributes::UnLock() {
    m_hold.Close();
    return 0;
}

void CNTFSFileAttributes::Refresh() {
    UnLock();
    Fetch();
}

DWORD CNTFSFileAttributes::GetAttribute() {
    // The end record names nothing, so it is never fetched.
    if (!GetEOF())
        FetchWhenUnknown();
    return CFileAttributes::GetAttribute();
}

DWORD CNTFSFileAttributes::IsDirectory() {
    if (GetEOF())
        return 1;
    FetchWhenUnknown();
    return CFileAttributes::IsDirectory();
}

int CNTFSFileAttributes::IsHiddenFile() {
    FetchWhenUnknown();
    return CFileAttributes::IsHiddenFile();
}

int CNTFSFileAttributes::IsSystemFile() {
    FetchWhenUnknown();
    return CFileAttributes::IsSystemFile();
}

std::uint64_t CNTFSFileAttributes::GetFileSize(int refresh) {
    if (refresh != 0) {
        std::uint64_t size = 0;
        // When the size cannot be read, the stored size is kept. For example, 0x100000010 splits
        // into high 1 and low 0x10.
        if (platform::GetFileSize(GetLongPath(), &size) == ERROR_SUCCESS) {
            m_data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            m_data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        }
    }
    return (static_cast<std::uint64_t>(m_data.nFileSizeHigh) << 32) | m_data.nFileSizeLow;
}

void CNTFSFileAttributes::Fetch() {
    // The end record names nothing: there is nothing to ask.
    if (GetEOF() || platform::GetFileAttributeData(GetLongPath(), &m_data) != ERROR_SUCCESS)
        m_data = WIN32_FILE_ATTRIBUTE_DATA{};
}

void CNTFSFileAttributes::FetchWhenUnknown() {
    // Records built from a listing carry an attribute word and times, so they skip the read; only
    // records missing both the creation time and the attribute word fetch.
    if (IsZero(m_data.ftCreationTime) && m_data.dwFileAttributes == 0)
        Fetch();
}
