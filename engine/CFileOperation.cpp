/*
 * Decides and carries out what happens to one pair of records at the same relative path on side 1
 * and side 2: a copy, a new directory, a removal, a conflict copy kept aside, or nothing.
 * FileCompAndCopy checks existence and the exclusion filter, counts the item, reads the direction
 * setting and hands the pair to OneWay or TwoWay. These choose among the copy helpers, Conflict,
 * SideGone and PlanRemoval, which end in CopyFileOrDirectory or in the removal chain
 * RemoveAndDelete, RemoveFileOrDirectory, RemoveDirectoryReEnt and RemoveFileEntry. Settings,
 * filter, log and dry-run report all come through the CEntryControl, and m_tolerance and m_twoWay
 * are set by the entry points before the helpers read them. With a dry-run report set, the steps
 * that would change the disk report and count instead.
 */
#include "CFileOperation.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "CCounter.h"
#include "CDirectoryList.h"
#include "CDryRun.h"
#include "CEndControl.h"
#include "CEntryAccess.h"
#include "CHistoryAccess.h"
#include "CListControl.h"
#include "CLogFile.h"
#include "CNTFSFileAttributes.h"
#include "CNTFSFileSecurity.h"
#include "COrderingMap.h"
#include "CPassFiles.h"
#include "CRemovalPlan.h"
#include "CSVJournal.h"
#include "CW2000.h"
#include "file_ops.h"
#include "file_system.h"
#include "file_time.h"
#include "last_error.h"

namespace {

// Counter indices.
constexpr int kExamined = 0;
constexpr int kCopied = 1;
constexpr int kDirectoryCreated = 2;
constexpr int kFileRemoved = 3;
constexpr int kDirectoryRemoved = 4;
constexpr int kErrors = 5;
constexpr int kConflicts = 6;

// Share modes of record locks.
constexpr DWORD kShareRead = 1;
// Each lock below takes one mode on its own: read for a copy source or conflict winner, write for
// a copy target, delete for an item about to be removed.
constexpr DWORD kShareWrite = 2;
constexpr DWORD kShareDelete = 4;

// The letter used in log lines and dry-run items: 'D' for a directory, 'F' for everything else.
wchar_t Kind(CFileAttributes* record) {
    return record->IsDirectory() ? L'D' : L'F';
}

// The tree root a record's relative path starts from, with its separator.
std::wstring RootOf(CFileAttributes* record) {
    // Example: absolute path "/a/b/x.txt" with relative path "b/x.txt" gives "/a/". The relative
    // path must be a suffix of the absolute one.
    const std::wstring path = record->GetAbsPath();
    return path.substr(0, path.size() - std::wcslen(record->GetRelPath()));
}

// Releases a record's lock when the scope ends, whatever way it ends.
class CRecordLock {
  public:
    CRecordLock() = default;
    CRecordLock(const CRecordLock&) = delete;
    CRecordLock& operator=(const CRecordLock&) = delete;
    ~CRecordLock() {
        if (m_record)
            m_record->UnLock();
    }
    // Record::Lock; remembered for release when it succeeded.
    bool Take(CFileAttributes* record, DWORD shareMode) {
        if (record->Lock(shareMode) != 0)
            return false;
        // Only a lock that was taken is remembered, so the destructor never unlocks a record that
        // Take failed to lock.
        m_record = record;
        return true;
    }

  private:
    CFileAttributes* m_record = nullptr;
};

}  // namespace

// A null control gives a null counter here, but Filter, Entry, Log and DryRun dereference
// m_control, so any operation that uses them needs a non-null control.
CFileOperation::CFileOperation(CEntryControl* control, CEndControl* stopFlag)
    : m_control(control),
      m_stopFlag(stopFlag),
      m_counter(control ? control->GetCounter() : nullptr) {}

CFileOperation::~CFileOperation() = default;

CPassFiles* CFileOperation::Filter() const {
    return m_control->GetFilter();
}

CEntryAccess* CFileOperation::Entry() const {
    return m_control->GetEntry();
}

CLogFile* CFileOperation::Log() const {
    return m_control->GetLog();
}

CDryRun* CFileOperation::DryRun() const {
    return m_control->GetDryRun();
}

void CFileOperation::Report(EDryRunAction action, wchar_t kind, std::wstring path,
                            std::wstring other) {
    // Callers check DryRun() first, because it is null for a run that acts.
    DryRun()->Report({action, kind, std::move(path), std::move(other)});
}

bool CFileOperation::Stopping() const {
    // The stop flag is optional. A nonzero end flag makes copies and removals stop early and
    // return -1.
    return m_stopFlag != nullptr && m_stopFlag->GetEndFlag() != 0;
}

bool CFileOperation::IsKey(const wchar_t* key, const wchar_t* value) const {
    const wchar_t* stored = Entry()->GetString(key);
    // A missing setting matches no value, so IsKey(L"trush", L"None") is false when trush is
    // unset.
    return stored != nullptr && std::wcscmp(stored, value) == 0;
}

bool CFileOperation::Excluded(CFileAttributes* record) const {
    // A nonzero IsPass is treated as excluded. Without a filter, nothing is excluded.
    return Filter() != nullptr && Filter()->IsPass(record) != 0;
}

