// CListSort2: the entries of one directory (attribute word, last-write time, size, name), kept
// unique and in PathNameComp order of their names, so that a walk delivers them in the engine's
// order. A name equal to one already present under that order (differing only in letter case)
// is not delivered: the first one added stays, marked as a clash (kNameClash in dwReserved1),
// and GetClashNames tells the others, so a walk can pass over every name of the clash.
// dwReserved0 travels with its entry: a caller's own tag.
// Ownership: the list owns copies of what it is given. Threads: one thread at a time.
//
//   CListSort2 list;
//   list.add(&findData);  ...
//   list.MoveFirst();
//   for (const wchar_t* name = list.GetNext(); name != CListSort2::EndOfList();
//        name = list.GetNext())
//       Use(*list.GetAttr());     // after the last entry the list is empty
#pragma once

#include <string>
#include <vector>

#include "win_types.h"

class CListSort2 {
  public:
    CListSort2();
    CListSort2(const CListSort2&) = delete;
    CListSort2& operator=(const CListSort2&) = delete;
    virtual ~CListSort2();

    // Inserts the entry's attribute word, last-write time and name; 0. The read position moves
    // to the end. A cFileName without its terminating NUL is refused: ERROR_INVALID_NAME.
    virtual int add(const WIN32_FIND_DATAW* entry);
    // The same for an entry known by its name and attribute word only (no times, no size),
    // with `tag` as its dwReserved0. A name that no cFileName can carry is refused:
    // ERROR_INVALID_NAME.
    int Add(std::wstring name, DWORD attributes, DWORD tag);
    // Read position to the first entry; the current entry becomes all zero.
    virtual void MoveFirst();
    // The next entry's name, with GetAttr filled (attributes, last-write time, size, the clash
    // mark; every other field zero). Past the last entry
    // the list is emptied and EndOfList() is returned, never null.
    virtual const wchar_t* GetNext();
    // The current entry.
    virtual const WIN32_FIND_DATAW* GetAttr() const;
    // The names that the current entry's name clashes with (empty without a clash).
    [[nodiscard]] const std::vector<std::wstring>& GetClashNames() const;
    virtual void Clear();

    // dwReserved1 of an entry whose name clashes with another's.
    static constexpr DWORD kNameClash = 1;

    // What GetNext returns past the last entry: the value -1 as a text pointer.
    static const wchar_t* EndOfList() { return reinterpret_cast<const wchar_t*>(-1); }

  private:
    struct SEntry {
        DWORD Attributes;
        FILETIME LastWrite;
        DWORD SizeHigh;
        DWORD SizeLow;
        DWORD Tag;
        std::wstring Name;
        // The names that fell on this one.
        std::vector<std::wstring> Clashes;
    };
    // Orders the entries once, when reading starts: cheaper than keeping a tree in order while
    // adding. Entries stay where they were added; m_order lists the ones delivered.
    void Sort();

    std::vector<SEntry> m_entries;
    std::vector<std::size_t> m_order;
    std::size_t m_position = 0;
    bool m_sorted = true;
    WIN32_FIND_DATAW m_current{};
    std::size_t m_currentLength = 0;  // of the name in m_current
    std::vector<std::wstring> m_currentClashes;
};
