// CEntryItemTable: the two key tables (the 41 keys of a mirroring entry, the 9 keys of the report
// mail settings) and the making of a key's property object from its row. Table order is the
// order of reading, writing and copying.
// Ownership: the tables are static constants; CreatePropertyObject hands its result to the
// caller. Threads: any.
//   CEntryAccess access(CEntryItemTable::EntryTable);
//   auto item = CEntryItemTable::CreatePropertyObject(CEntryItemTable::EntryTable[0]);
#pragma once

#include <memory>

#include "CPropertyItem.h"
#include "SEntryControlTable.h"

class CEntryItemTable {
  public:
    static const SEntryControlTable EntryTable[];
    static const SEntryControlTable MailTable[];

    // A list key gets an empty CPropertyItemMap; any other key an item of its type holding the
    // row's default (a bare CPropertyItem for PROP_NONE or an unknown type).
    static std::unique_ptr<CPropertyItem> CreatePropertyObject(const SEntryControlTable& row);
    // An item of the row's base type at the row's default (what a list key holds per item).
    static std::unique_ptr<CPropertyItem> CreateItem(const SEntryControlTable& row);
};