void CFileOperation::CountError() {
    if (m_counter)
        m_counter->Increment(kErrors);
}

void CFileOperation::LogLockFailure(CFileAttributes* record, DWORD error) {
    // Only the log line is skipped for an item that is no longer there. The callers still count
    // the error.
    if (error != ERROR_FILE_NOT_FOUND)
        Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) LockFile Failed Name = [%s] ErrorInfo = [%d][%s]",
                        record->GetAbsPath(), static_cast<int>(error),
                        CSVJournal::GetMessageW(error));
}

void CFileOperation::LogRemovalFailure(wchar_t kind, CFileAttributes* record) {
    // Captured before the log call, so the message carries the failed removal's code.
    const DWORD error = GetLastError();
    Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (%c) DeleteFile Failed Name = [%s] ErrorInfo = [%d][%s]",
                    kind, record->GetAbsPath(), static_cast<int>(error),
                    CSVJournal::GetMessageW(error));
    CountError();
}

void CFileOperation::LogException(const wchar_t* format) {
    const DWORD error = GetLastError();
    Log()->WriteLog(LOG_LVL_ERROR, format, static_cast<int>(error), CSVJournal::GetMessageW(error));
}

void CFileOperation::Breathe() const {
    // Unless fastcomp is set, each removal is followed by a 1 ms sleep and a yield. A tree of 1000
    // entries takes at least about one second more.
    if (Entry()->GetBool(L"fastcomp"))
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::yield();
}

// FileCompAndCopy ------------------------------------------------------------------------------

int CFileOperation::FileCompAndCopy(CFileAttributes* side1, CFileAttributes* side2, int inList,
                                    CListControl* list, CHistoryAccess* history) {
    const int s = side1->IsExists(0);
    const int t = side2->IsExists(0);
    // IsExists(0) gives 1 or 0 for present or absent, and -1 when it cannot tell. A -1 on either
    // side abandons the pair.
    if (s == -1 || t == -1)
        return -1;
    try {
        // An excluded item is not counted as examined.
        if (Excluded(side1))
            return 0;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::FileCompAndCopy - CheckPassFile ErrorInfo = [%d][%s]");
        return -1;
    }
    if (m_counter)
        m_counter->Increment(kExamined);
    // Counted as examined even when neither side has it, and then nothing is done.
    if (!s && !t)
        return 0;
    // History folders are handed only to copies from side 1, where LinkFromHistory may link a file
    // in place of copying it.
    COrderingMap* folders = history ? history->GetFolders() : nullptr;
    // The exception message names which side held the item.
    const wchar_t* where =
        !s   ? L"ERRO (F) CFileOperation::FileCompAndCopy - Destination Exists ErrorInfo = [%d][%s]"
        : !t ? L"ERRO (F) CFileOperation::FileCompAndCopy - Source Exists ErrorInfo = [%d][%s]"
             : L"ERRO (F) CFileOperation::FileCompAndCopy - Both Exists ErrorInfo = [%d][%s]";
    try {
        // Asked once per item: every look-up of a setting searches the entry's keys.
        m_tolerance = Entry()->GetInt(L"differencetime");
        m_twoWay = IsKey(L"direction", L"Both");
        // m_twoWay is read again later by CopyAndRemember to decide whether the list learns of a
        // copy.
        if (m_twoWay)
            return TwoWay(side1, side2, s != 0, t != 0, inList != 0, list, folders);
        if (IsKey(L"direction", L"1to2"))
            return OneWay(side1, side2, s != 0, t != 0, list, folders);
        // A direction other than Both or 1to2 leaves the pair alone.
        return 0;
    } catch (...) {
        side1->UnLock();
        side2->UnLock();
        LogException(where);
        CountError();
        return -1;
    }
}

int CFileOperation::OneWay(CFileAttributes* side1, CFileAttributes* side2, bool s, bool t,
                           CListControl* list, COrderingMap* folders) {
    if (!s) {
        // Side 2 must lose the item, unless side 1 came back meanwhile.
        if (side1->IsExists(1) != 0) {
            LogLockFailure(side1, GetLastError());
            CountError();
            return -5;
        }
        // With trush set to None, a one-way run removes nothing from side 2.
        if (IsKey(L"trush", L"None"))
            return 0;
        return PlanRemoval(side2, side1, 2, false, list);
    }
    // Side 2 lacks the item: a plain copy that does not overwrite, with history folders for
    // linking.
    if (!t)
        return CopyAndRemember(list, side1, side2, folders, 0, true);
    // Another kind of item is replaced whatever the times say; an equal one stays.
    const bool sameKind = side1->GetKind() == side2->GetKind();
    if (sameKind && side1->IsDirectory() && side2->IsDirectory())
        return 0;
    if (sameKind && side1->IsSameVersion(side2, m_tolerance))
        return 0;
    // Example: a file on side 1 against a directory of the same name on side 2 is not the same
    // kind, so the directory is replaced by the file.
    return LockedCopy(list, side1, side2, folders, true);
}

