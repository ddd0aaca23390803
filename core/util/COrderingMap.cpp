/*
 * Keeps items in a vector of key/value pairs in insertion order and finds keys by a linear search.
 * Find returns GetCount() for a missing or null key, so IsItem rejects that position. Every
 * lookup, removal or update on such a key then does nothing or reports -1 or null.
 */
#include "COrderingMap.h"

#include <algorithm>
#include <utility>

COrderingMap::~COrderingMap() = default;

bool COrderingMap::IsItem(int position) const {
    // Calls the virtual GetCount, so a deriving class's override is used here too.
    return position >= 0 && position < GetCount();
}

int COrderingMap::Find(const wchar_t* key) const {
    if (key == nullptr)
        return GetCount();
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [key](const SItem& item) { return item.Key == key; });
    return static_cast<int>(it - m_items.begin());
}

int COrderingMap::RemoveAt(int position) {
    if (IsItem(position))
        m_items.erase(m_items.begin() + position);
    return 0;
}

int COrderingMap::Add(const wchar_t* key, void* value) {
    return Insert(GetCount(), key, value);
}

int COrderingMap::Remove(const wchar_t* key) {
    return RemoveAt(Find(key));
}

// An existing key keeps its place and only takes the new value. A new key goes to the clamped
// position: with 3 items, position -5 becomes 0 and position 9 becomes 3, an append.
int COrderingMap::Insert(int position, const wchar_t* key, void* value) {
    if (key == nullptr)
        return -1;
    int found = Find(key);
    if (IsItem(found)) {
        m_items[static_cast<std::size_t>(found)].Value = value;
        return 0;
    }
    position = std::clamp(position, 0, GetCount());
    m_items.insert(m_items.begin() + position, SItem{key, value});
    return 0;
}

int COrderingMap::GetCount() const {
    return static_cast<int>(m_items.size());
}

bool COrderingMap::Contains(const wchar_t* key) const {
    return IsItem(Find(key));
}

void* COrderingMap::GetAt(const wchar_t* key) const {
    return GetAt(Find(key));
}

void* COrderingMap::GetAt(int position) const {
    return IsItem(position) ? m_items[static_cast<std::size_t>(position)].Value : nullptr;
}

const wchar_t* COrderingMap::GetKeyAt(int position) const {
    return IsItem(position) ? m_items[static_cast<std::size_t>(position)].Key.c_str() : nullptr;
}

// Whole items move, so each key travels with its value.
int COrderingMap::Swap(int a, int b) {
    if (!IsItem(a) || !IsItem(b))
        return -1;
    std::swap(m_items[static_cast<std::size_t>(a)], m_items[static_cast<std::size_t>(b)]);
    return 0;
}

int COrderingMap::SetAt(const wchar_t* key, void* value) {
    int found = Find(key);
    if (!IsItem(found))
        return -1;
    m_items[static_cast<std::size_t>(found)].Value = value;
    return 0;
}
