// CLZHFileTracking: the tracker of an entry side that names an LZH archive. MoveFirst lists the
// whole archive (CArchiveControl) into a listing sorted by PathNameComp; GetNext hands out one
// member record (CLZHFileAttributes) after another in the folder trackers' order, then the end
// record. A read-only tree: nothing can be created in it (CreateTemporaryName is null).
// What the listing holds:
//   - every file and stored directory, with the archive's last-write time and size;
//   - every directory above a member, also where the archive stores none, so that the tree has
//     no hole (its time: that of its newest member);
//   - names equal under PathNameComp once (the first in the archive); a directory keeps the
//     spelling it was first listed with, and the members below it follow that spelling;
//   - no symbolic link, and no member whose name is absolute, climbs with "..", or is empty:
//     such a member is passed over and reported once per tracker (event 0xC00001F6).
// A damaged archive or one that cannot be opened: MoveFirst returns the Windows code, reports it
// (event 0xC00001F6, once until a listing succeeds again), and GetNext returns null until a
// MoveFirst succeeds. A missing archive lists as empty.
// Ownership: owns its listing and records; the filter is the caller's and must outlive the
// tracker. Threads: one thread at a time (there is no reader thread).
//
//   CLZHFileTracking tracker(&filter, noSubdirectories);
//   tracker.SetPath(L"/data/docs.lzh");
//   if (tracker.MoveFirst() != 0) Abandon();
//   for (CFileAttributes* r = tracker.GetNext(); r != nullptr && !r->GetEOF();
//        r = tracker.GetNext())
//       Use(*r);                          // r->CopyTo(target, 0) brings a file out
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "CFileTracking.h"
#include "CLZHFileAttributes.h"
#include "win_types.h"

class CPassFiles;
struct SLZHMember;

class CLZHFileTracking : public CFileTracking {
  public:
    // `filter`: records it passes over are not delivered, nor is anything below an excluded
    // directory (as a folder tracker does not enter one); null: everything is delivered.
    // `noSubdirectories`: only the files directly in the archive's top level.
    explicit CLZHFileTracking(CPassFiles* filter = nullptr, int noSubdirectories = 0);
    ~CLZHFileTracking() override;

    // Lists the archive anew. 0, also for a missing archive (an empty listing); else the
    // Windows code: ERROR_INVALID_DATA for a damaged archive, the opening's code otherwise.
    long MoveFirst() override;
    // The next record, the end record after the last one (again on every further call), or
    // null after a failed MoveFirst.
    CFileAttributes* GetNext() override;
    // 0; nothing is held between calls.
    long Close() override;
    // The archive's path. 1.
    int SetPath(const std::wstring& root) override;
    // 0: an archive needs no logon.
    int UserAuth(const wchar_t* domain, const wchar_t* user, const wchar_t* password) override;
    // Null: nothing can be created inside an archive.
    CFileAttributes* CreateTemporaryName(const wchar_t* name) override;

  private:
    struct SEntry {
        WIN32_FILE_ATTRIBUTE_DATA Data{};
        std::optional<std::uint64_t> Offset;  // none for a directory only implied
    };
    struct SPathOrder {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    using Listing = std::map<std::wstring, SEntry, SPathOrder>;

    DWORD GetFileList();
    void AddMember(const SLZHMember& member);
    void ReportRefused(const SLZHMember& member);

    CPassFiles* m_filter;
    int m_noSubdirectories;
    std::wstring m_archive;
    Listing m_listing;
    Listing::const_iterator m_position;
    std::wstring m_skipBelow;  // the subtree of an excluded directory, with its separator
    CLZHFileAttributes m_current;
    bool m_failed = false;
    bool m_failureReported = false;
    std::set<std::wstring> m_refusedReported;  // stored names, for this archive
};
