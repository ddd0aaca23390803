// CPropertyItemMap: the items of a list key, in order, all of the key's base type. DeleteItem
// leaves the list alone; RemoveAt and Clear change it.
// Ownership: owns its items. Item pointers stay valid until that item is removed.
// Threads: one at a time.
//   CPropertyItemMap list;
//   list.Append(std::make_unique<CPropertyItemString>(L"file,*.tmp"));
//   for (int i = 0; i < list.GetCount(); ++i) Use(list.GetAt(i));
#pragma once

#include <memory>
#include <vector>

#include "CPropertyItem.h"

class CPropertyItemMap : public CPropertyItem {
  public:
    CPropertyItemMap() = default;
    ~CPropertyItemMap() override;

    PROP_TYPE GetType() const override { return PROP_MAP; }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Null outside 0 … GetCount()-1.
    CPropertyItem* GetAt(int index) const;
    // Takes the item and returns it.
    CPropertyItem* Append(std::unique_ptr<CPropertyItem> item);
    // Removes item `index`, the later ones moving down; false outside 0 … GetCount()-1.
    bool RemoveAt(int index);
    void Clear() { m_items.clear(); }

  private:
    std::vector<std::unique_ptr<CPropertyItem>> m_items;
};
