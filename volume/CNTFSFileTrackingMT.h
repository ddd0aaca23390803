// CNTFSFileTrackingMT: the tracker of a folder tree for the engine. A reader thread walks the
// tree from the root (pre-order, each directory's entries in PathNameComp order, a
// subdirectory's subtree right after its own record) and feeds a bounded queue; GetNext takes
// the records off it, leaves out what the exclusion filter passes over, and ends with the end
// record. Records carry the listing's attribute word and last-write time, so delivering one
// costs no file-system call. Links are delivered as records of their own and never entered.
// A directory that cannot be read is added to the filter's run-time set (it and everything
// below it stay out of the run) and recorded as a problem (CFileTracking::TakeProblems); a root
// that cannot be read or has gone makes GetNext return null.
// Ownership: owns its thread, queue and records; the filter is the caller's and must outlive
// the tracker. Threads: the engine's worker calls everything; Close may also come from another
// thread to stop a run; the reader thread is internal.
//
//   CNTFSFileTrackingMT tracker(&filter, report, noSubdirectories, 256);
//   tracker.SetPath(L"/data");
//   if (tracker.MoveFirst() != 0) Abandon();
//   for (CFileAttributes* r = tracker.GetNext(); r != nullptr && !r->GetEOF();
//        r = tracker.GetNext())
//       Use(*r);
//   tracker.Close();
#pragma once

#include <mutex>
#include <string>

#include "CFileTracking.h"
#include "CMTQueue.h"
#include "CNTFSFileAttributes.h"
#include "CNTFSUserAuth.h"
#include "CThreading.h"
#include "win_types.h"

class CDirInfo;
class CPassFiles;

class CNTFSFileTrackingMT : public CFileTracking, public CThreading, public CNTFSUserAuth {
  public:
    // `report`: an unreadable root is an error event. `noSubdirectories`: only the files
    // directly in the root. `capacity`: the queue's bound (256 for side 1, 384 for side 2).
    CNTFSFileTrackingMT(CPassFiles* filter, BYTE report, int noSubdirectories, int capacity);
    ~CNTFSFileTrackingMT() override;

    // Stops a walk still running, then starts a complete new one on a new reader thread.
    // 0, or -1 when the thread cannot be started.
    long MoveFirst() override;
    // The next record, the end record after the last, or null when the root cannot be read.
    // Once Close has been called, the current record again, at once.
    CFileAttributes* GetNext() override;
    // Stops the walk: the reader leaves at its next entry, a waiting GetNext returns. 0.
    long Close() override;
    // The root (with or without a trailing separator). A network root ("//server/share/...")
    // goes to the logon; a local root is checked: a root that was there and has gone is
    // reported once (event 0xC00001F6, with the report flag). 1 when reachable, else 0.
    int SetPath(const std::wstring& root) override;
    int UserAuth(const wchar_t* domain, const wchar_t* user, const wchar_t* password) override;
    // The record for root + `name` (a relative path), read from the file system; null when no
    // such path can be formed.
    CFileAttributes* CreateTemporaryName(const wchar_t* name) override;

  protected:
    void run() override;

  private:
    using Item = CQueueItem<CNTFSFileAttributes>;

    // The whole walk: 0 when it ran to its end, 1 when it failed or was stopped.
    int Walk(const std::wstring& root);
    // Lists `dir`; handles a failure as the walk requires. 0 to go on, 1 to end the walk.
    int Enter(const std::wstring& root, CDirInfo& dir);
    void PushFailure(const std::wstring& root);
    Item GetItem();
    bool IsPassed(CNTFSFileAttributes& record);

    // Written by SetPath, copied by the reader at the start of each walk.
    std::mutex m_rootLock;
    std::wstring m_root;
    CPassFiles* m_filter;
    CNTFSFileAttributes m_current;
    CNTFSFileAttributes m_temporary;
    BYTE m_report;
    int m_reported = 0;  // the reader's: an unreadable root has been reported
    int m_noSubdirectories;
    int m_reachable = 1;
    Item m_endItem{QUEUE_ITEM_RECORD, CNTFSFileAttributes()};
    CMTQueue<CNTFSFileAttributes> m_queue;
};
