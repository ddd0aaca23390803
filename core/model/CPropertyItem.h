// CPropertyItem: one typed value of a key set (an entry's or the mail settings' keys). The base
// holds nothing (PROP_NONE); each kind derives from it and says what DeleteItem resets.
// Ownership: an item owns its value; key sets own their items. Threads: one at a time.
//   std::unique_ptr<CPropertyItem> item = std::make_unique<CPropertyItemInt>(7);
//   if (item->GetType() == CPropertyItem::PROP_INT) ...
#pragma once

class CPropertyItem {
  public:
    enum PROP_TYPE {
        PROP_INT = 0,
        PROP_STRING = 1,
        PROP_OBJECT = 2,
        PROP_BOOLEAN = 3,
        PROP_MAP = 4,
        PROP_NONE = 5,
    };

    CPropertyItem() = default;
    CPropertyItem(const CPropertyItem&) = delete;
    CPropertyItem& operator=(const CPropertyItem&) = delete;
    virtual ~CPropertyItem();

    virtual PROP_TYPE GetType() const { return PROP_NONE; }
    // Resets the value where the kind has a reset (texts empty, blocks freed); 0.
    virtual int DeleteItem() { return 0; }
};
