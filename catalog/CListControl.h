// CListControl: the file list of one entry, the third sequence the tree matching reads beside the
// two folder trees. It delivers remembered entries as records in the trackers' order, ending with
// the end record, and takes each change inside a transaction (Begin, Add or Remove, then Commit
// or RollBack) so that it never remembers an operation that did not happen.
// Ownership: the list owns the record GetNext hands out; it stays valid until the next call.
// Threads: one thread at a time (the worker's).
//
//   list->Open();
//   list->MoveFirst();
//   for (CFileAttributes* r = list->GetNext(); r != nullptr && !r->GetEOF(); r = list->GetNext())
//       Match(*r);
//   list->Begin();  list->Add(record);  ok ? list->Commit() : list->RollBack();
//   list->Close();
#pragma once

#include <cstdint>
#include <string>

#include "CFileAttributes.h"

// What each side held when a run last left the item equal on both: a two-way run tells a side
// that changed since from one that did not. Lists written before it was kept know nothing.
struct SListedState {
    // The attribute word stored with the item (its kind), also when nothing else is known.
    DWORD Attributes = 0;
    bool Known = false;
    FILETIME Side1Time{};
    FILETIME Side2Time{};
    std::uint64_t Side1Size = 0;
    std::uint64_t Side2Size = 0;
};

class CListControl {
  public:
    CListControl();
    CListControl(const CListControl&) = delete;
    CListControl& operator=(const CListControl&) = delete;
    virtual ~CListControl() = 0;

    // Makes the list usable (creating its store if needed); 0 on success.
    virtual int Open() = 0;
    // Ends delivery; 0.
    virtual int Close() = 0;
    // Starts delivery from the first entry; non-zero when delivery cannot start.
    virtual int MoveFirst() = 0;
    // The next entry, the end record after the last one, or null on failure. After the end
    // record callers call MoveFirst before asking again.
    virtual CFileAttributes* GetNext() = 0;
    virtual int Begin() = 0;
    virtual int Commit() = 0;
    virtual int RollBack() = 0;
    // Remembers the entry named by the record's relative path; a directory record also makes
    // it known as a parent of later entries.
    virtual int Add(CFileAttributes& record) = 0;
    // Forgets the entry; a directory takes everything below it along.
    virtual int Remove(CFileAttributes& record) = 0;

    // What the list remembers of the record GetNext returned last.
    [[nodiscard]] const SListedState& GetState() const { return m_state; }
    // Remembers an item that both sides hold equal now, with each side's state; an item of
    // another kind is replaced (a directory with everything below it). 0 or -1.
    virtual int Remember(CFileAttributes& side1, CFileAttributes& side2);
    // What the list remembers of the record's relative path: 1 with `state` filled, 0 when it
    // remembers nothing, -1 when it cannot tell.
    virtual int Lookup(CFileAttributes& record, SListedState* state);
    // How many items (files and directories) the list remembers; -1 when it cannot tell.
    virtual std::int64_t CountRemembered();
    // How many rows the open transaction changed (a commit of none needs nothing made durable);
    // a list that cannot tell answers 1.
    virtual std::int64_t CountChanges();
    // The pair of directories the list belongs to; Open refuses a list of another pair.
    virtual void BindPair(const std::wstring& side1, const std::wstring& side2);

  protected:
    // The end record until a derived list fills it.
    CFileAttributes m_record;
    SListedState m_state;
    // The list's own file, for lists kept in a file.
    std::wstring m_path;
};
