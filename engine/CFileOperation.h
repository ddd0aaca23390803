// CFileOperation: everything that changes files for one entry's worker: the decision for one
// matched pair of records (FileCompAndCopy), copies (or hard links from a history generation),
// directory creation with the source's security, removal (deleted, or given to the permanent
// shell delete when "trush" is "True"), directory time alignment (DirSync), the file-list
// bookkeeping of each change, the entry's log lines and the counters. In a dry run (the
// control's CDryRun) every decision is the same, and each act is reported there instead.
// Ownership: owns nothing; the worker keeps it by value with its CEntryControl and rebuilds both
// when its settings change. Threads: the worker's thread only.
//
//   CFileOperation operation(&control, &worker);
//   int r = operation.FileCompAndCopy(side1, side2, inList, list, history);
#pragma once

#include <cstdint>
#include <string>

#include "CDryRun.h"
#include "CEntryControl.h"
#include "CListControl.h"
#include "CRemovalPlan.h"
#include "win_types.h"

class CEndControl;
class CFileAttributes;
class CHistoryAccess;
class CListControl;
class COrderingMap;
class CPassFiles;
class CEntryAccess;
class CLogFile;
class CCounter;

class CFileOperation {
  public:
    CFileOperation(CEntryControl* control, CEndControl* stopFlag);
    virtual ~CFileOperation();

    // What one matched pair needs. `inList`: the file list holds the item. 0 when done or
    // nothing to do; -1, -4 (two-way removal of side 1 refused) or -5 (removal of side 2
    // refused) on failure.
    int FileCompAndCopy(CFileAttributes* side1, CFileAttributes* side2, int inList,
                        CListControl* list, CHistoryAccess* history);
    // A file copy (or hard link from `historyFolders`) or a directory creation. 0 done; 1 left
    // alone because "trush" is "None" or because `from` cannot be made anew (a socket; a device
    // node without root: passed over, no failure); -1 or an error code on failure.
    int CopyFileOrDirectory(CFileAttributes* from, CFileAttributes* to,
                            COrderingMap* historyFolders, int overwrite);
    int AddAndCopy(CListControl* list, CFileAttributes* from, CFileAttributes* to,
                   COrderingMap* historyFolders, int overwrite, int inList);
    int RemoveAndDelete(CListControl* list, CFileAttributes* record, int allowShell);
    int RemoveFileOrDirectory(CFileAttributes* record, int allowShell);
    int RemoveDirectoryReEnt(CFileAttributes* record);
    int RemoveFileEntry(CFileAttributes* record, const wchar_t* trushValue, int isDirectory);
    // The two time arguments are not used.
    int CreateNewDir(CFileAttributes* from, const wchar_t* toLongPath, FILETIME* creationTime,
                     FILETIME* lastWriteTime);
    int MakeDirectory(CFileAttributes* from, const wchar_t* toLongPath, FILETIME* creationTime,
                      FILETIME* lastWriteTime);
    // Gives two directories the same last-write time: 0, or -1.
    int DirSync(CFileAttributes* side1Dir, CFileAttributes* side2Dir);

    // Where removals wait until the merge is over (null: they happen at once).
    void SetRemovalPlan(CRemovalPlan* plan) { m_plan = plan; }
    // One planned removal, unless its item changed or came back on the other side since: 0
    // removed, 1 left for the next run, -1 failed (logged and counted).
    int RemovePlanned(const SPlannedRemoval& removal, CListControl* list);

  private:
    [[nodiscard]] CPassFiles* Filter() const;
    [[nodiscard]] CEntryAccess* Entry() const;
    [[nodiscard]] CLogFile* Log() const;
    [[nodiscard]] bool Stopping() const;
    // Where a run that changes nothing reports each act instead; null when it acts.
    [[nodiscard]] CDryRun* DryRun() const;
    void Report(EDryRunAction action, wchar_t kind, std::wstring path, std::wstring other = {});
    [[nodiscard]] bool IsKey(const wchar_t* key, const wchar_t* value) const;
    // The filter passes `record` over.
    [[nodiscard]] bool Excluded(CFileAttributes* record) const;
    void CountError();
    // "ERRO (F) LockFile Failed ..." unless the file vanished.
    void LogLockFailure(CFileAttributes* record, DWORD error);
    // "ERRO (k) DeleteFile Failed ..." with the last error, counted.
    void LogRemovalFailure(wchar_t kind, CFileAttributes* record);
    // One of the exception lines ("... ErrorInfo = [%d][%s]") with the last error.
    void LogException(const wchar_t* format);
    // Unless fastcomp: a short pause that keeps the machine responsive in long removals.
    void Breathe() const;
    int OneWay(CFileAttributes* side1, CFileAttributes* side2, bool s, bool t, CListControl* list,
               COrderingMap* folders);
    int TwoWay(CFileAttributes* side1, CFileAttributes* side2, bool s, bool t, bool inList,
               CListControl* list, COrderingMap* folders);
    // Two-way, remembered, gone from the other side: the removal goes on to the other side when
    // `present` is as the list saw it (a directory with all it holds); else the change wins.
    int SideGone(CFileAttributes* present, CFileAttributes* absent, int side, CListControl* list,
                 COrderingMap* folders);
    // Both changed: the newer wins and the other is kept under a conflict name beside it.
    int Conflict(CFileAttributes* side1, CFileAttributes* side2, CListControl* list);
    [[nodiscard]] std::wstring ConflictName(CFileAttributes* record, int side) const;
    // Whether `record` is what the list saw on `side`.
    bool Unchanged(CFileAttributes* record, int side, const SListedState& state);
    // Whether everything below `directory` is what the list saw on `side` (without a list: only
    // counts); `*items` gets the number of items, the directory included.
    bool TreeUnchanged(CFileAttributes* directory, int side, CListControl* list,
                       std::int64_t* items);
    int PlanRemoval(CFileAttributes* record, CFileAttributes* other, int side, bool inList,
                    CListControl* list, std::int64_t items = 1);
    int LockedCopy(CListControl* list, CFileAttributes* from, CFileAttributes* to,
                   COrderingMap* folders, bool fromSide1);
    // The copy, then (two-way) both sides' state into the list.
    int CopyAndRemember(CListControl* list, CFileAttributes* from, CFileAttributes* to,
                        COrderingMap* historyFolders, int overwrite, bool fromSide1);
    int Remember(CListControl* list, CFileAttributes* side1, CFileAttributes* side2);
    // A hard link to an unchanged copy in the newest generation that has one: true when made.
    bool LinkFromHistory(CFileAttributes* from, CFileAttributes* to, COrderingMap* folders);

    CEntryControl* m_control;
    CEndControl* m_stopFlag;
    CCounter* m_counter;
    CRemovalPlan* m_plan = nullptr;
    // The item's settings, read once by FileCompAndCopy (or RemovePlanned).
    int m_tolerance = 0;
    bool m_twoWay = false;
};
