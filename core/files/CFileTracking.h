// CFileTracking: the enumerator of one tree (a folder, an archive) that the engine merges with
// the other side and the file list. It delivers records in ascending order of relative paths
// (CFileNameInfo::equals), then one end-marker record.
// Ownership: the tracker owns every record it hands out; a record stays valid until the next
// call on the tracker. Threads: one thread at a time per tracker.
//
//   tracker.SetPath(root);
//   for (CFileAttributes* r = tracker.GetNext(); r != nullptr && !r->GetEOF();
//        r = tracker.GetNext())
//       Use(*r);                      // null: the tracker has already reported the failure
//   tracker.Close();
#pragma once

#include <string>

#include "CFileAttributes.h"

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
};