int CFileOperation::TwoWay(CFileAttributes* side1, CFileAttributes* side2, bool s, bool t,
                           bool inList, CListControl* list, COrderingMap* folders) {
    if (s && !t) {
        // If the list never saw the item, it is new on side 1 and goes to side 2. If the list saw
        // it, side 2 must have removed it.
        if (!inList)
            return CopyAndRemember(list, side1, side2, folders, 0, true);
        return SideGone(side1, side2, 1, list, folders);
    }
    if (!s) {
        if (!inList)
            return CopyAndRemember(list, side2, side1, nullptr, 0, false);
        return SideGone(side2, side1, 2, list, folders);
    }

    // A listed state exists only for a pair in the list.
    const SListedState* state = inList ? &list->GetState() : nullptr;
    if (side1->GetKind() != side2->GetKind()) {
        // Neither is known to be the one the list saw: removing either could lose it.
        Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (%c) Type Conflict Name = [%s]\t[%s]", Kind(side1),
                        side1->GetAbsPath(), side2->GetAbsPath());
        if (DryRun())
            Report(EDryRunAction::SKIP, Kind(side1), side1->GetAbsPath(), L"type-conflict");
        // What lies below the directory (on whichever side) is passed over with it.
        Filter()->Add(side1->GetRelPath(), 1, 2, 0);
        CountError();
        return -1;
    }
    // Two directories are remembered only when the list does not know them yet, so a later run can
    // tell a removal from a new item.
    if (side1->GetKind() == EItemKind::DIRECTORY) {
        if (state == nullptr || !state->Known)
            return Remember(list, side1, side2);
        return 0;
    }
    if (side1->IsSameVersion(side2, m_tolerance)) {
        // Equal versions are remembered again unless both sides still match the listed state,
        // which keeps the list current after both sides changed alike.
        if (state == nullptr || !Unchanged(side1, 1, *state) || !Unchanged(side2, 2, *state))
            return Remember(list, side1, side2);
        return 0;
    }
    // A special file holds nothing to keep a conflict copy of: the newer is made anew.
    if (side1->GetKind() == EItemKind::SPECIAL) {
        // A result of 0 or more from CompFileAttribute makes side 1 the source; otherwise side 2's
        // newer one is copied over side 1.
        return side1->CompFileAttribute(side2, m_tolerance) >= 0
                   ? LockedCopy(list, side1, side2, folders, true)
                   : LockedCopy(list, side2, side1, nullptr, false);
    }
    // When exactly one side still matches the list, the changed side wins. Example: side 1 edited
    // and side 2 as listed gives a copy from 1 to 2. Both changed, or no listed state, leads to
    // Conflict.
    if (state != nullptr && state->Known) {
        const bool kept1 = Unchanged(side1, 1, *state);
        const bool kept2 = Unchanged(side2, 2, *state);
        if (kept1 && !kept2)
            return LockedCopy(list, side2, side1, nullptr, false);
        if (kept2 && !kept1)
            return LockedCopy(list, side1, side2, folders, true);
    }
    return Conflict(side1, side2, list);
}

bool CFileOperation::Unchanged(CFileAttributes* record, int side, const SListedState& state) {
    // Compares a record with what the list stored for this side: the kind from the stored
    // attributes, then for files the size and the last-write time within m_tolerance.
    if (!state.Known || record->GetKind() != CFileAttributes::KindOf(state.Attributes))
        return false;
    // A directory's own time follows its contents, which are decided one by one.
    if (record->IsDirectory())
        return true;
    if (record->GetSize() != (side == 1 ? state.Side1Size : state.Side2Size))
        return false;
    FILETIME time{};
    record->GetLastWrite(&time);
    return CFileAttributes::CompareTimes(time, side == 1 ? state.Side1Time : state.Side2Time,
                                         m_tolerance) == 0;
}

int CFileOperation::SideGone(CFileAttributes* present, CFileAttributes* absent, int side,
                             CListControl* list, COrderingMap* folders) {
    // It came back on the other side meanwhile: the next run decides.
    if (absent->IsExists(1) != 0) {
        // The side argument picks the outcome: for side 1, -4 with nothing logged; for side 2, a
        // logged and counted -5.
        if (side == 1)
            return -4;
        LogLockFailure(absent, GetLastError());
        CountError();
        return -5;
    }
    // For a directory, every item below it must also be listed and unchanged. Items is the count a
    // planned removal carries.
    bool unchanged = Unchanged(present, side, list->GetState());
    std::int64_t items = 1;
    if (unchanged && present->IsDirectory())
        unchanged = TreeUnchanged(present, side, list, &items);
    if (unchanged) {
        // trush set to None disables removals that follow a deletion on the other side.
        if (IsKey(L"trush", L"None"))
            return 0;
        return PlanRemoval(present, absent, side, true, list, items);
    }
    // The other side removed what this side has changed since: the change wins.
    Log()->WriteLog(LOG_LVL_INFO, L"KEEP (%c) %s\tChanged after its deletion on the other side",
                    Kind(present), present->GetAbsPath());
    if (DryRun())
        Report(EDryRunAction::SKIP, Kind(present), present->GetAbsPath(), L"changed");
    // The changed item is copied back, restoring it on the side that removed it.
    return side == 1 ? CopyAndRemember(list, present, absent, folders, 0, true)
                     : CopyAndRemember(list, present, absent, nullptr, 0, false);
}

