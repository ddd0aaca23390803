// COrderingMap: text keys to untyped pointers, in insertion order, reachable by key and by
// position. Keys are unique and compared exactly (case-sensitive). Holds tens to hundreds of
// items, so lookups are linear.
// Ownership: the map owns its keys, never its values; callers free values themselves.
// Threads: not thread-safe; COrderingMapLock is the locked form.
//   COrderingMap map;
//   map.Add(L"b", pb);  map.Insert(0, L"a", pa);     // order a, b
//   for (int i = 0; i < map.GetCount(); ++i) Use(map.GetKeyAt(i), map.GetAt(i));
// Positions run from 0 to GetCount(); position GetCount() is the end (lookups give null there).
#pragma once

#include <string>
#include <vector>

#include "CTest.h"

class COrderingMap : public CTest {
  public:
    COrderingMap() = default;
    ~COrderingMap() override;
    COrderingMap(const COrderingMap&) = delete;
    COrderingMap& operator=(const COrderingMap&) = delete;

    int test() override { return 0; }

    // Removes the item at `position` (its value is not freed); 0. Out of range: nothing happens.
    virtual int RemoveAt(int position);
    // Insert(GetCount(), key, value).
    virtual int Add(const wchar_t* key, void* value);
    // Removes the item with `key` if there is one (its value is not freed); 0.
    virtual int Remove(const wchar_t* key);
    // An existing `key` gets `value` and keeps its position; otherwise a new item goes before
    // `position` (GetCount() appends; out of range is clamped). 0, or -1 for a null key.
    virtual int Insert(int position, const wchar_t* key, void* value);
    virtual int GetCount() const;
    // Whether `key` is present (its value may be null).
    virtual bool Contains(const wchar_t* key) const;
    // Value of `key`; null when absent.
    virtual void* GetAt(const wchar_t* key) const;
    // Value at `position`; null at (or beyond) the end.
    virtual void* GetAt(int position) const;
    // The map's own key text at `position`, valid until that item changes; null at the end.
    virtual const wchar_t* GetKeyAt(int position) const;
    // Exchanges key and value of two positions; -1 when either is not an item, else 0.
    virtual int Swap(int a, int b);
    // Replaces the value of `key`; -1 when there is no such key, else 0.
    virtual int SetAt(const wchar_t* key, void* value);

  protected:
    // Position of `key`, or GetCount() when absent.
    int Find(const wchar_t* key) const;

  private:
    struct SItem {
        std::wstring Key;
        void* Value;
    };

    bool IsItem(int position) const;

    std::vector<SItem> m_items;
};
