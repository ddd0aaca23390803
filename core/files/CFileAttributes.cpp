#include "CFileAttributes.h"

#include <cstdint>

#include "CW2000.h"
#include "file_time.h"

CFileAttributes::CFileAttributes(const CFileAttributes& other) : CFileNameInfo(other) {}

CFileAttributes::~CFileAttributes() = default;

const wchar_t* CFileAttributes::GetType() {
    return L"Virtual";
}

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

int CFileAttributes::CompFileAttribute(CFileAttributes* other, int toleranceSeconds) {
    // Zero for a record that has no times, rather than whatever the stack held.
    FILETIME mine{};
    FILETIME theirs{};
    GetLastWrite(&mine);
    other->GetLastWrite(&theirs);
    auto exactMine = platform::FileTicks::From(mine);
    auto exactTheirs = platform::FileTicks::From(theirs);
    // 64-bit seconds: 32-bit ones wrap every 136 years, and two times that far apart would
    // then pass as equal.
    std::int64_t secondsMine = exactMine.value / platform::FileTicks::kPerSecond;
    std::int64_t secondsTheirs = exactTheirs.value / platform::FileTicks::kPerSecond;
    std::int64_t difference = secondsMine - secondsTheirs;
    if ((difference < 0 ? -difference : difference) <= toleranceSeconds)
        return 0;
    int result = secondsMine > secondsTheirs ? 1 : -1;
    if ((result == -1 && !(exactMine < exactTheirs)) || (result == 1 && !(exactTheirs < exactMine)))
        return -2;
    return result;
}

void CFileAttributes::SetAttributeBit(DWORD bit, int flag) {
    if (flag != 0)
        m_data.dwFileAttributes |= bit;
    else
        m_data.dwFileAttributes &= ~bit;
}
