/*
 * Defines the static key tables for a mirroring entry and for mail settings, plus the factory that
 * turns a row into its property object. Each row gives the key name, its type, its list capacity
 * (0 for a single key), whether it is stored in the registry, and an integer or text default. A
 * row with a null name ends each table. CreatePropertyObject makes an empty list for a row with a
 * capacity and otherwise one value at the row's default. CreateItem makes both list items and
 * single values.
 */
#include "CEntryItemTable.h"

#include "CPropertyItemBoolean.h"
#include "CPropertyItemInt.h"
#include "CPropertyItemMap.h"
#include "CPropertyItemObject.h"
#include "CPropertyItemString.h"

namespace {

// Short names for the type tags so the table columns line up. Booleans take their default from the
// int column, so "enable" starts at 1.
constexpr int kInt = CPropertyItem::PROP_INT;
constexpr int kText = CPropertyItem::PROP_STRING;
constexpr int kBool = CPropertyItem::PROP_BOOLEAN;

}  // namespace

// clang-format off
const SEntryControlTable CEntryItemTable::EntryTable[] = {
    // key               type   list  stored  int  text
    {L"name",            kText, 0,    1,      0,   nullptr},
    {L"enable",          kBool, 0,    1,      1,   nullptr},
    {L"description",     kText, 0,    1,      0,   nullptr},
    {L"dic",             kText, 0,    1,      0,   nullptr},
    {L"recreate",        kBool, 0,    1,      0,   nullptr},
    {L"direction",       kText, 0,    1,      0,   L"1to2"},
    {L"version",         kInt,  0,    1,      1,   nullptr},
    {L"logfile",         kText, 0,    1,      0,   nullptr},
    {L"loglocale",       kText, 0,    1,      0,   L"UNICODE"},
    {L"loglevel",        kInt,  0,    1,      7,   nullptr},
    {L"schedulename",    kText, 128,  1,      0,   nullptr},
    {L"timer",           kText, 128,  1,      0,   nullptr},
    {L"interval",        kText, 128,  1,      0,   nullptr},
    {L"input",           kText, 128,  1,      0,   nullptr},
    {L"except",          kText, 128,  1,      0,   nullptr},
    {L"src",             kText, 0,    1,      0,   nullptr},
    {L"srchistformat",   kText, 0,    1,      0,   nullptr},
    {L"srchistory",      kText, 0,    1,      0,   L"None"},
    {L"srcremoval",      kText, 0,    1,      0,   L"Event"},
    {L"srctype",         kText, 0,    1,      0,   L"Folder"},
    {L"srcdomain",       kText, 0,    0,      0,   nullptr},
    {L"srcuser",         kText, 0,    0,      0,   nullptr},
    {L"srcpass",         kText, 0,    0,      0,   nullptr},
    {L"dst",             kText, 0,    1,      0,   nullptr},
    {L"dsthistformat",   kText, 0,    1,      0,   nullptr},
    {L"dsthistory",      kText, 0,    1,      0,   L"None"},
    {L"dsthistcount",    kInt,  0,    1,      0,   nullptr},
    {L"dstremoval",      kText, 0,    1,      0,   L"Event"},
    {L"dsttype",         kText, 0,    1,      0,   L"Folder"},
    {L"dstdomain",       kText, 0,    0,      0,   nullptr},
    {L"dstuser",         kText, 0,    0,      0,   nullptr},
    {L"dstpass",         kText, 0,    0,      0,   nullptr},
    {L"copyatempty",     kBool, 0,    1,      0,   nullptr},
    {L"copyhiddenfile",  kBool, 0,    1,      1,   nullptr},
    {L"copysystemfile",  kBool, 0,    1,      1,   nullptr},
    {L"fastcomp",        kBool, 0,    1,      0,   nullptr},
    {L"nosubdirectory",  kBool, 0,    1,      0,   nullptr},
    {L"trush",           kText, 0,    1,      0,   L"False"},
    {L"differencetime",  kInt,  0,    1,      0,   nullptr},
    {L"dispersion",      kBool, 0,    1,      0,   nullptr},
    {L"maxdelete",       kText, 0,    1,      0,   nullptr},
    {nullptr,            0,     0,    0,      0,   nullptr},
};

// "mailto" holds up to 16 addresses, mailto1 to mailto16 in the registry. "portnum" defaults to
// 25.
const SEntryControlTable CEntryItemTable::MailTable[] = {
    {L"version",         kInt,  0,    1,      1,   nullptr},
    {L"mailfromaddress", kText, 0,    1,      0,   nullptr},
    {L"mailreplyto",     kText, 0,    1,      0,   nullptr},
    {L"mailto",          kText, 16,   1,      0,   nullptr},
    {L"portnum",         kInt,  0,    1,      25,  nullptr},
    {L"sendtime",        kText, 0,    1,      0,   nullptr},
    {L"server",          kText, 0,    1,      0,   nullptr},
    {L"subject",         kText, 0,    1,      0,   nullptr},
    {L"time",            kText, 0,    1,      0,   nullptr},
    {nullptr,            0,     0,    0,      0,   nullptr},
};
// clang-format on

std::unique_ptr<CPropertyItem> CEntryItemTable::CreatePropertyObject(
    const SEntryControlTable& row) {
    // A list starts empty. Its items are made later by GetItem or CopyObject through CreateItem,
    // each at the row's default.
    if (row.maxCount > 0)
        return std::make_unique<CPropertyItemMap>();
    return CreateItem(row);
}

std::unique_ptr<CPropertyItem> CEntryItemTable::CreateItem(const SEntryControlTable& row) {
    switch (row.type) {
        case CPropertyItem::PROP_INT:
            // Integers and booleans both take defaultValue, while texts take defaultText.
            return std::make_unique<CPropertyItemInt>(row.defaultValue);
        case CPropertyItem::PROP_STRING:
            return std::make_unique<CPropertyItemString>(row.defaultText);
        case CPropertyItem::PROP_OBJECT:
            // A block ignores the row's defaults and starts empty.
            return std::make_unique<CPropertyItemObject>();
        case CPropertyItem::PROP_BOOLEAN:
            return std::make_unique<CPropertyItemBoolean>(row.defaultValue);
        default:
            // A row with an unknown type tag still gets a property object, never null, so the slot
            // it fills is never empty.
            return std::make_unique<CPropertyItem>();
    }
}
