// CEntryAccess: typed access to one key set (the keys of one table) held as property objects,
// and its reading from and writing to the values of one registry key. Keys not in the table
// and type mismatches give null, 0 or -1, never a throw.
// Registry form: a single key under its own name, item i of a list key under the key name and
// i+1 ("except1"); integers REG_DWORD, texts REG_SZ without NUL, booleans REG_SZ "True"/"False".
// An empty single text is an absent value; an empty list item is an empty REG_SZ, so that the
// items after it (and the parallel schedule lists) survive a reload.
// Ownership: the table is static and not owned; the property objects are. Texts and blocks
// handed out point into them and stay valid until that key changes or the object dies.
// Threads: none of this locks; one thread at a time.
//   CEntryAccess keys(CEntryItemTable::MailTable);
//   keys.SetString(L"mailto", keys.GetCount(L"mailto"), L"a@example.org");   // appends
//   if (keys.GetEntry(hkey) == 0) Use(keys.GetString(L"server"));
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "COrderingMap.h"
#include "CPropertyItem.h"
#include "SEntryControlTable.h"
#include "registry.h"

class CEntryAccess {
  public:
    explicit CEntryAccess(const SEntryControlTable* table);
    virtual ~CEntryAccess();
    CEntryAccess(const CEntryAccess&) = delete;
    CEntryAccess& operator=(const CEntryAccess&) = delete;

    // Single keys. Unknown key or another type: null, 0, 0, null.
    const wchar_t* GetString(const wchar_t* key) const;
    int GetInt(const wchar_t* key) const;
    int GetBool(const wchar_t* key) const;
    // See CPropertyItemObject::Get for `length`.
    const char* GetObjectW(const wchar_t* key, int* length) const;
    // 0, or -1 for an unknown key or another type. SetBool keeps the integer as given; a null
    // text is empty. SetObject throws CMirroringException when the copy cannot be allocated.
    int SetString(const wchar_t* key, const wchar_t* text);
    int SetInt(const wchar_t* key, int value);
    int SetBool(const wchar_t* key, int value);
    int SetObject(const wchar_t* key, const char* bytes, int length);

    // Item `index` of a list key, reached through GetItem (so an index at or past the end
    // appends one item). As above, except that GetInt gives -1 when it fails.
    const wchar_t* GetString(const wchar_t* key, int index);
    int GetInt(const wchar_t* key, int index);
    int GetBool(const wchar_t* key, int index);
    const char* GetObjectW(const wchar_t* key, int index, int* length);
    int SetString(const wchar_t* key, int index, const wchar_t* text);
    int SetInt(const wchar_t* key, int index, int value);
    int SetBool(const wchar_t* key, int index, int value);
    int SetObject(const wchar_t* key, int index, const char* bytes, int length);

    // Item `index` of a list key; an index at or past the end appends one item at the row's
    // default and returns it. Null for an unknown key, a single key, a negative index, or a
    // full list (the registry holds no more than the row's maxCount items).
    CPropertyItem* GetItem(const wchar_t* key, int index);
    // Items of a list key; -1 for an unknown key or a single key.
    int GetCount(const wchar_t* key) const;
    // index < 0: resets the key (CPropertyItem::DeleteItem). Otherwise removes item `index` of a
    // list key, later items moving down. 0, or -1 for an unknown key, an empty list or an index
    // that is not an item.
    int DeleteItem(const wchar_t* key, int index);

    // The first stored key (with a list item's index, -1 for a single key) whose text is
    // longer than a read of the store takes, which SetEntry refuses; null when every value fits.
    [[nodiscard]] const wchar_t* FindUnstorableKey(int* index) const;
    // The most UTF-16 units a stored text may have.
    static constexpr std::size_t kMaxStoredUnits = 4096;

    // Reads every stored key from the values of `key`: absent values keep what is in memory, a
    // list ends at its first absent value. 0, the registry's code, or -1 for a value whose type
    // cannot become its key's type.
    int GetEntry(HKEY key);
    // Deletes the subkey `subkeyName` of `key` (when named), raises "version" by one and writes
    // every key; values past a list's end are deleted. 0 or the first failure's code;
    // ERROR_INVALID_DATA, with nothing changed, when a text could not be read back
    // (FindUnstorableKey).
    int SetEntry(HKEY key, const wchar_t* subkeyName);
    // Deletes the subkey `subkeyName` of `parent` with everything below it. 0 when deleted or
    // absent, else the registry's code (ERROR_INVALID_PARAMETER for a missing name).
    int ClearEntry(HKEY parent, const wchar_t* subkeyName);

  protected:
    // Every key of `from` whose name and type this table shares; lists are replaced whole.
    void CopyObject(const CEntryAccess* from);
    // One value each; index -1 for a single key. SetRegistry gives 2 for a list index past the
    // end (nothing written); DelRegistry counts an absent value and ERROR_NO_TOKEN as done.
    int GetRegistry(HKEY key, const wchar_t* keyName, int index);
    int SetRegistry(HKEY key, const wchar_t* keyName, int index);
    int DelRegistry(HKEY key, const wchar_t* keyName, int index);
    void InitEntry();
    void FreeEntry();

  private:
    struct SSlot {
        const SEntryControlTable* Row;
        std::unique_ptr<CPropertyItem> Property;
    };

    static std::wstring GetRegEntryName(const wchar_t* keyName, int index);
    const SSlot* FindSlot(const wchar_t* key) const;
    // The property of a single key, or item `index` of a list key (through GetItem).
    CPropertyItem* Target(const wchar_t* key, int index);
    int Store(HKEY key, const wchar_t* keyName, int index);

    const SEntryControlTable* m_table;
    // Key name to its SSlot in m_slots; m_slots is not resized between InitEntry and FreeEntry.
    COrderingMap m_map;
    std::vector<SSlot> m_slots;
};
