/*
 * Collects directory entries unsorted, then on MoveFirst sorts an index list by PathNameComp and
 * keeps only the first entry of each equal run, noting the other spellings on it. GetNext copies
 * each delivered entry into one WIN32_FIND_DATAW that stays zero beyond the current name, and it
 * empties the list once reading passes the end. Adding marks the list unsorted and parks the read
 * position past the end, so MoveFirst must run before entries are read again.
 */
#include "CListSort2.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "PathNameComp.h"

CListSort2::CListSort2() = default;

CListSort2::~CListSort2() = default;

int CListSort2::add(const WIN32_FIND_DATAW* entry) {
    const wchar_t* begin = std::begin(entry->cFileName);
    // The name must end inside the fixed buffer; when no NUL is found there, the scan reaches the
    // end and the entry is refused.
    const wchar_t* end = std::find(begin, std::end(entry->cFileName), L'\0');
    if (end == std::end(entry->cFileName))
        return static_cast<int>(ERROR_INVALID_NAME);
    m_entries.push_back(SEntry{entry->dwFileAttributes,
                               entry->ftLastWriteTime,
                               entry->nFileSizeHigh,
                               entry->nFileSizeLow,
                               entry->dwReserved0,
                               std::wstring(begin, end),
                               {}});
    m_sorted = false;
    m_position = m_entries.size();
    return 0;
}

int CListSort2::Add(std::wstring name, DWORD attributes, DWORD tag) {
    // One slot is kept for the terminating NUL, and an embedded NUL would cut the name short once
    // it is copied into cFileName.
    if (name.size() >= std::size(m_current.cFileName) || name.find(L'\0') != std::wstring::npos)
        return static_cast<int>(ERROR_INVALID_NAME);
    m_entries.push_back(SEntry{attributes, FILETIME{}, 0, 0, tag, std::move(name), {}});
    m_sorted = false;
    m_position = m_entries.size();
    return 0;
}

void CListSort2::Sort() {
    if (m_sorted)
        return;
    // Indices are sorted, not the entries: an entry is large, an index is not.
    std::vector<std::size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable: of names equal under the order, the first one added stays.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return PathNameComp(m_entries[a].Name.c_str(), m_entries[b].Name.c_str()) < 0;
    });
    m_order.clear();
    m_order.reserve(order.size());
    for (std::size_t index : order) {
        SEntry& entry = m_entries[index];
        // Example: "b", "A", "a" are added, with "A" and "a" equal under PathNameComp. The order
        // is then 1, 2, 0; m_order becomes 1, 0, and entry 1 gets Clashes {"a"}. A second "A"
        // would be dropped without being noted as a clash.
        if (m_order.empty() ||
            PathNameComp(m_entries[m_order.back()].Name.c_str(), entry.Name.c_str()) != 0) {
            m_order.push_back(index);
            continue;
        }
        SEntry& first = m_entries[m_order.back()];
        // A name with the same spelling is not a clash, and the find keeps a spelling from being
        // listed twice when Sort runs again after more adds.
        if (entry.Name != first.Name && std::find(first.Clashes.begin(), first.Clashes.end(),
                                                  entry.Name) == first.Clashes.end())
            first.Clashes.push_back(entry.Name);
    }
    m_sorted = true;
}

void CListSort2::MoveFirst() {
    Sort();
    m_position = 0;
    m_current = WIN32_FIND_DATAW{};
    m_currentLength = 0;
    m_currentClashes.clear();
}

const wchar_t* CListSort2::GetNext() {
    if (m_position >= m_order.size()) {
        Clear();
        return EndOfList();
    }
    const SEntry& entry = m_entries[m_order[m_position++]];
    // Field by field: the rest of m_current is zero already, and clearing its whole name
    // buffer for every entry would cost more than all of this.
    m_current.dwFileAttributes = entry.Attributes;
    m_current.ftLastWriteTime = entry.LastWrite;
    m_current.nFileSizeHigh = entry.SizeHigh;
    m_current.nFileSizeLow = entry.SizeLow;
    m_current.dwReserved0 = entry.Tag;
    m_current.dwReserved1 = entry.Clashes.empty() ? 0 : kNameClash;
    m_currentClashes = entry.Clashes;
    wchar_t* name = std::copy(entry.Name.begin(), entry.Name.end(), m_current.cFileName);
    // This zeroes everything from the end of the new name through the old name's last character
    // and the terminator. Example: the old name is "abcdef" and the new one "xy", so indices 2 to
    // 6 become 0. Both lengths stay below the buffer size, so the bound fits.
    std::fill(name, m_current.cFileName + std::max(m_currentLength, entry.Name.size()) + 1, L'\0');
    m_currentLength = entry.Name.size();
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
    m_order.clear();
    m_position = 0;
    m_sorted = true;
}