bool CFileOperation::TreeUnchanged(CFileAttributes* directory, int side, CListControl* list,
                                   std::int64_t* items) {
    const std::wstring root = RootOf(directory);
    // Walks the tree with a stack of relative directories instead of recursion. Example: a
    // directory with two files and a subdirectory holding one file gives 1 + 2 + 1 + 1 = 5 items.
    std::vector<std::wstring> pending{directory->GetRelPath()};
    *items = 1;
    while (!pending.empty()) {
        const std::wstring relDir = std::move(pending.back());
        pending.pop_back();
        CDirectoryList listing;
        // What cannot be read cannot be known unchanged.
        if (listing.Open((root + relDir).c_str()) != 0)
            return false;
        while (const WIN32_FIND_DATAW* found = listing.GetNext()) {
            CNTFSFileAttributes child(root.c_str(), relDir.c_str(), found);
            if (Excluded(&child))
                continue;
            ++*items;
            SListedState state;
            // Without a list, as when PlanRemoval calls it, the walk only counts items and stops
            // early only on a listing error.
            if (list != nullptr &&
                (list->Lookup(child, &state) != 1 || !Unchanged(&child, side, state)))
                return false;
            if (child.GetKind() == EItemKind::DIRECTORY)
                pending.push_back(child.GetRelPath());
        }
        // A nonzero last error after the loop is taken as a listing that ended early.
        if (GetLastError() != 0)
            return false;
    }
    return true;
}

int CFileOperation::PlanRemoval(CFileAttributes* record, CFileAttributes* other, int side,
                                bool inList, CListControl* list, std::int64_t items) {
    // Without a removal plan the item is locked for deletion and removed now. A lock failure
    // returns -4 for side 1 and -5 for side 2.
    if (m_plan == nullptr) {
        CRecordLock lock;
        if (!lock.Take(record, kShareDelete)) {
            LogLockFailure(record, GetLastError());
            CountError();
            return side == 1 ? -4 : -5;
        }
        // A failure is logged and counted where it happened.
        RemoveAndDelete(inList ? list : nullptr, record, 1);
        return 0;
    }
    // Records what RemovePlanned later needs to check that the item is still the one decided on:
    // its kind, its size and its time.
    SPlannedRemoval removal;
    removal.RelPath = record->GetRelPath();
    removal.Root = RootOf(record);
    // An archive's member is never back on disk.
    if (std::wcscmp(other->GetType(), L"Folder") == 0)
        removal.OtherPath = other->GetAbsPath();
    removal.Side = side;
    removal.InList = inList;
    removal.Kind = record->GetKind();
    removal.Size = record->GetSize();
    record->GetLastWrite(&removal.LastWrite);
    removal.Items = items;
    // A listed directory's items were already counted by SideGone, so they are counted here only
    // for an unlisted one.
    if (removal.Kind == EItemKind::DIRECTORY) {
        // Its contents go with it: the merge passes them over.
        if (!inList)
            TreeUnchanged(record, side, nullptr, &removal.Items);
        std::wstring contents = record->GetRelPath();
        contents += platform::kPathSeparator;
        contents += L'*';
        // The pattern is the relative path, a separator and '*', so the merge passes over
        // everything inside the directory.
        Filter()->Add(contents.c_str(), 0, 2, 0);
    }
    m_plan->Add(std::move(removal));
    return 0;
}

