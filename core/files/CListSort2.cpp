#include "CListSort2.h"

#include <algorithm>
#include <iterator>

#include "PathNameComp.h"

bool CListSort2::SNameOrder::operator()(const SEntry& a, const SEntry& b) const {
    return PathNameComp(a.Name.c_str(), b.Name.c_str()) < 0;
}

CListSort2::CListSort2() : m_position(m_entries.end()) {}

CListSort2::~CListSort2() = default;

int CListSort2::add(const WIN32_FIND_DATAW* entry) {
    const wchar_t* begin = std::begin(entry->cFileName);
    const wchar_t* end = std::find(begin, std::end(entry->cFileName), L'\0');
    if (end == std::end(entry->cFileName))
        return static_cast<int>(ERROR_INVALID_NAME);
    auto [position, added] = m_entries.insert(SEntry{entry->dwFileAttributes,
                                                     entry->ftLastWriteTime,
                                                     entry->nFileSizeHigh,
                                                     entry->nFileSizeLow,
                                                     entry->dwReserved0,
                                                     std::wstring(begin, end),
                                                     {}});
    if (!added && position->Name != std::wstring_view(begin, end - begin))
        position->Clashes.emplace_back(begin, end);
    m_position = m_entries.end();
    return 0;
}

void CListSort2::MoveFirst() {
    m_position = m_entries.begin();
    m_current = WIN32_FIND_DATAW{};
    m_currentClashes.clear();
}

const wchar_t* CListSort2::GetNext() {
    if (m_position == m_entries.end()) {
        Clear();
        return EndOfList();
    }
    const SEntry& entry = *m_position++;
    m_current = WIN32_FIND_DATAW{};
    m_current.dwFileAttributes = entry.Attributes;
    m_current.ftLastWriteTime = entry.LastWrite;
    m_current.nFileSizeHigh = entry.SizeHigh;
    m_current.nFileSizeLow = entry.SizeLow;
    m_current.dwReserved0 = entry.Tag;
    m_current.dwReserved1 = entry.Clashes.empty() ? 0 : kNameClash;
    m_currentClashes = entry.Clashes;
    std::copy(entry.Name.begin(), entry.Name.end(), m_current.cFileName);
    return m_current.cFileName;
}

const WIN32_FIND_DATAW* CListSort2::GetAttr() const {
    return &m_current;
}

const std::vector<std::wstring>& CListSort2::GetClashNames() const {
    return m_currentClashes;
}

void CListSort2::Clear() {
    m_entries.clear();
    m_position = m_entries.end();
}
