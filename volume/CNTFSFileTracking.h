// CNTFSFileTracking: the folder tracker without a thread: the same records in the same order as
// CNTFSFileTrackingMT, walked on the caller's thread with a stack of directories (CDirInfo).
// A directory that cannot be read is added to the filter's run-time set and written to the
// entry's log ("ERRO (D) Directory List Failed ..."); an unreadable root is reported as an
// event unless the tracker is quiet, and the walk then delivers just the end record.
// Ownership: owns its stack and records; the filter and the log file are the caller's and must
// outlive the tracker. Threads: one thread at a time.
//
//   CNTFSFileTracking tracker(&filter, &log, 0, 0);
//   tracker.SetPath(L"/data");
//   tracker.MoveFirst();
//   for (CFileAttributes* r = tracker.GetNext(); r != nullptr && !r->GetEOF();
//        r = tracker.GetNext())
//       Use(*r);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CDirInfo.h"
#include "CFileTracking.h"
#include "CNTFSFileAttributes.h"
#include "CNTFSUserAuth.h"
#include "win_types.h"

class CLogFile;
class CPassFiles;

class CNTFSFileTracking : public CFileTracking, public CNTFSUserAuth {
  public:
    // `log` may be null (no log lines). `quiet`: no event for an unreadable root.
    // `noSubdirectories`: only the files directly in the root.
    CNTFSFileTracking(CPassFiles* filter, CLogFile* log, BYTE quiet, int noSubdirectories);
    ~CNTFSFileTracking() override;

    // Back to the first record. 0.
    long MoveFirst() override;
    // The next record, the end record after the last, null after an unexpected failure
    // (event 0xC000006A).
    CFileAttributes* GetNext() override;
    // Nothing to release. 0.
    long Close() override;
    // As CNTFSFileTrackingMT::SetPath, except that a root that has gone is reported whatever
    // the flags, and the walk starts again. 1 when reachable, else 0.
    int SetPath(const std::wstring& root) override;
    int UserAuth(const wchar_t* domain, const wchar_t* user, const wchar_t* password) override;
    CFileAttributes* CreateTemporaryName(const wchar_t* name) override;

  private:
    void Initialize();
    // One step of the walk: a record, the end record, or a directory's failure handled.
    CFileAttributes* GetNextItem();
    // The stack entry at `index`, made when missing.
    CDirInfo& EntryAt(int index);
    // True when listed; a failure is handled (ListFailed) and leaves `dir` unlisted.
    bool ListEntry(CDirInfo& dir);
    void ListFailed(CDirInfo& dir, DWORD code);

    std::wstring m_root;
    std::vector<std::unique_ptr<CDirInfo>> m_dirs;
    int m_depth = 0;  // -1: the walk is over
    CPassFiles* m_filter;
    CLogFile* m_log;
    BYTE m_quiet;
    int m_reported = 0;
    int m_noSubdirectories;
    int m_reachable = 1;
    CNTFSFileAttributes m_current;
    CNTFSFileAttributes m_end;
    CNTFSFileAttributes m_temporary;
};
