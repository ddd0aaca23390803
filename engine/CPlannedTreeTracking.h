// CPlannedTreeTracking: the tracker of a directory that a dry run would have made before its
// merge and that does not exist: an empty tree, whose items are all absent, as the new
// directory of a real run would be.
// Ownership: owns its records. Threads: the worker's.
//
//   CPlannedTreeTracking tracker;
//   tracker.SetPath(L"/backup/20260101");
//   tracker.GetNext()->GetEOF();                  // true
#pragma once

#include <string>

#include "CFileTracking.h"
#include "CNTFSFileAttributes.h"

class CPlannedTreeTracking : public CFileTracking {
  public:
    long MoveFirst() override { return 0; }
    CFileAttributes* GetNext() override { return &m_end; }
    long Close() override { return 0; }
    int SetPath(const std::wstring& root) override;
    int UserAuth(const wchar_t*, const wchar_t*, const wchar_t*) override { return 0; }
    CFileAttributes* CreateTemporaryName(const wchar_t* name) override;

  private:
    std::wstring m_root;
    CNTFSFileAttributes m_end;
    CNTFSFileAttributes m_temporary;
};
