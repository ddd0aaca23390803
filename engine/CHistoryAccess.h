// CHistoryAccess: the generations of directory 2 for one entry with history. Each run mirrors
// into a folder of its own below directory 2, named by the history pattern from the run's start
// time; the oldest folders are deleted so that at most the entry's count remain, and unchanged
// files are hard-linked from the listed folders instead of copied.
//
// The list of folders lives between runs in the named stream of directory 2 that is named by
// the entry's object identifier: UTF-16LE without a byte-order mark, one folder per line ending
// in "\n", upper-cased. A reader drops carriage returns, ends a line at NUL as well, skips empty
// lines and takes a line of any length whole.
//
// Paths here are case-sensitive, so the list in memory keeps each folder's real spelling (keys
// end with the separator; GetFolders gives real paths to link from and RemoveOldHistory deletes
// real folders). A stream line gets its spelling back from the existing folders below directory
// 2: an exact name first, else the one name that differs only in letter case; without either it
// keeps the spelling of the line. A line that names nothing strictly below directory 2, or climbs
// with "." or "..", is passed over: nothing outside directory 2 is ever deleted on its word.
//
// In a dry run (SetDryRun) nothing is made, deleted or written: the run's folder is recorded as
// planned, and each generation a real run would delete is reported.
// Ownership: owns the folder list, which exists from Create to EndRun of a run (null when the
// run keeps no books); the dry-run report is the caller's. Threads: the entry's worker only.
//
//   std::wstring runDir;
//   COrderingMap* folders = history.Create(&runDir, side2, format, now, objectId);
//   bool succeeded = Mirror(side1, runDir, history.GetFolders());
//   if (folders && (succeeded || !history.DropEmptyRunFolder())) {
//       if (succeeded)                   // a failed run never costs an older generation
//           history.RemoveOldHistory(count);
//       history.AddFolder(runDir.c_str());
//       history.SaveHistoryList(side2, objectId);
//   }
//   history.EndRun();
#pragma once

#include <memory>
#include <string>

#include "COrderingMap.h"
#include "win_types.h"

class CDryRun;

class CHistoryAccess {
  public:
    CHistoryAccess();
    CHistoryAccess(const CHistoryAccess&) = delete;
    CHistoryAccess& operator=(const CHistoryAccess&) = delete;
    virtual ~CHistoryAccess();

    // Prepares a run: `*runDir` = side2Path, the pattern `format` and a separator, with the date
    // macros of `time` (the folder is made with its parents when missing); then loads the list
    // from the stream. Returns the list, or null when this run keeps no books because `*runDir`
    // is listed already (the same day's folder, a weekday come round again). An empty `*runDir`
    // means no folder could be named (no side2Path, or a path too long): the run must not go
    // on. Throws CMirroringException when the list cannot be made.
    COrderingMap* Create(std::wstring* runDir, const wchar_t* side2Path, const wchar_t* format,
                         const SYSTEMTIME& time, const wchar_t* objectId);
    // Deletes the oldest folders with everything in them until fewer than `count` remain,
    // dropping each from the list even when it cannot be deleted; nothing when the list holds
    // fewer. A count of 0 or below keeps every folder. The run's own folder is never deleted.
    // 0.
    int RemoveOldHistory(int count);
    // Appends a folder (a listed one keeps its place): the map's result, -1 without a list.
    int AddFolder(const wchar_t* path);
    // Replaces the stream of side2Path and objectId with the list. 0, also without a list; -1
    // when the stream cannot be written.
    int SaveHistoryList(const wchar_t* side2Path, const wchar_t* objectId);
    // The folders, oldest first; null outside a run or when the run keeps no books.
    [[nodiscard]] COrderingMap* GetFolders() const { return m_folders.get(); }
    // For a run that failed: removes the run's folder when it holds nothing and the run keeps
    // books (Create gave a list), so that no empty generation is recorded. True when removed;
    // a folder with contents stays.
    bool DropEmptyRunFolder();
    // Drops the list. 0.
    int EndRun();
    // Null: the runs act.
    void SetDryRun(CDryRun* dryRun) { m_dryRun = dryRun; }

  private:
    bool LoadHistoryList(const wchar_t* objectId);
    [[nodiscard]] bool IsDeletable(const std::wstring& folder) const;

    std::unique_ptr<COrderingMap> m_folders;
    // Directory 2 with its separator, and the run's folder, as Create made them.
    std::wstring m_base;
    std::wstring m_runDir;
    CDryRun* m_dryRun = nullptr;
};
