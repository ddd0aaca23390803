// SEntryControlTable: one row of a key table: the name, type, list limit, storage and default of
// one key. A table ends with a row whose keyName is null. Tables are static and shared.
#pragma once

struct SEntryControlTable {
    // Also the stem of the key's registry value names; null ends the table.
    const wchar_t* keyName;
    // CPropertyItem::PROP_TYPE of the key, or of each item of a list key.
    int type;
    // 0: a single value; above 0: a list of at most this many items.
    int maxCount;
    // 1: the key has registry values of its own; 0: it never has one.
    int stored;
    // The initial value of an integer or boolean key.
    int defaultValue;
    // The initial value of a text key; null is empty.
    const wchar_t* defaultText;
};
