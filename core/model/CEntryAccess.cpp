/*
 * Builds one property object per row of a key table, keeps them in m_slots, and lets m_map find a
 * slot by key name. The typed getters and setters go through FindSlot, and list items go through
 * GetItem, which grows a list on demand up to the row's maxCount. GetEntry fills each stored row
 * from registry values: GetRegistry converts REG_SZ, REG_DWORD and REG_BINARY data into the slot's
 * type. SetEntry first refuses any text too long to read back, then clears the named subkey,
 * raises "version", and writes or deletes each value through SetRegistry and DelRegistry. The
 * constructor runs InitEntry, so the slots exist before any access.
 */
#include "CEntryAccess.h"

#include <array>
#include <climits>
#include <cstdlib>

#include "CEntryItemTable.h"
#include "CPropertyItemBoolean.h"
#include "CPropertyItemInt.h"
#include "CPropertyItemMap.h"
#include "CPropertyItemObject.h"
#include "CPropertyItemString.h"
#include "text.h"

namespace {

// Largest value a read takes; a longer one fails with ERROR_MORE_DATA.
constexpr DWORD kValueBuffer = CEntryAccess::kMaxStoredUnits * 2;
// SetRegistry's "nothing to write" for an index past a list's end.
constexpr int kDone = 2;

// A downcast that checks the type tag first. A null item or another type gives null, and callers
// turn that into their null, 0 or -1 result.
template <class T>
T* As(CPropertyItem* item, CPropertyItem::PROP_TYPE type) {
    return item != nullptr && item->GetType() == type ? static_cast<T*>(item) : nullptr;
}

// The text's leading decimal number: blanks and a sign first, then digits up to the first
// non-digit; no digits give 0. Clamped to the integer range.
int LeadingNumber(const std::wstring& text) {
    // wcstol stops at the first non-digit, so L" -12abc" gives -12 and L"abc" gives 0. An
    // overflowing L"99999999999" comes back as INT_MAX.
    long value = std::wcstol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Strings are taken as they are and integers through LeadingNumber. A boolean is 1 only for the
// exact text "True", so "true" or "1" give 0. A list or block target gives -1, which GetEntry
// returns as a failure.
int FromText(CPropertyItem& target, const std::wstring& text) {
    switch (target.GetType()) {
        case CPropertyItem::PROP_STRING:
            static_cast<CPropertyItemString&>(target).Set(text.c_str());
            return 0;
        case CPropertyItem::PROP_INT:
            static_cast<CPropertyItemInt&>(target).Set(LeadingNumber(text));
            return 0;
        case CPropertyItem::PROP_BOOLEAN:
            static_cast<CPropertyItemBoolean&>(target).Set(text == L"True" ? 1 : 0);
            return 0;
        default:
            return -1;
    }
}

// The DWORD is reinterpreted as signed, so 0xFFFFFFFF becomes -1, and a string key stores the text
// "-1". A boolean takes any nonzero value as 1.
int FromNumber(CPropertyItem& target, DWORD number) {
    const auto value = static_cast<int>(number);
    switch (target.GetType()) {
        case CPropertyItem::PROP_STRING:
            static_cast<CPropertyItemString&>(target).Set(std::to_wstring(value).c_str());
            return 0;
        case CPropertyItem::PROP_INT:
            static_cast<CPropertyItemInt&>(target).Set(value);
            return 0;
        case CPropertyItem::PROP_BOOLEAN:
            static_cast<CPropertyItemBoolean&>(target).Set(value != 0 ? 1 : 0);
            return 0;
        default:
            return -1;
    }
}

// Only a block key accepts REG_BINARY; for any other type, GetEntry returns the -1 as a failure.
// The size is at most the 8192-byte read buffer, so the int cast holds.
int FromBytes(CPropertyItem& target, const BYTE* data, DWORD size) {
    auto* block = As<CPropertyItemObject>(&target, CPropertyItem::PROP_OBJECT);
    if (block == nullptr)
        return -1;
    block->Set(reinterpret_cast<const char*>(data), static_cast<int>(size));
    return 0;
}

// The byte count is the converted text's size, so the REG_SZ carries no terminator, and an empty
// text writes a zero-length value.
LONG WriteText(HKEY key, const std::wstring& name, std::wstring_view text) {
    const std::string bytes = platform::ToUtf16Le(text);
    return RegSetValueExW(key, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// Copies only when both sides have the same type; a mismatch leaves `to` unchanged.
void CopyValue(CPropertyItem& to, const CPropertyItem& from) {
    if (to.GetType() != from.GetType())
        return;
    switch (from.GetType()) {
        case CPropertyItem::PROP_INT:
            static_cast<CPropertyItemInt&>(to).Set(
                static_cast<const CPropertyItemInt&>(from).Get());
            break;
        case CPropertyItem::PROP_STRING:
            static_cast<CPropertyItemString&>(to).Set(
                static_cast<const CPropertyItemString&>(from).Get());
            break;
        case CPropertyItem::PROP_BOOLEAN:
            // Keeps only the low byte, as SetRegistry does when writing: 0x101 copies as 1.
            static_cast<CPropertyItemBoolean&>(to).Set(
                static_cast<const CPropertyItemBoolean&>(from).Get() & 0xFF);
            break;
        case CPropertyItem::PROP_OBJECT: {
            int length = 0;
            const char* bytes = static_cast<const CPropertyItemObject&>(from).Get(&length);
            static_cast<CPropertyItemObject&>(to).Set(bytes, length);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The table must end with a row whose keyName is null. A null table gives an object with no keys.
CEntryAccess::CEntryAccess(const SEntryControlTable* table) : m_table(table) {
    InitEntry();
}

CEntryAccess::~CEntryAccess() {
    FreeEntry();
}

// Drops any previous keys first. The map is filled in a second pass because push_back may
// reallocate m_slots and move the slots, which would leave pointers taken earlier dangling.
void CEntryAccess::InitEntry() {
    FreeEntry();
    for (const SEntryControlTable* row = m_table; row != nullptr && row->keyName != nullptr;
         ++row) {
        m_slots.push_back(SSlot{row, CEntryItemTable::CreatePropertyObject(*row)});
    }
    for (SSlot& slot : m_slots)
        m_map.Add(slot.Row->keyName, &slot);
}

// Empties the map before the vector, because the map's entries point at the slots being destroyed.
void CEntryAccess::FreeEntry() {
    while (m_map.GetCount() > 0)
        m_map.RemoveAt(0);
    m_slots.clear();
}

const CEntryAccess::SSlot* CEntryAccess::FindSlot(const wchar_t* key) const {
    return static_cast<const SSlot*>(m_map.GetAt(key));
}

// Index -1 gives the key name as it is; otherwise index+1 is appended, so item 0 of "except" is
// "except1" and item 127 is "except128".
std::wstring CEntryAccess::GetRegEntryName(const wchar_t* keyName, int index) {
    std::wstring name = keyName;
    if (index >= 0)
        name += std::to_wstring(index + 1);
    return name;
}

// Single keys ---------------------------------------------------------------------------------

const wchar_t* CEntryAccess::GetString(const wchar_t* key) const {
    const SSlot* slot = FindSlot(key);
    auto* item =
        slot ? As<CPropertyItemString>(slot->Property.get(), CPropertyItem::PROP_STRING) : nullptr;
    return item ? item->Get() : nullptr;
}

// 0 comes back both for a stored 0 and for an unknown or non-integer key.
int CEntryAccess::GetInt(const wchar_t* key) const {
    const SSlot* slot = FindSlot(key);
    auto* item =
        slot ? As<CPropertyItemInt>(slot->Property.get(), CPropertyItem::PROP_INT) : nullptr;
    return item ? item->Get() : 0;
}

int CEntryAccess::GetBool(const wchar_t* key) const {
    const SSlot* slot = FindSlot(key);
    auto* item = slot ? As<CPropertyItemBoolean>(slot->Property.get(), CPropertyItem::PROP_BOOLEAN)
                      : nullptr;
    return item ? item->Get() : 0;
}

const char* CEntryAccess::GetObjectW(const wchar_t* key, int* length) const {
    const SSlot* slot = FindSlot(key);
    auto* item =
        slot ? As<CPropertyItemObject>(slot->Property.get(), CPropertyItem::PROP_OBJECT) : nullptr;
    return item ? item->Get(length) : nullptr;
}

int CEntryAccess::SetString(const wchar_t* key, const wchar_t* text) {
    // Single-key setters resolve through Target with -1, which returns the slot's property itself.
    // A list key then fails the type check and gives -1.
    auto* item = As<CPropertyItemString>(Target(key, -1), CPropertyItem::PROP_STRING);
    if (item == nullptr)
        return -1;
    item->Set(text);
    return 0;
}

int CEntryAccess::SetInt(const wchar_t* key, int value) {
    auto* item = As<CPropertyItemInt>(Target(key, -1), CPropertyItem::PROP_INT);
    if (item == nullptr)
        return -1;
    item->Set(value);
    return 0;
}

int CEntryAccess::SetBool(const wchar_t* key, int value) {
    auto* item = As<CPropertyItemBoolean>(Target(key, -1), CPropertyItem::PROP_BOOLEAN);
    if (item == nullptr)
        return -1;
    item->Set(value);
    return 0;
}

int CEntryAccess::SetObject(const wchar_t* key, const char* bytes, int length) {
    auto* item = As<CPropertyItemObject>(Target(key, -1), CPropertyItem::PROP_OBJECT);
    if (item == nullptr)
        return -1;
    item->Set(bytes, length);
    return 0;
}

// List items ----------------------------------------------------------------------------------

const wchar_t* CEntryAccess::GetString(const wchar_t* key, int index) {
    // Unlike the single-key getter, this may append: reading at index == count adds one default
    // item, so a read can change GetCount.
    auto* item = As<CPropertyItemString>(GetItem(key, index), CPropertyItem::PROP_STRING);
    return item ? item->Get() : nullptr;
}

int CEntryAccess::GetInt(const wchar_t* key, int index) {
    auto* item = As<CPropertyItemInt>(GetItem(key, index), CPropertyItem::PROP_INT);
    return item ? item->Get() : -1;
}

int CEntryAccess::GetBool(const wchar_t* key, int index) {
    auto* item = As<CPropertyItemBoolean>(GetItem(key, index), CPropertyItem::PROP_BOOLEAN);
    return item ? item->Get() : 0;
}

const char* CEntryAccess::GetObjectW(const wchar_t* key, int index, int* length) {
    auto* item = As<CPropertyItemObject>(GetItem(key, index), CPropertyItem::PROP_OBJECT);
    return item ? item->Get(length) : nullptr;
}

int CEntryAccess::SetString(const wchar_t* key, int index, const wchar_t* text) {
    auto* item = As<CPropertyItemString>(GetItem(key, index), CPropertyItem::PROP_STRING);
    if (item == nullptr)
        return -1;
    item->Set(text);
    return 0;
}

int CEntryAccess::SetInt(const wchar_t* key, int index, int value) {
    auto* item = As<CPropertyItemInt>(GetItem(key, index), CPropertyItem::PROP_INT);
    if (item == nullptr)
        return -1;
    item->Set(value);
    return 0;
}

int CEntryAccess::SetBool(const wchar_t* key, int index, int value) {
    auto* item = As<CPropertyItemBoolean>(GetItem(key, index), CPropertyItem::PROP_BOOLEAN);
    if (item == nullptr)
        return -1;
    item->Set(value);
    return 0;
}

int CEntryAccess::SetObject(const wchar_t* key, int index, const char* bytes, int length) {
    auto* item = As<CPropertyItemObject>(GetItem(key, index), CPropertyItem::PROP_OBJECT);
    if (item == nullptr)
        return -1;
    item->Set(bytes, length);
    return 0;
}

// With maxCount 128 and 3 items, index 1 returns the existing item and index 3 appends a fourth.
// Index 7 also appends just one item, at position 3, and returns it. Once a list holds 128 items,
// any index of 128 or more gives null.
CPropertyItem* CEntryAccess::GetItem(const wchar_t* key, int index) {
    const SSlot* slot = FindSlot(key);
    if (slot == nullptr || index < 0)
        return nullptr;
    auto* list = As<CPropertyItemMap>(slot->Property.get(), CPropertyItem::PROP_MAP);
    if (list == nullptr)
        return nullptr;
    if (index < list->GetCount())
        return list->GetAt(index);
    // Items past maxCount would never be written, so they are not made.
    if (list->GetCount() >= slot->Row->maxCount)
        return nullptr;
    return list->Append(CEntryItemTable::CreateItem(*slot->Row));
}

// -1 tells a single or unknown key apart from an empty list's 0.
int CEntryAccess::GetCount(const wchar_t* key) const {
    const SSlot* slot = FindSlot(key);
    auto* list =
        slot ? As<CPropertyItemMap>(slot->Property.get(), CPropertyItem::PROP_MAP) : nullptr;
    return list ? list->GetCount() : -1;
}

// A negative index hands the reset to the property itself, whatever its type; for a list key, the
// map's own DeleteItem runs.
int CEntryAccess::DeleteItem(const wchar_t* key, int index) {
    const SSlot* slot = FindSlot(key);
    if (slot == nullptr)
        return -1;
    if (index < 0)
        return slot->Property->DeleteItem();
    auto* list = As<CPropertyItemMap>(slot->Property.get(), CPropertyItem::PROP_MAP);
    if (list == nullptr)
        return -1;
    // RemoveAt's bool becomes 0 or -1; an index past the end is not an item.
    return list->RemoveAt(index) ? 0 : -1;
}

// The target shared by GetRegistry and the single-key setters. A list key with an index of 0 or
// more goes through GetItem, so it may append.
CPropertyItem* CEntryAccess::Target(const wchar_t* key, int index) {
    if (index >= 0)
        return GetItem(key, index);
    const SSlot* slot = FindSlot(key);
    return slot ? slot->Property.get() : nullptr;
}

// Registry ------------------------------------------------------------------------------------

int CEntryAccess::GetRegistry(HKEY key, const wchar_t* keyName, int index) {
    // An absent value returns the registry's code before anything in memory changes. GetEntry
    // reads ERROR_FILE_NOT_FOUND as a missing single value or the end of a list.
    const std::wstring name = GetRegEntryName(keyName, index);
    std::array<BYTE, kValueBuffer> data{};
    DWORD type = REG_NONE;
    DWORD size = kValueBuffer;
    const LONG r = RegQueryValueExW(key, name.c_str(), &type, data.data(), &size);
    if (r != ERROR_SUCCESS)
        return r;
    // Made even for a value of a type that is passed over, so that item i stays item i.
    CPropertyItem* target = Target(keyName, index);
    if (target == nullptr)
        return -1;
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            // REG_EXPAND_SZ is read as plain text; nothing expands environment references here.
            return FromText(*target, platform::FromUtf16Le(data.data(), size));
        case REG_DWORD: {
            DWORD number = 0;
            // Builds the DWORD little-endian from at most the reported size: bytes 01 02 00 00
            // give 0x201 = 513, and a shorter value leaves the high bytes 0.
            for (DWORD i = 0; i < 4 && i < size; ++i)
                number |= DWORD{data[i]} << (8 * i);
            return FromNumber(*target, number);
        }
        case REG_BINARY:
            return FromBytes(*target, data.data(), size);
        // Other value types are skipped with success, but a list item that Target appended above
        // stays, at its default.
        default:
            return 0;
    }
}

// Writes in the type the key's property actually has. kDone for an index past the end tells
// SetEntry to delete that value instead.
int CEntryAccess::SetRegistry(HKEY key, const wchar_t* keyName, int index) {
    const SSlot* slot = FindSlot(keyName);
    if (slot == nullptr)
        return -1;
    CPropertyItem* item = slot->Property.get();
    if (index >= 0) {
        auto* list = As<CPropertyItemMap>(item, CPropertyItem::PROP_MAP);
        if (list == nullptr)
            return -1;
        if (index >= list->GetCount())
            return kDone;
        item = list->GetAt(index);
    }
    const std::wstring name = GetRegEntryName(keyName, index);
    switch (item->GetType()) {
        case CPropertyItem::PROP_INT: {
            // Integers are laid out little-endian by hand, so -1 becomes FF FF FF FF.
            const auto value = static_cast<DWORD>(static_cast<CPropertyItemInt*>(item)->Get());
            const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                                   static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
            return RegSetValueExW(key, name.c_str(), REG_DWORD, bytes, sizeof(bytes));
        }
        case CPropertyItem::PROP_STRING: {
            const std::wstring& text = static_cast<CPropertyItemString*>(item)->Text();
            // An empty list item is written, not deleted: a read stops at the first absent item.
            if (text.empty() && index < 0)
                return DelRegistry(key, keyName, index);
            return WriteText(key, name, text);
        }
        case CPropertyItem::PROP_BOOLEAN: {
            // Only the low byte decides, so a stored 0x100 is written as "False", matching
            // CopyValue's mask.
            const bool on = (static_cast<CPropertyItemBoolean*>(item)->Get() & 0xFF) != 0;
            return WriteText(key, name, on ? L"True" : L"False");
        }
        case CPropertyItem::PROP_OBJECT: {
            // No table has a block key; one would be stored as REG_BINARY, the form a read takes.
            int length = 0;
            const char* bytes = static_cast<CPropertyItemObject*>(item)->Get(&length);
            // An empty block is removed rather than written as zero bytes.
            if (length == 0)
                return DelRegistry(key, keyName, index);
            return RegSetValueExW(key, name.c_str(), REG_BINARY,
                                  reinterpret_cast<const BYTE*>(bytes), static_cast<DWORD>(length));
        }
        default:
            return -1;
    }
}

// An absent value counts as deleted, so deleting past a list's end, or a key never written,
// succeeds.
int CEntryAccess::DelRegistry(HKEY key, const wchar_t* keyName, int index) {
    const LONG r = RegDeleteValueW(key, GetRegEntryName(keyName, index).c_str());
    return r == ERROR_FILE_NOT_FOUND || r == static_cast<LONG>(ERROR_NO_TOKEN) ? 0 : r;
}

// Rows with stored 0 (the src and dst domain, user and pass rows of EntryTable) are never read. A
// missing single value keeps its value in memory. Any other failure stops the read, and keys
// already read stay changed.
int CEntryAccess::GetEntry(HKEY key) {
    for (const SSlot& slot : m_slots) {
        const SEntryControlTable& row = *slot.Row;
        if (row.stored == 0)
            continue;
        if (row.maxCount == 0) {
            const int r = GetRegistry(key, row.keyName, -1);
            if (r != 0 && r != static_cast<int>(ERROR_FILE_NOT_FOUND))
                return r;
            continue;
        }
        // Lists are not cleared first: with 5 items in memory and 3 values in the store, items 3
        // and 4 keep their old contents. A list item is appended only once its value has been read
        // successfully.
        for (int i = 0; i < row.maxCount; ++i) {
            const int r = GetRegistry(key, row.keyName, i);
            if (r == static_cast<int>(ERROR_FILE_NOT_FOUND))
                break;
            if (r != 0)
                return r;
        }
    }
    return 0;
}

// Measured in UTF-16 units because GetRegistry's buffer holds kMaxStoredUnits of them. A 4096-unit
// text is 8192 bytes written without a terminator and exactly fills the buffer; 4097 units do not
// fit.
const wchar_t* CEntryAccess::FindUnstorableKey(int* index) const {
    auto tooLong = [](const CPropertyItem* item) {
        return item->GetType() == CPropertyItem::PROP_STRING &&
               platform::Utf16Length(static_cast<const CPropertyItemString*>(item)->Text()) >
                   kMaxStoredUnits;
    };
    for (const SSlot& slot : m_slots) {
        if (slot.Row->stored == 0)
            continue;
        if (slot.Row->maxCount == 0) {
            if (tooLong(slot.Property.get())) {
                *index = -1;
                return slot.Row->keyName;
            }
            continue;
        }
        // A stored row with maxCount above 0 was made as a list by CreatePropertyObject, so this
        // cast matches.
        auto* list = static_cast<CPropertyItemMap*>(slot.Property.get());
        for (int i = 0; i < list->GetCount(); ++i) {
            if (tooLong(list->GetAt(i))) {
                *index = i;
                return slot.Row->keyName;
            }
        }
    }
    return nullptr;
}

int CEntryAccess::SetEntry(HKEY key, const wchar_t* subkeyName) {
    // Written, the entry could not be read back: it would be lost at the next load.
    if (int unused = 0; FindUnstorableKey(&unused) != nullptr)
        return static_cast<int>(ERROR_INVALID_DATA);
    // The named subkey under `key` is deleted with its tree before the values are written into
    // `key` itself. A null or empty name skips the delete.
    if (subkeyName != nullptr && *subkeyName != 0) {
        const int r = ClearEntry(key, subkeyName);
        if (r != 0)
            return r;
    }
    // The increment is done unsigned, so INT_MAX wraps to INT_MIN without signed overflow. It
    // changes memory even when a later write fails.
    SetInt(L"version", static_cast<int>(static_cast<unsigned>(GetInt(L"version")) + 1u));
    for (const SSlot& slot : m_slots) {
        const SEntryControlTable& row = *slot.Row;
        int r = 0;
        // Unstored rows are deleted from the registry, so the domain, user and pass parts held in
        // memory are not left there as plain values.
        if (row.stored == 0) {
            r = DelRegistry(key, row.keyName, -1);
        } else if (row.maxCount == 0) {
            r = SetRegistry(key, row.keyName, -1);
        } else {
            // Deleting past the end removes what a longer list left behind.
            for (int i = 0; i < row.maxCount && r == 0; ++i) {
                // With 3 items: items 0–2 are written, then indices 3–127 return kDone and their
                // values are deleted. The loop stops at the first failure.
                r = SetRegistry(key, row.keyName, i);
                if (r == kDone)
                    r = DelRegistry(key, row.keyName, i);
            }
        }
        if (r != 0)
            return r;
    }
    return 0;
}

int CEntryAccess::ClearEntry(HKEY parent, const wchar_t* subkeyName) {
    // Without a name the call would delete `parent` itself.
    if (subkeyName == nullptr || *subkeyName == 0)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    // Absent counts as cleared.
    const LONG r = RegDeleteTreeW(parent, subkeyName);
    return r == ERROR_FILE_NOT_FOUND ? 0 : r;
}

// Keys are matched by name, so the two objects may use different tables. Keys that only this
// object has are left as they are.
void CEntryAccess::CopyObject(const CEntryAccess* from) {
    if (from == nullptr || from == this)
        return;
    for (SSlot& slot : m_slots) {
        const SSlot* source = from->FindSlot(slot.Row->keyName);
        if (source == nullptr)
            continue;
        auto* list = As<CPropertyItemMap>(slot.Property.get(), CPropertyItem::PROP_MAP);
        // A single key copies only when the types match. A list on one side with a single key on
        // the other is skipped.
        if (list == nullptr) {
            CopyValue(*slot.Property, *source->Property);
            continue;
        }
        auto* sourceList = As<CPropertyItemMap>(source->Property.get(), CPropertyItem::PROP_MAP);
        if (sourceList == nullptr)
            continue;
        // The list is cleared and refilled with default items, each then overwritten, up to this
        // row's maxCount: 20 source items copied into a 16-item list keep the first 16.
        list->Clear();
        for (int i = 0; i < sourceList->GetCount() && i < slot.Row->maxCount; ++i) {
            CPropertyItem* item = list->Append(CEntryItemTable::CreateItem(*slot.Row));
            CopyValue(*item, *sourceList->GetAt(i));
        }
    }
}
