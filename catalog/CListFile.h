// CListFile: the file list in the older block format (ListFileFormat.h): the remembered
// relative paths in delivery order, chained item by item, with a free chain for reuse, read and
// written through a cache of 256 blocks. The engine keeps no lists in it any more: it recognises
// such a file at an entry's `dic` path (IsFileList) and converts it to the database list
// (ListFileConversion.h). The list stores paths only: a delivered record has no attributes.
// A file that is not a well-formed list (another magic, a header or a chain pointing outside
// the file, a name whose pieces do not add up, a chain that loops) is refused: Open or GetNext
// fails with event 0xC000012F and the file is left as it is.
// Failures are events: 0xC000012D opening, 0xC000012E writing or flushing, 0xC000012F reading,
// 0xC0000130 closing, 0xC0000131 cache or seek, 0xC0000132 flushing a new block, 0xC0000133
// truncating, 0xC000006A an unexpected exception (with the operation's name).
// Ownership: owns its file handle, cache and the record GetNext returns (valid until the next
// call). Threads: one thread at a time.
//
//   CListFile list(L"/data/list.lst", 0);
//   if (list.Open() != 0) Fail();
//   list.MoveFirst();
//   for (CFileAttributes* r = list.GetNext(); r != nullptr && !r->GetEOF(); r = list.GetNext())
//       Use(r->GetRelPath());
//   list.Begin();  list.Add(record);  list.Commit();  list.Close();
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CListCaches.h"
#include "CListControl.h"
#include "ListFileFormat.h"
#include "block_file.h"

class CListFile : public CListControl {
  public:
    // `recreate`: the next Open empties the file and starts a new list.
    CListFile(const wchar_t* path, int recreate);
    ~CListFile() override;

    void SetReCreate(int flag) { m_recreate = flag; }

    // Opens the file, formatting it when it is new (missing or empty). 0; -1 it cannot be
    // opened or made; -2 it cannot be read; -3 a new header cannot be written; -4 the header
    // block cannot be had; -5 an unexpected exception; -6 it is not a well-formed list.
    int Open() override;
    // Writes everything back and closes the file. 0; -1 the close failed; -2 the flush failed.
    int Close() override;
    // Delivery starts again from the top. 0.
    int MoveFirst() override;
    // The next stored path (as the record's relative path), the end record after the last, or
    // null when the chain is damaged or cannot be read.
    CFileAttributes* GetNext() override;
    // Nothing to do: a change is staged by Add or Remove and applied by Commit. 0.
    int Begin() override;
    // Applies the staged change: an added name goes in before the current name (after the
    // last delivered one at the end, before the top when none was delivered yet); a removal
    // takes the current name out. Nothing staged: nothing to do. 0 or -1.
    int Commit() override;
    // Drops a staged Add (its items stay free, blocks it added stay in the file). 0 or -1.
    int RollBack() override;
    // Stages the record's relative path (an empty one is ignored). One change is staged at a
    // time: a second Add replaces the first. 0, or -1 (a path longer than 65535 code units, the
    // file cannot grow).
    int Add(CFileAttributes& record) override;
    // Stages the removal of the current (last delivered) name; the record is not looked at.
    // 0, or -1 when no name is current.
    int Remove(CFileAttributes& record) override;

    // True when `path` holds a list file of version 1 (its first block read whole). A missing
    // file is created empty (false). Throws the Windows error code as an `int` when the file
    // cannot be opened (event 0xC000012D) or read (event 0xC000012F).
    static bool IsFileList(const wchar_t* path);

  private:
    using SListPosition = listfile::SListPosition;
    using SListItem = listfile::SListItem;

    enum EPending { PENDING_NONE = 0, PENDING_ADD = 1, PENDING_REMOVE = 2, PENDING_INITIAL = 4 };

    int ReCreate();
    int InitHeader();
    int NewBlock(std::int32_t n);
    int CheckHeader();
    [[nodiscard]] listfile::SListHeader Header() const;
    void SetHeader(const listfile::SListHeader& header);
    [[nodiscard]] bool IsValid(const SListPosition& p) const;
    int GetItemByPosition(SListItem* item, const SListPosition& p);
    int PutItem(const SListItem& item, const SListPosition& p);
    int LinkItem(const SListPosition& a, const SListPosition& b);
    // Makes `p` the first of its chain (no previous item) and stores it in the header's `field`.
    int SetHeaderPosition(const SListPosition& p, SListPosition listfile::SListHeader::*field);
    int SetTopItem(const SListPosition& p);
    int SetSpaceItem(const SListPosition& p);
    // The position after the name whose piece is at `p` (null at the end of the chain).
    int GetNextName(SListPosition* out, const SListPosition& p);
    // The position of the last piece of the name whose piece is at `p`.
    int GetEndOfName(SListPosition* out, const SListPosition& p);
    // The name starting at `p`, checked piece by piece.
    int GetName(std::wstring* name, const SListPosition& p);
    // Where the gap before the current name is followed: the name GetNext delivers next when
    // none is current, and what an added name is linked in before.
    int FollowingOfGap(SListPosition* out);
    int CommitAdd();
    int CommitRemove();
    int CommitAll();
    CFileAttributes* Deliver(const SListPosition& p);
    // Ends delivery after a damaged chain: null.
    CFileAttributes* Fail();

    platform::BlockFile m_file;
    std::unique_ptr<CListCaches> m_cache;
    std::uint8_t* m_header = nullptr;  // block 0, pinned while the file is open
    SListPosition m_current;           // first item of the delivered name
    SListPosition m_previous;          // first item of the name before the gap
    int m_pending = PENDING_INITIAL;
    std::int64_t m_delivered = 0;  // names since MoveFirst: more than the file holds is a loop
    std::wstring m_name;
    CFileAttributes m_item;
    CFileAttributes m_end;
    int m_recreate;
};
