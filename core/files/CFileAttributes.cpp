/*
 * Implements the base file record, which answers from its stored attribute word and size only; the
 * time and lock methods are fixed stubs for derived records to override. Comparison runs from
 * IsSameVersion through GetKind and GetSize to CompFileAttribute, which reads both records' times
 * through the virtual GetLastWrite and hands them to CompareTimes.
 */
#include "CFileAttributes.h"

#include <cstdint>

#include "CW2000.h"
#include "file_time.h"

CFileAttributes::CFileAttributes(const CFileAttributes& other) : CFileNameInfo(other) {}

CFileAttributes::~CFileAttributes() = default;

const wchar_t* CFileAttributes::GetType() {
    return L"Virtual";
}

// The child gets this record's absolute path as base; its attribute data stays zero.
CFileAttributes CFileAttributes::GetChildEntry(const wchar_t* name) {
    CFileAttributes child;
    child.SetNameBuff(GetAbsPath(), nullptr, name);
    return child;
}

DWORD CFileAttributes::GetAttribute() {
    return m_data.dwFileAttributes;
}

int CFileAttributes::SetLastWrite(FILETIME*) {
    return 0;
}

int CFileAttributes::IsExists(unsigned char) {
    return 0;
}

DWORD CFileAttributes::GetLastWrite(FILETIME*) {
    return 0xFFFFFFFF;
}

DWORD CFileAttributes::GetCreation(FILETIME*) {
    return 0xFFFFFFFF;
}

int CFileAttributes::Lock(DWORD) {
    return 0;
}

int CFileAttributes::UnLock() {
    return 0;
}

DWORD CFileAttributes::IsDirectory() {
    return (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
}

void CFileAttributes::SetDirectory(int flag) {
    SetAttributeBit(FILE_ATTRIBUTE_DIRECTORY, flag);
}

int CFileAttributes::IsHiddenFile() {
    return (m_data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? 1 : 0;
}

void CFileAttributes::SetHiddenFile(int flag) {
    SetAttributeBit(FILE_ATTRIBUTE_HIDDEN, flag);
}

int CFileAttributes::IsSystemFile() {
    return (m_data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0 ? 1 : 0;
}

void CFileAttributes::SetSystemFile(int flag) {
    SetAttributeBit(FILE_ATTRIBUTE_SYSTEM, flag);
}

int CFileAttributes::CopyTo(const wchar_t* target, BOOL failIfExists) {
    return CW2000::CopyFileW(GetLongPath(), target, failIfExists);
}

void CFileAttributes::Refresh() {}

int CFileAttributes::CompFileAttribute(CFileAttributes* other, int toleranceSeconds) {
    // Zero for a record that has no times, rather than whatever the stack held.
    FILETIME mine{};
    FILETIME theirs{};
    // Return codes are not checked: a record without times leaves its time zero, so two such
    // records compare as equal.
    GetLastWrite(&mine);
    other->GetLastWrite(&theirs);
    return CompareTimes(mine, theirs, toleranceSeconds);
}

// If either time has no fraction of a second, both are truncated to whole seconds: 10.7 s against
// 10.0 s becomes 10 against 10 and is equal; 10.7 against 10.3 keeps the fractions and gives 1
// with tolerance 0.
int CFileAttributes::CompareTimes(const FILETIME& mine, const FILETIME& theirs,
                                  int toleranceSeconds) {
    std::int64_t a = platform::FileTicks::From(mine).value;
    std::int64_t b = platform::FileTicks::From(theirs).value;
    constexpr std::int64_t kSecond = platform::FileTicks::kPerSecond;
    // A file system that keeps whole seconds only: its copy of a finer time is that time cut.
    if (a % kSecond == 0 || b % kSecond == 0) {
        a -= a % kSecond;
        b -= b % kSecond;
    }
    const std::int64_t difference = a > b ? a - b : b - a;
    // The tolerance is widened to 64 bits before scaling, so a large second count cannot overflow
    // an int.
    if (difference <= static_cast<std::int64_t>(toleranceSeconds) * kSecond)
        return 0;
    return a > b ? 1 : -1;
}

int CFileAttributes::IsSameVersion(CFileAttributes* other, int toleranceSeconds) {
    const EItemKind kind = GetKind();
    if (kind != other->GetKind())
        return 0;
    // Sizes count only for files and links; directories and special items match on kind and time
    // alone.
    if ((kind == EItemKind::REGULAR || kind == EItemKind::LINK) && GetSize() != other->GetSize())
        return 0;
    return CompFileAttribute(other, toleranceSeconds) == 0 ? 1 : 0;
}

EItemKind CFileAttributes::GetKind() {
    // A record for which GetEOF holds counts as NONE.
    if (GetEOF())
        return EItemKind::NONE;
    return KindOf(GetAttribute());
}

// Tested in order of precedence: a reparse point is a LINK even with its directory bit set, and a
// directory is never SPECIAL even with the system bit.
EItemKind CFileAttributes::KindOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EItemKind::LINK;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EItemKind::DIRECTORY;
    if (attributes & FILE_ATTRIBUTE_SYSTEM)
        return EItemKind::SPECIAL;
    return EItemKind::REGULAR;
}

std::uint64_t CFileAttributes::GetSize() const {
    return (static_cast<std::uint64_t>(m_data.nFileSizeHigh) << 32) | m_data.nFileSizeLow;
}

void CFileAttributes::SetAttributeBit(DWORD bit, int flag) {
    if (flag != 0)
        m_data.dwFileAttributes |= bit;
    else
        m_data.dwFileAttributes &= ~bit;
}
