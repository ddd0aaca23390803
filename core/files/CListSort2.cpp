#include "CListSort2.h"

#include <algorithm>
#include <iterator>

#include "PathNameComp.h"

CListSort2::CListSort2() = default;

CListSort2::~CListSort2() = default;

int CListSort2::add(const WIN32_FIND_DATAW* entry) {
    const wchar_t* begin = std::begin(entry->cFileName);
    const wchar_t* end = std::find(begin, std::end(entry->cFileName), L'\0');
    if (end == std::end(entry->cFileName))
        return static_cast<int>(ERROR_INVALID_NAME);
    std::wstring name(begin, end);
    std::wstring key = PathNameKey(name);
    m_entries.push_back(SEntry{entry->dwFileAttributes,
                               entry->ftLastWriteTime,
                               entry->nFileSizeHigh,
                               entry->nFileSizeLow,
                               entry->dwReserved0,
                               std::move(name),
                               std::move(key),
                               {}});
    m_sorted = false;
    m_position = m_entries.size();
    return 0;
}

void CListSort2::Sort() {
    if (m_sorted)
        return;
    // Stable: of names equal under the order, the first one added stays.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const SEntry& a, const SEntry& b) {
        return PathKeyComp(a.Key, b.Key) < 0;
    });
    std::vector<SEntry> kept;
    kept.reserve(m_entries.size());
    for (SEntry& entry : m_entries) {
        if (kept.empty() || kept.back().Key != entry.Key) {
            kept.push_back(std::move(entry));
            continue;
        }
        SEntry& first = kept.back();
        if (entry.Name != first.Name && std::find(first.Clashes.begin(), first.Clashes.end(),
                                                  entry.Name) == first.Clashes.end())
            first.Clashes.push_back(std::move(entry.Name));
    }
    m_entries = std::move(kept);
    m_sorted = true;
}

void CListSort2::MoveFirst() {
    Sort();
    m_position = 0;
    m_current = WIN32_FIND_DATAW{};
    m_currentClashes.clear();
}

const wchar_t* CListSort2::GetNext() {
    if (m_position >= m_entries.size()) {
        Clear();
        return EndOfList();
    }
    const SEntry& entry = m_entries[m_position++];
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
    m_position = 0;
    m_sorted = true;
}
