// CListBatch: the file list's changes of one run, committed in batches: after a directory once a
// second has passed, or every few thousand changes. Before each commit both trees' file
// systems are synced, so the copies a commit records are on disk first: after a crash the list
// may be older than the trees, never newer (a list that remembers a copy the crash undid would
// have the next run delete the surviving original).
// Ownership: refers to the list, owns nothing. Threads: the worker's.
//
//   CListBatch batch(list, side1Root, side2Root);
//   for (each item) { Handle(item); batch.Checkpoint(directoryEnded); }
//   batch.Finish();              // also on destruction
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <string>

class CListControl;

class CListBatch {
  public:
    // With a null list (a one-way run) nothing is kept, so nothing is synced either.
    CListBatch(CListControl* list, std::wstring side1Root, std::wstring side2Root);
    CListBatch(const CListBatch&) = delete;
    CListBatch& operator=(const CListBatch&) = delete;
    ~CListBatch();

    // After one item; commits when the batch is due.
    void Checkpoint(bool directoryEnded);
    // Commits what is left and ends the batching: 0, or -1 when the trees could not be synced
    // (the batch is then rolled back: the list stays as old as the trees may be) or the commit
    // failed.
    int Finish();

  private:
    void Commit(bool again);
    // Both trees' file systems: true when both are synced.
    bool SyncTrees();
    // Once a batch holds a few hundred changes: what was written so far (the copies, the user's
    // edits, other programs' writes) starts going to disk beside the walk, so the sync before
    // the commit finds little left to do.
    void StartEarlyFlush();

    CListControl* m_list;
    std::wstring m_side1Root;
    std::wstring m_side2Root;
    std::chrono::steady_clock::time_point m_last;
    bool m_open = false;
    bool m_failed = false;
    std::future<void> m_earlyFlush;  // waited for before the commit's own sync
};
