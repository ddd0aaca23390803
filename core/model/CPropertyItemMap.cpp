/*
 * Ordered list that owns its property items; GetAt and RemoveAt check the index before touching
 * the vector.
 */
#include "CPropertyItemMap.h"

#include <utility>

CPropertyItemMap::~CPropertyItemMap() = default;

CPropertyItem* CPropertyItemMap::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

CPropertyItem* CPropertyItemMap::Append(std::unique_ptr<CPropertyItem> item) {
    m_items.push_back(std::move(item));
    // The pointer returned stays owned by the list and dangles once RemoveAt or Clear destroys
    // that item.
    return m_items.back().get();
}

bool CPropertyItemMap::RemoveAt(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}
