// CRemovalPlan: the removals one run has decided on, held back until the merge is over, so that
// a run that would remove too much (past the deletion limit, or because one side stands in for
// a tree that is not there: a fresh mount point, a tree of empty directories) removes nothing.
// Each removal keeps what its item held when it was decided, so an item changed since is left.
// Ownership: owns its entries. Threads: the worker's.
//
//   CRemovalPlan plan;
//   plan.Add({...});                       // while merging
//   if (!limit.Exceeded(plan.GetItems(), remembered, twoWay))
//       for (const SPlannedRemoval& r : plan.GetRemovals()) operation.RemovePlanned(r, list);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CFileAttributes.h"
#include "win_types.h"

struct SPlannedRemoval {
    std::wstring Root;       // the side's root
    std::wstring RelPath;    // the item under it
    std::wstring OtherPath;  // the item's path on the other side, which must stay absent
    int Side = 0;            // 1 or 2
    bool InList = false;     // the list forgets the item once it is removed
    EItemKind Kind = EItemKind::NONE;
    std::uint64_t Size = 0;
    FILETIME LastWrite{};
    std::int64_t Items = 1;  // the item and, for a directory, everything below it
};

class CRemovalPlan {
  public:
    void Add(SPlannedRemoval removal);
    void Clear();
    [[nodiscard]] const std::vector<SPlannedRemoval>& GetRemovals() const { return m_removals; }
    // Items that the removals take, directories with their contents.
    [[nodiscard]] std::int64_t GetItems() const { return m_items; }
    // Whether any removal is on side `side`.
    [[nodiscard]] bool HasSide(int side) const;

  private:
    std::vector<SPlannedRemoval> m_removals;
    std::int64_t m_items = 0;
};
