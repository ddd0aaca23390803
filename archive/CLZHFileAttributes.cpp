/*
 * Turns one listed archive member into a file record and brings its contents out. The constructor
 * splits the relative path into directory and name for SetNameBuff and keeps its own copy of the
 * attribute data and the header offset. Every query answers from that copy, and the writing calls
 * do nothing. CopyTo opens the archive anew with its own CArchiveControl, so nothing stays open
 * between calls. It then stands on the member through FindMember and streams archive.Read into
 * platform::WriteNewFile.
 */
#include "CLZHFileAttributes.h"

#include "CArchiveControl.h"
#include "PathNameComp.h"
#include "file_ops.h"
#include "file_system.h"
#include "last_error.h"

namespace {

bool IsZero(const FILETIME& time) {
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

// Stands on the file member `relPath`: at `offset` where the listing found it, else (the archive
// was rewritten since) at its first namesake. 0, ERROR_FILE_NOT_FOUND, or why the archive cannot
// be read.
DWORD FindMember(CArchiveControl& archive, const std::wstring& relPath, std::uint64_t offset,
                 SLZHMember* member) {
    // Matches only a file member (not a directory or link) with a usable path equal to relPath
    // under PathNameComp.
    auto isIt = [&] {
        return member->Kind == LZH_MEMBER_FILE && !member->Path.empty() &&
               PathNameComp(member->Path.c_str(), relPath.c_str()) == 0;
    };
    // Any failure at the remembered offset, or a different member found there, falls through to
    // the full scan instead of failing.
    if (archive.Seek(offset) == ERROR_SUCCESS && archive.Next(member) == ERROR_SUCCESS && isIt())
        return ERROR_SUCCESS;
    // Seek restarts the reader, so the scan judges the archive's end as a fresh open would.
    if (DWORD r = archive.Seek(0); r != ERROR_SUCCESS)
        return r;
    DWORD r;
    while ((r = archive.Next(member)) == ERROR_SUCCESS) {
        if (isIt())
            return ERROR_SUCCESS;
    }
    // A sound end without a match means the member is gone; a damaged archive's own code is passed
    // on.
    return r == ERROR_NO_MORE_ITEMS ? ERROR_FILE_NOT_FOUND : r;
}

}  // namespace

CLZHFileAttributes::CLZHFileAttributes(const std::wstring& archive, const std::wstring& path,
                                       const WIN32_FILE_ATTRIBUTE_DATA& data,
                                       std::optional<std::uint64_t> offset)
    : m_archive(archive), m_offset(offset) {
    // With '/' as separator, "docs/a.txt" gives cut 4, nameAt 5, relDir "docs/" and name "a.txt";
    // "a.txt" gives relDir "" and nameAt 0.
    std::size_t cut = path.rfind(platform::kPathSeparator);
    std::size_t nameAt = cut == std::wstring::npos ? 0 : cut + 1;
    std::wstring relDir = path.substr(0, nameAt);
    SetNameBuff(archive.c_str(), relDir.c_str(), path.c_str() + nameAt);
    m_data = data;
}

CLZHFileAttributes::CLZHFileAttributes(const CLZHFileAttributes& other)
    : CFileAttributes(other), m_archive(other.m_archive), m_offset(other.m_offset) {
    m_data = other.m_data;
}

CLZHFileAttributes& CLZHFileAttributes::operator=(const CLZHFileAttributes& other) = default;

CLZHFileAttributes::~CLZHFileAttributes() = default;

const wchar_t* CLZHFileAttributes::GetType() {
    return L"Lzh";
}

CFileAttributes CLZHFileAttributes::GetChildEntry(const wchar_t* name) {
    CFileAttributes child;
    child.SetNameBuff(m_archive.c_str(), GetRelPath(), name);
    return child;
}

int CLZHFileAttributes::SetLastWrite(FILETIME*) {
    return 0;
}

int CLZHFileAttributes::IsExists(unsigned char) {
    if (GetEOF())
        return 0;
    // A record whose times and size are all zero counts as absent.
    bool known = !IsZero(m_data.ftLastWriteTime) || !IsZero(m_data.ftCreationTime) ||
                 !IsZero(m_data.ftLastAccessTime) || m_data.nFileSizeHigh != 0 ||
                 m_data.nFileSizeLow != 0;
    return known ? 1 : 0;
}

DWORD CLZHFileAttributes::GetLastWrite(FILETIME* time) {
    *time = m_data.ftLastWriteTime;
    return 0;
}

DWORD CLZHFileAttributes::GetCreation(FILETIME* time) {
    *time = m_data.ftCreationTime;
    return 0;
}

int CLZHFileAttributes::Lock(DWORD) {
    return 0;
}

int CLZHFileAttributes::UnLock() {
    return 0;
}

DWORD CLZHFileAttributes::IsDirectory() {
    if (GetEOF())
        return 1;
    return CFileAttributes::IsDirectory();
}

int CLZHFileAttributes::CopyTo(const wchar_t* target, BOOL failIfExists) {
    // A directory, or an entry with no offset (one only implied by its members), has no contents
    // to extract.
    if (IsDirectory() != 0 || !m_offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    CArchiveControl archive;
    SLZHMember member;
    DWORD r = archive.Open(m_archive);
    // Each step runs only if the previous one succeeded, so r ends as the first failure's code.
    if (r == ERROR_SUCCESS)
        r = FindMember(archive, GetRelPath(), *m_offset, &member);
    if (r == ERROR_SUCCESS)
        r = platform::WriteNewFile(
            target, failIfExists != 0,
            [&](void* buffer, std::size_t capacity, std::size_t* got) {
                // Read gives got 0 only after the length and CRC have been checked, and ERROR_CRC
                // when they differ.
                return archive.Read(buffer, capacity, got);
            },
            member.LastWrite);
    // Sets the last error on success too, so a caller never sees a stale code beside a result of
    // 1.
    SetLastError(r);
    return r == ERROR_SUCCESS ? 1 : 0;
}
