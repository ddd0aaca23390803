// CFileTracking: the enumerator of one tree (a folder, an archive) that the engine merges with
// the other side and the file list. It delivers records in ascending order of relative paths
// (CFileNameInfo::equals), then one end-marker record. What the walk passes over because of a
// fault (a directory it cannot read) it records as a problem, which the run counts and logs.
// Ownership: the tracker owns every record it hands out; a record stays valid until the next
// call on the tracker. Threads: one thread at a time per tracker; the problems may be recorded
// by a reader thread of the tracker and taken by the caller's (guarded by their own lock).
//
//   tracker.SetPath(root);
//   for (CFileAttributes* r = tracker.GetNext(); r != nullptr && !r->GetEOF();
//        r = tracker.GetNext())
//       Use(*r);                      // null: the tracker has already reported the failure
//   for (const STrackingProblem& p : tracker.TakeProblems()) CountAndLog(p);
//   tracker.Close();
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "CFileAttributes.h"

class CPassFiles;
#include "win_types.h"

// Something a walk met and passed over that makes the run fail, though the walk goes on.
struct STrackingProblem {
    enum class EKind {
        // A directory (the root or below) that cannot be listed: it and its contents are left
        // out of the run, never taken as empty.
        UNREADABLE_DIRECTORY,
        // Names of one directory that differ only in letter case: one item in the merge order
        // but several on disk; every one of them is left out rather than one copied onto
        // another.
        NAME_CLASH,
    };
    EKind kind;
    // The Windows error code, 0 when the kind says all.
    DWORD error;
    // The absolute path of the item.
    std::wstring path;
    // NAME_CLASH: the other names, in the same directory.
    std::vector<std::wstring> others;
};

class CFileTracking {
  public:
    CFileTracking() = default;
    CFileTracking(const CFileTracking&) = delete;
    CFileTracking& operator=(const CFileTracking&) = delete;
    virtual ~CFileTracking();

    // Restarts at the first record; 0 on success.
    virtual long MoveFirst() = 0;
    // The next record; after the last one a record whose end marker is set; null on failure.
    // Excluded records are never returned.
    virtual CFileAttributes* GetNext() = 0;
    // Releases what the enumeration holds; 0 on success.
    virtual long Close() = 0;
    // Sets the root (a directory, an archive) and restarts; the result tells whether the root
    // can be reached.
    virtual int SetPath(const std::wstring& root) = 0;
    // Logs on to the network resource of the root; 0 on success.
    virtual int UserAuth(const wchar_t* domain, const wchar_t* user, const wchar_t* password) = 0;
    // A record for `name`, a path relative to the root, valid until the next call; null when
    // nothing can be created in the tree.
    virtual CFileAttributes* CreateTemporaryName(const wchar_t* name) = 0;

    // The problems recorded since the last call (or the start of the walk), oldest first. Any
    // thread. Complete once the end record has been delivered.
    [[nodiscard]] std::vector<STrackingProblem> TakeProblems();

  protected:
    // Any thread.
    void RecordProblem(STrackingProblem problem);
    // A listed name that clashes with `others`: all of them (with their contents) are passed
    // over for the rest of the run, on both sides, and the clash is recorded.
    void PassOverClash(CPassFiles* filter, CFileAttributes& record,
                       const std::vector<std::wstring>& others);
    // Forgets the problems of an earlier walk; call where a new walk starts.
    void ClearProblems();

  private:
    std::mutex m_problemLock;
    std::vector<STrackingProblem> m_problems;  // guarded by m_problemLock
};
