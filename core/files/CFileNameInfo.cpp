/*
 * Builds and holds one file's path as a single string, with two 16-bit offsets that mark where the
 * relative part and the name begin, so every getter returns a pointer into that string or into a
 * directory prefix cut from it on demand. SetNameBuff is the only way to give a record a path.
 * Until then, and after a refused path or a move away, the record is an end marker with an empty
 * string.
 */
#include "CFileNameInfo.h"

#include <string_view>
#include <utility>

#include "CW2000.h"
#include "PathNameComp.h"
#include "last_error.h"

namespace {

std::wstring_view Part(const wchar_t* text) {
    // A null part becomes an empty view, so SetNameBuff treats it the same as an empty string.
    return text == nullptr ? std::wstring_view() : std::wstring_view(text);
}

}  // namespace

CFileNameInfo::~CFileNameInfo() = default;

// The members start at their defaults (an end marker) and then take the other record's state
// through the move assignment.
CFileNameInfo::CFileNameInfo(CFileNameInfo&& other) noexcept {
    *this = std::move(other);
}

CFileNameInfo& CFileNameInfo::operator=(CFileNameInfo&& other) noexcept {
    if (this == &other)
        return *this;
    m_eof = std::exchange(other.m_eof, true);
    m_longPath = std::move(other.m_longPath);
    m_dirPath = std::move(other.m_dirPath);
    m_relOffset = std::exchange(other.m_relOffset, 0);
    m_nameOffset = std::exchange(other.m_nameOffset, 0);
    // A moved-from string and optional are only valid, not empty; clearing them makes the source's
    // getters return "", as an end marker must.
    other.m_longPath.clear();
    other.m_dirPath.reset();
    return *this;
}

int CFileNameInfo::equals(const CFileNameInfo* other) const {
    bool otherEnds = other == nullptr || other->GetEOF();
    if (m_eof)
        return otherEnds ? 0 : 1;
    if (otherEnds)
        return -1;
    return PathNameComp(GetRelPath(), other->GetRelPath());
}

const wchar_t* CFileNameInfo::GetFileName() const {
    return m_longPath.c_str() + m_nameOffset;
}

const wchar_t* CFileNameInfo::GetRelPath() const {
    return m_longPath.c_str() + m_relOffset;
}

const wchar_t* CFileNameInfo::GetLongPath() const {
    return m_longPath.c_str();
}

int CFileNameInfo::SetNameBuff(const wchar_t* base, const wchar_t* relativeDirectory,
                               const wchar_t* name) {
    std::wstring_view b = Part(base);
    std::wstring_view dir = Part(relativeDirectory);
    std::wstring_view n = Part(name);

    std::wstring path;
    // Example: base "/data", relative "sub", name "a.txt" gives relOffset 6, nameOffset 10 and
    // "/data/sub/a.txt". With an empty base and relative "sub", relOffset is 0 and nameOffset 4.
    path.reserve(b.size() + dir.size() + n.size() + 2);
    path = b;
    // With an empty base there is nothing to separate from: the path starts with the relative
    // part, as it would right after the long-form prefix on Windows.
    if (!path.empty())
        CW2000::AddBackslash(path);
    std::size_t relOffset = path.size();
    path += dir;
    if (!path.empty())
        CW2000::AddBackslash(path);
    std::size_t nameOffset = path.size();
    path += n;

    // The cached directory prefix belongs to the old path, so it is dropped before either outcome.
    m_dirPath.reset();
    // Capping the length at 65535 keeps both offsets inside uint16_t, since neither can exceed the
    // length.
    if (path.size() > kMaxPathLength) {
        m_eof = true;
        m_longPath.clear();
        m_relOffset = m_nameOffset = 0;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return static_cast<int>(ERROR_FILENAME_EXCED_RANGE);
    }
    m_eof = false;
    m_longPath = std::move(path);
    m_relOffset = static_cast<std::uint16_t>(relOffset);
    m_nameOffset = static_cast<std::uint16_t>(nameOffset);
    return 0;
}

const wchar_t* CFileNameInfo::GetAbsPath() const {
    return m_longPath.c_str();
}

const wchar_t* CFileNameInfo::GetDirPath() const {
    return SetDirPath().c_str();
}

const wchar_t* CFileNameInfo::GetRelDirPath() const {
    return SetDirPath().c_str() + m_relOffset;
}

const std::wstring& CFileNameInfo::SetDirPath() const {
    // The prefix is cut once per path, up to nameOffset, so it keeps the trailing separator;
    // GetRelDirPath offsets into this same string.
    if (!m_dirPath)
        m_dirPath = m_longPath.substr(0, m_nameOffset);
    return *m_dirPath;
}