int CFileOperation::RemovePlanned(const SPlannedRemoval& removal, CListControl* list) {
    // TreeUnchanged below compares times with m_tolerance, which this entry point must set for
    // itself.
    m_tolerance = Entry()->GetInt(L"differencetime");
    try {
        CNTFSFileAttributes record(removal.Root.c_str(), removal.RelPath.c_str());
        // Already gone: only the list entry goes, and -1 is returned if removing it fails.
        if (!record.IsExists(0)) {
            if (removal.InList && list->Remove(record) != 0)
                return -1;
            return 0;
        }
        FILETIME time{};
        record.GetLastWrite(&time);
        // A file must match the planned size and time exactly, with a tolerance of 0. A directory
        // must match its kind and, when it is listed, its tree.
        bool same = record.GetKind() == removal.Kind;
        if (same && removal.Kind != EItemKind::DIRECTORY)
            same = record.GetSize() == removal.Size &&
                   CFileAttributes::CompareTimes(time, removal.LastWrite, 0) == 0;
        std::int64_t items = 0;
        if (same && removal.Kind == EItemKind::DIRECTORY && removal.InList)
            same = TreeUnchanged(&record, removal.Side, list, &items);
        // Changed while the run went on, or back on the other side: the next run decides.
        const bool back =
            !removal.OtherPath.empty() && CW2000::FileExists(removal.OtherPath.c_str()) != 0;
        if (!same || back) {
            Log()->WriteLog(LOG_LVL_INFO, L"KEEP (%c) %s\tChanged during the run", Kind(&record),
                            record.GetAbsPath());
            if (DryRun())
                Report(EDryRunAction::SKIP, Kind(&record), record.GetAbsPath(), L"changed");
            // 1 means kept for the next run, as distinct from 0 (removed) and -1 (failed).
            return 1;
        }
        CRecordLock lock;
        if (!lock.Take(&record, kShareDelete)) {
            LogLockFailure(&record, GetLastError());
            CountError();
            return -1;
        }
        return RemoveAndDelete(removal.InList ? list : nullptr, &record, 1);
    } catch (...) {
        LogException(L"ERRO (F) CFileOperation::RemoveFileOrDirectory ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}

int CFileOperation::Conflict(CFileAttributes* side1, CFileAttributes* side2, CListControl* list) {
    // The newer wins; on equal times (other sizes), side 1.
    const bool side1Wins = side1->CompFileAttribute(side2, 0) >= 0;
    CFileAttributes* winner = side1Wins ? side1 : side2;
    CFileAttributes* loser = side1Wins ? side2 : side1;
    CRecordLock lockWinner;
    if (!lockWinner.Take(winner, kShareRead)) {
        LogLockFailure(winner, GetLastError());
        CountError();
        return -1;
    }
    // The side number in the name is the loser's side.
    const std::wstring kept = ConflictName(loser, side1Wins ? 2 : 1);
    if (DryRun()) {
        Report(EDryRunAction::CONFLICT, Kind(winner), loser->GetAbsPath(), kept);
        if (m_counter)
            m_counter->Increment(kConflicts);
        // The loser still stands under its name; the copy's decision is the same either way.
        return CopyAndRemember(list, winner, loser, nullptr, 0, side1Wins);
    }
    // The loser is renamed without replacing anything. If the rename fails, nothing is copied over
    // it.
    if (DWORD error = platform::MoveWithoutReplace(loser->GetAbsPath(), kept); error != 0) {
        Log()->WriteLog(
            LOG_LVL_ERROR, L"ERRO (F) Conflict Copy Failed Name = [%s] ErrorInfo = [%d][%s]",
            loser->GetAbsPath(), static_cast<int>(error), CSVJournal::GetMessageW(error));
        CountError();
        return -1;
    }
    Log()->WriteLog(LOG_LVL_INFO, L"CONF (%c) %s\t%s", Kind(winner), loser->GetAbsPath(),
                    kept.c_str());
    if (m_counter)
        m_counter->Increment(kConflicts);
    // After the rename the loser's name is empty, so the copy after Refresh makes a new file
    // without overwriting.
    loser->Refresh();
    return CopyAndRemember(list, winner, loser, nullptr, 0, side1Wins);
}

std::wstring CFileOperation::ConflictName(CFileAttributes* record, int side) const {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::wstring name = record->GetFileName();
    const std::size_t dot = name.rfind(L'.');
    // A dot at position 0, as in ".profile", is no extension, so the whole name stays the stem.
    const bool hasExtension = dot != std::wstring::npos && dot != 0;
    const std::wstring stem = hasExtension ? name.substr(0, dot) : name;
    const std::wstring extension = hasExtension ? name.substr(dot) : L"";
    wchar_t stamp[64];
    // The stamp holds the side number and the local date and time to the second, placed between
    // the stem and the extension.
    std::swprintf(stamp, 64, L".sorvane-conflict-side%d-%04d%02d%02d-%02d%02d%02d", side, now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    const std::wstring directory = record->GetDirPath();
    std::wstring candidate = directory + stem + stamp + extension;
    // If that name is taken, "-2", "-3" and so on are added before the extension until a free name
    // is found.
    for (int n = 2; platform::PathExists(candidate); ++n)
        candidate = directory + stem + stamp + L"-" + std::to_wstring(n) + extension;
    return candidate;
}

int CFileOperation::LockedCopy(CListControl* list, CFileAttributes* from, CFileAttributes* to,
                               COrderingMap* folders, bool fromSide1) {
    CRecordLock lockFrom, lockTo;
    // Both locks are released by CRecordLock on every return, including after the copy.
    if (!lockFrom.Take(from, kShareRead)) {
        LogLockFailure(from, GetLastError());
        CountError();
        return -1;
    }
    if (!lockTo.Take(to, kShareWrite)) {
        LogLockFailure(to, GetLastError());
        CountError();
        return -1;
    }
    // Overwrite 1: the target's contents are replaced.
    return CopyAndRemember(list, from, to, folders, 1, fromSide1);
}

int CFileOperation::Remember(CListControl* list, CFileAttributes* side1, CFileAttributes* side2) {
    // Having no list counts as success. A failed Remember is logged and counted.
    if (list == nullptr || list->Remember(*side1, *side2) == 0)
        return 0;
    Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) Dictionary Add = [%s]", side1->GetAbsPath());
    CountError();
    return -1;
}

// Copies --------------------------------------------------------------------------------------

int CFileOperation::AddAndCopy(CListControl* list, CFileAttributes* from, CFileAttributes* to,
                               COrderingMap* historyFolders, int overwrite, int) {
    // An entry point apart from FileCompAndCopy, so it sets m_twoWay itself. The trailing argument
    // is unused, and the source is taken as side 1.
    m_twoWay = IsKey(L"direction", L"Both");
    return CopyAndRemember(list, from, to, historyFolders, overwrite, true);
}

int CFileOperation::CopyAndRemember(CListControl* list, CFileAttributes* from, CFileAttributes* to,
                                    COrderingMap* historyFolders, int overwrite, bool fromSide1) {
    // A failed copy is logged and counted where it failed; the list only learns what happened.
    if (CopyFileOrDirectory(from, to, historyFolders, overwrite) != 0)
        return 0;
    // Nothing was copied: the target holds nothing to remember.
    if (list == nullptr || !m_twoWay || DryRun())
        return 0;
    // Refreshed so the list stores the target's new size and time.
    to->Refresh();
    return fromSide1 ? Remember(list, from, to) : Remember(list, to, from);
}

int CFileOperation::CopyFileOrDirectory(CFileAttributes* from, CFileAttributes* to,
                                        COrderingMap* historyFolders, int overwrite) {
    try {
        // Excluded or stopping returns -1 without a log line or a count.
        if (Excluded(from) || Excluded(to) || Stopping())
            return -1;
        // What cannot be made anew here (a socket; a device node without root) is passed over:
        // examined, neither copied nor failed, and what stands on the other side stays.
        if (from->IsSystemFile() == 1 && !platform::IsCopyable(from->GetLongPath())) {
            if (DryRun())
                Report(EDryRunAction::SKIP, L'F', from->GetAbsPath(), L"not-copyable");
            return 1;
        }
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::CopyFileOrDirectory Init(CheckPassFile) ErrorInfo = "
            L"[%d][%s]");
        CountError();
        return -1;
    }
    FILETIME creation{}, lastWrite{};
    bool fromIsDirectory = false;
    try {
        if (to->IsDirectory()) {
            // A directory at the target is removed with its contents before anything is made
            // there. A nonzero result ends the copy with that code.
            if (int r = RemoveFileOrDirectory(to, 1); r != 0)
                return r;
        }
        from->GetCreation(&creation);
        from->GetLastWrite(&lastWrite);
        fromIsDirectory = from->IsDirectory() != 0;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::CopyFileOrDirectory Init(IsDirectory) ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }

    if (fromIsDirectory) {
        try {
            // Something else under the name goes first, so the directory is made in one run.
            if (to->IsExists(1) == 1 && overwrite != 0) {
                to->Refresh();
                if (!to->IsDirectory()) {
                    if (IsKey(L"trush", L"None"))
                        return 1;
                    to->UnLock();
                    if (int r = RemoveFileOrDirectory(to, 1); r != 0)
                        return r;
                }
            }
            if (MakeDirectory(from, to->GetLongPath(), &creation, &lastWrite) != 0) {
                // A failed make is retried once only if the target now exists and overwriting is
                // allowed: the target is removed and the make is tried again.
                if (to->IsExists(1) != 1 || overwrite == 0)
                    return -1;
                if (IsKey(L"trush", L"None"))
                    return 1;
                if (int r = RemoveFileOrDirectory(to, 1); r != 0)
                    return r;
                if (int r = MakeDirectory(from, to->GetLongPath(), &creation, &lastWrite); r != 0)
                    return r;
            }
            // In a dry run CreateNewDir only reports the directory, and this log line and count
            // still follow.
            Log()->WriteLog(LOG_LVL_INFO, L"CREA (D) %s", to->GetAbsPath());
            if (m_counter)
                m_counter->Increment(kDirectoryCreated);
            return 0;
        } catch (...) {
            LogException(
                L"ERRO (F) CFileOperation::CopyFileOrDirectory Directory Copy ErrorInfo = "
                L"[%d][%s]");
            CountError();
            return -1;
        }
    }

    try {
        if (DryRun()) {
            // A dry run reports the copy. Otherwise a link from a history generation is tried
            // first, and a real copy is made only when no link was made.
            Report(EDryRunAction::COPY, L'F', from->GetAbsPath(), to->GetAbsPath());
        } else if (!LinkFromHistory(from, to, historyFolders)) {
            // Through the record: an archive member brings its contents out itself. The copy
            // takes the target's place in one rename, a new file: an older generation's hard
            // link to the old target keeps the old contents, so nothing is removed first.
            if (!from->CopyTo(to->GetLongPath(), overwrite == 0)) {
                const DWORD error = GetLastError();
                Log()->WriteLog(
                    LOG_LVL_ERROR,
                    L"ERRO (F) CFileOperation::CopyFileOrDirectory CopyFile ErrorInfo = [%d][%s]",
                    static_cast<int>(error), CSVJournal::GetMessageW(error));
                CountError();
                return -1;
            }
        }
        // The same log line and count follow a link, a copy or a reported copy.
        Log()->WriteLog(LOG_LVL_INFO, L"COPY (F) %s\t%s", from->GetAbsPath(), to->GetAbsPath());
        if (m_counter)
            m_counter->Increment(kCopied);
        return 0;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::CopyFileOrDirectory File Copy ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}

bool CFileOperation::LinkFromHistory(CFileAttributes* from, CFileAttributes* to,
                                     COrderingMap* folders) {
    if (folders == nullptr)
        return false;
    // Searches from the last index down, so the newest generation is tried first. An exception on
    // one generation is logged and the next one is tried.
    for (int i = folders->GetCount() - 1; i >= 0; --i) {
        try {
            CNTFSFileAttributes candidate(folders->GetKeyAt(i), from->GetRelPath());
            // Anything less than the same version would put old contents under the new name.
            if (!candidate.IsExists(0) || from->IsSameVersion(&candidate, 0) == 0)
                continue;
            // The newest generation that holds it; a link that cannot be made means a copy.
            return CW2000::CreateLink(to->GetLongPath(), candidate.GetLongPath()) != 0;
        } catch (...) {
            LogException(
                L"ERRO (F) CFileOperation::CopyFileOrDirectory linkattr ErrorInfo = [%d][%s]");
        }
    }
    return false;
}

// Directories ---------------------------------------------------------------------------------

int CFileOperation::MakeDirectory(CFileAttributes* from, const wchar_t* toLongPath,
                                  FILETIME* creationTime, FILETIME* lastWriteTime) {
    // The reason is logged in CreateNewDir; here the directory's contents are filtered out and the
    // error is counted.
    if (CreateNewDir(from, toLongPath, creationTime, lastWriteTime) == 0)
        return 0;
    // Its contents cannot be mirrored this run: pass them over.
    Filter()->Add(from->GetRelPath(), 1, 2, 0);
    CountError();
    return -1;
}

int CFileOperation::CreateNewDir(CFileAttributes* from, const wchar_t* toLongPath, FILETIME*,
                                 FILETIME*) {
    if (DryRun()) {
        // Reports and succeeds, so the caller's log line and count follow as for a made directory.
        Report(EDryRunAction::MKDIR, L'D', toLongPath);
        return 0;
    }
    // A directory of an archive is no directory on disk: nothing to model the new one on.
    if (std::wcscmp(from->GetType(), L"Folder") != 0) {
        // A record whose type is not "Folder" gets a plain new directory.
        if (CW2000::CreateDirectoryW(toLongPath, nullptr))
            return 0;
        const DWORD error = GetLastError();
        Log()->WriteLog(LOG_LVL_ERROR,
                        L"ERRO (D) CreateDirectory Failed Name = [%s] ErrorInfo = [%d][%s]",
                        toLongPath, static_cast<int>(error), CSVJournal::GetMessageW(error));
        return -1;
    }
    // For a "Folder" record, the source's DACL is read, the source is used as a template, and the
    // DACL is set on the result. A failure to read the DACL returns -1 without a log line.
    CNTFSFileSecurity security;
    if (security.GetInfo(from->GetLongPath(), platform::DACL_SECURITY_INFORMATION) != 0)
        return -1;
    if (!CW2000::CreateDirectoryExW(from->GetLongPath(), toLongPath, nullptr)) {
        const DWORD error = GetLastError();
        Log()->WriteLog(LOG_LVL_ERROR,
                        L"ERRO (D) CreateDirectory Failed Name = [%s] ErrorInfo = [%d][%s]",
                        toLongPath, static_cast<int>(error), CSVJournal::GetMessageW(error));
        return -1;
    }
    // A failure to set security is logged, but the directory stands and 0 is returned.
    if (DWORD r = security.SetInfo(toLongPath, 0); r != 0)
        Log()->WriteLog(
            LOG_LVL_ERROR,
            L"ERRO (D) CFileOperation::CreateNewDir SetNamedSecurityInfo ErrorInfo = [%d][%s]",
            static_cast<int>(r), CSVJournal::GetMessageW(r));
    return 0;
}

int CFileOperation::DirSync(CFileAttributes* side1Dir, CFileAttributes* side2Dir) {
    // A time follows the contents, which a dry run leaves as they are.
    if (DryRun())
        return 0;
    try {
        const int a = side1Dir->IsExists(0);
        const int b = side2Dir->IsExists(0);
        if (a == -1 || b == -1)
            return -1;
        // With either side missing there is nothing to match.
        if (a == 0 || b == 0)
            return 0;
        // A directory that met a file of its name gives that file no time.
        if (side1Dir->GetKind() != EItemKind::DIRECTORY ||
            side2Dir->GetKind() != EItemKind::DIRECTORY)
            return 0;
        const int c = side1Dir->CompFileAttribute(side2Dir, Entry()->GetInt(L"differencetime"));
        if (c == -2)
            return -1;
        if (c == 0)
            return 0;
        FILETIME time{};
        // Two-way with side 2 newer (c < 0): side 1 takes side 2's time. Otherwise, for two-way or
        // 1to2, side 2 takes side 1's time. A result of -2 from the comparison is an error.
        if (IsKey(L"direction", L"Both") && c < 0) {
            side2Dir->GetLastWrite(&time);
            side1Dir->SetLastWrite(&time);
        } else if (IsKey(L"direction", L"Both") || IsKey(L"direction", L"1to2")) {
            side1Dir->GetLastWrite(&time);
            side2Dir->SetLastWrite(&time);
        }
        return 0;
    } catch (...) {
        LogException(L"ERRO (F) CFileOperation::DirSync ErrorInfo = [%d][%s]");
        return -1;
    }
}

// Removal -------------------------------------------------------------------------------------

int CFileOperation::RemoveAndDelete(CListControl* list, CFileAttributes* record, int allowShell) {
    // Forgotten only once it is gone: a list that forgot an item still there would have the
    // next run copy it back, or take a remaining copy for new.
    if (int r = RemoveFileOrDirectory(record, allowShell); r != 0)
        return r;
    // An item that was removed but cannot be dropped from the list is logged and counted as an
    // error.
    if (list != nullptr && list->Remove(*record) != 0) {
        Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) Dictionary Remove = [%s]", record->GetAbsPath());
        CountError();
        return -1;
    }
    return 0;
}

int CFileOperation::RemoveFileOrDirectory(CFileAttributes* record, int allowShell) {
    try {
        if (Excluded(record))
            return -1;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::RemoveFileOrDirectory CheckPassFile ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
    try {
        // With trush set to True and shell use allowed, the whole item, even a directory, goes to
        // the trash in one call and is counted as a removed file.
        if (IsKey(L"trush", L"True") && allowShell == 1) {
            const wchar_t kind = Kind(record);
            if (DryRun()) {
                Report(EDryRunAction::DELETE, kind, record->GetAbsPath());
                if (m_counter)
                    m_counter->Increment(kFileRemoved);
                return 0;
            }
            if (CW2000::TrushFile(record->GetAbsPath())) {
                Log()->WriteLog(LOG_LVL_INFO, L"DELT (%c) %s", kind, record->GetAbsPath());
                if (m_counter)
                    m_counter->Increment(kFileRemoved);
                return 0;
            }
            LogRemovalFailure(kind, record);
            return -1;
        }
        // Otherwise each entry is removed one by one, deepest first.
        return RemoveDirectoryReEnt(record);
    } catch (...) {
        LogException(L"ERRO (F) CFileOperation::RemoveFileOrDirectory ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}

int CFileOperation::RemoveDirectoryReEnt(CFileAttributes* record) {
    try {
        if (Excluded(record))
            return -1;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::RemoveDirectoryReEnt CheckPassFile ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
    const wchar_t* trush = Entry()->GetString(L"trush");
    // A record that is not a directory goes straight to RemoveFileEntry.
    if (!record->IsDirectory())
        return RemoveFileEntry(record, trush, 0);

    CDirectoryList listing;
    if (int r = listing.Open(record->GetLongPath()); r != 0)
        return r;
    const std::wstring root = record->GetAbsPath();
    while (const WIN32_FIND_DATAW* found = listing.GetNext()) {
        // The stop flag is checked before each entry, so a stop leaves a partly emptied directory.
        if (Stopping())
            return -1;
        CNTFSFileAttributes child(root.c_str(), nullptr, found);
        // Entries are sorted by the directory attribute in the find data. An entry without it goes
        // to RemoveFileEntry, flagged as a directory only if the record says so.
        if (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (int r = RemoveDirectoryReEnt(&child); r != 0)
                return r;
        } else if (RemoveFileEntry(&child, trush, child.IsDirectory() ? 1 : 0) != 0) {
            return -1;
        }
        Breathe();
    }
    // A listing that ended with an error returns that error code, and the directory itself is
    // kept.
    if (GetLastError() != 0)
        return static_cast<int>(GetLastError());
    // The directory is removed last, once its entries are gone.
    return RemoveFileEntry(record, trush, 1);
}

int CFileOperation::RemoveFileEntry(CFileAttributes* record, const wchar_t* trushValue,
                                    int isDirectory) {
    try {
        if (Stopping() || Excluded(record))
            return -1;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::RemoveFileEntry CheckPassFile ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
    try {
        const wchar_t kind = isDirectory ? L'D' : L'F';
        // The directory's absolute path is filtered before removal, so later steps pass over it.
        if (isDirectory)
            Filter()->Add(record->GetAbsPath(), 1, 2, 0);
        // trush set to True sends each entry to the trash here. Any other value deletes it.
        const bool shell = trushValue != nullptr && std::wcscmp(trushValue, L"True") == 0;
        if (DryRun()) {
            Report(EDryRunAction::DELETE, kind, record->GetAbsPath());
            if (m_counter)
                m_counter->Increment(isDirectory ? kDirectoryRemoved : kFileRemoved);
            return 0;
        }
        const bool removed = shell
                                 ? CW2000::TrushFile(record->GetAbsPath()) != 0
                                 : (isDirectory ? CW2000::RemoveDirectoryW(record->GetLongPath())
                                                : CW2000::DeleteFileW(record->GetLongPath())) != 0;
        // A removal that failed is no removal: the item stays, in the list too.
        if (!removed) {
            LogRemovalFailure(kind, record);
            return -1;
        }
        Log()->WriteLog(LOG_LVL_INFO, shell ? L"DELT (%c) %s" : L"DELE (%c) %s", kind,
                        record->GetAbsPath());
        if (m_counter)
            m_counter->Increment(isDirectory ? kDirectoryRemoved : kFileRemoved);
        Breathe();
        return 0;
    } catch (...) {
        LogException(L"ERRO (F) CFileOperation::RemoveFileEntry ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}
