// CMirroringEngine: the worker of one mirroring entry. Its thread waits for the entry's schedule
// or a run-now request on its board row, then runs: expands the date macros of the paths, plans
// the history generation, points both trackers at the run's directories, opens the file list and
// merges the three sequences (RunMirror). Between runs it takes over settings handed to it
// (SetEntry) and rebuilds what depends on them (ReSetting). It publishes its state on its row.
// A dry-run worker (SetDryRun) decides every item as a real run does and reports each act
// instead of doing it: it writes no file, directory, log, history list or file list (it works
// on a private copy of the list).
// Ownership: owns its copy of the entry, the pending entry, trackers, file list, filter, history,
// log and board row; the dry-run report is the caller's. Threads: its own thread runs everything;
// the controller's thread calls only SetEntry (under the settings lock) and SetEndFlag (under the
// guard).
//
//   CMirroringEngine worker(entry.GetObjectID());
//   worker.SetEntry(&entry);
//   worker.Start();              // waits for schedules and requests
//   ...
//   worker.SetEndFlag(1);  worker.End();
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "CCounter.h"
#include "CEntry.h"
#include "CEntryControl.h"
#include "CFileOperation.h"
#include "CLogFile.h"
#include "CRemovalPlan.h"
#include "CSLock.h"
#include "CScheduler.h"
#include "CThreading.h"

class CDryRun;
class CFileAttributes;
class CFileTracking;
class CScratchList;
class CHistoryAccess;
class CListControl;
class CMirroringPublish;
class CPassFiles;

class CMirroringEngine : public CEntry, public CThreading, public CCounter {
  public:
    explicit CMirroringEngine(const wchar_t* objectIdText);
    ~CMirroringEngine() override;
    CMirroringEngine(const CMirroringEngine&) = delete;
    CMirroringEngine& operator=(const CMirroringEngine&) = delete;

    using CEntry::SetEntry;
    // Hands over a copy of `entry` as the pending settings (under the settings lock). 0 or -1.
    int SetEntry(CEntry* entry);
    // Sets the stop flag; with 1 also closes trackers and list so a run ends at its next step.
    void SetEndFlag(int flag);
    // Makes the runs dry, reported to `dryRun`; before the first ReSetting, from the thread that
    // runs the worker. A dry-run worker runs once: a directory it would have made stands in as
    // an empty tree until the next settings take-over.
    void SetDryRun(CDryRun* dryRun) { m_dryRun = dryRun; }

    // Takes over the pending settings and rebuilds what depends on them: 1 taken over, 0 nothing
    // pending, -1 or a Windows code on failure.
    int ReSetting(const SYSTEMTIME& time);
    // One run with the settings taken over: 0 success, non-zero failure.
    int TimerProc(const SYSTEMTIME& time);
    // The merge of the file list and both trees: 0 done (or stopped), -1 failure.
    int RunMirror();
    // Aligns the times of the directory levels of `previous` that `current` leaves: 0 or -1.
    int DiffCheckDirName(const std::wstring& previous, const std::wstring& current);
    int CreatePublishMemory();
    int CreatePassFiles();
    int CreateTimer();

    // Runs finished since the worker was made (whatever their result).
    [[nodiscard]] int GetRunCount() const { return m_runs.load(); }
    // The result of the last run.
    [[nodiscard]] int GetLastResult() const { return m_lastResult.load(); }
    // Whether the last run ended early on a stop request (its result is still 0).
    [[nodiscard]] bool WasStopped() const { return m_stopped.load(); }

    // The board row, null until the first take-over.
    [[nodiscard]] CMirroringPublish* GetPublish() const { return m_publish.get(); }
    // Starts the worker's thread (CThreading::Start): 0 or a Windows code.
    int Start();
    // Whether no thread body runs: none was started, or it has returned. Any thread.
    [[nodiscard]] bool HasFinished() const { return m_finished.load(); }

  protected:
    void run() override;

  private:
    // Sets the stop flag of the thread (not the closing variant).
    void RaiseEndFlag(int flag) { CThreading::SetEndFlag(flag); }
    int MakeTrackers();
    // Makes this worker's board row unless another process (a sorvane run) holds the entry's
    // row: false then. Under the entry's claim lock, which that process takes too, so that the
    // entry never has two workers at once.
    bool ClaimRow();
    // The list has just been made anew as the entry asked ("recreate"): the stored entry asks
    // no more, so that the copies of later saves do not empty the list again. Only the engine's
    // own thread does it; a run from the command line (a dry one too) leaves the settings alone.
    void StoreListRebuilt();
    // Refuses (event and log line) a run whose directory 1 and directory 2 `side2` are one
    // directory or one inside the other.
    bool Overlap(const std::wstring& side2);
    // Logs and counts as errors what the trackers passed over because of a fault.
    void ReportTrackingProblems();
    // After a run with history: records the run's generation in the list of directory 2
    // `base`, after removing the oldest when the run succeeded; a failed run's empty folder
    // is removed instead. 0, or -1 when the list cannot be written.
    int EndHistory(bool succeeded, const std::wstring& base);
    int MakeList();
    void SetStatus(int status);
    void SetAction(const wchar_t* text);
    // One item of the merge: `shown` on the board, the operation, and `subject` passed over
    // for the rest of the run when it failed.
    int Compare(CFileAttributes* side1, CFileAttributes* side2, int inList, CFileAttributes* shown,
                CFileAttributes* subject, std::wstring& currentDir);
    // The record of the other side (side 1 when `onSide1`) for `record`'s path, which that side
    // did not deliver: its tracker's temporary name, or for an archive as directory 1 a record
    // in `absent` that names the path and holds nothing. Null (and an event) when none.
    CFileAttributes* Counterpart(bool onSide1, CFileAttributes* record, CFileAttributes& absent);
    // Refuses a two-way run that would empty a side because that side delivered nothing.
    bool RefuseEmptySide(const CFileAttributes* side1, const CFileAttributes* side2,
                         const CFileAttributes* listed);
    // The event and log line of a side that delivered nothing and stopped the run.
    // `detailId`: the message id (UTF-8) of the event's detail.
    void ReportEmptySide(const std::wstring& directory, const char* detailId);
    void Pause() const;
    // What one merge saw, for the checks before its removals.
    struct STally {
        std::int64_t ListedFiles = 0;   // files the list remembers
        std::int64_t Side1Present = 0;  // of those, found on side 1
        std::int64_t Side2Present = 0;
        std::int64_t Side2Items = 0;  // items directory 2 delivered
        void Count(bool listedFile, bool onSide1, bool onSide2) {
            if (!listedFile)
                return;
            ++ListedFiles;
            Side1Present += onSide1 ? 1 : 0;
            Side2Present += onSide2 ? 1 : 0;
        }
    };
    // The removals the merge decided on, unless a side stands in for an absent tree or they go
    // past the deletion limit (then none, and -1). 0 or -1.
    int FinishRemovals(bool twoWay, const STally& tally);
    // A dry run: every planned removal as passed over for `reason`.
    void ReportRefusedRemovals(const wchar_t* reason);
    // A dry run: a side whose directory the run would have made is walked as an empty tree.
    void StandInForPlanned(std::unique_ptr<CFileTracking>& tracker, const std::wstring& root);

    std::unique_ptr<CMirroringPublish> m_publish;
    int m_boardUnavailable = 0;
    CSLock m_guard;
    CScheduler m_scheduler;
    CLogFile m_log;
    std::unique_ptr<CPassFiles> m_filter;
    CEntryControl m_control;
    CFileOperation m_operation;
    std::unique_ptr<CEntry> m_pending;
    CDryRun* m_dryRun = nullptr;
    // A dry run's copy of the list; outlives the list that uses it.
    std::unique_ptr<CScratchList> m_scratch;
    std::unique_ptr<CListControl> m_list;
    std::unique_ptr<CHistoryAccess> m_history;
    CRemovalPlan m_plan;
    std::wstring m_side1Path;
    std::unique_ptr<CFileTracking> m_side1;
    std::wstring m_side2Path;
    std::unique_ptr<CFileTracking> m_side2;
    // The physical directories of the run in progress (after macros and history).
    std::wstring m_runSide1;
    std::wstring m_runSide2;
    // Their roots as the trackers walk them.
    std::wstring m_side1Root;
    std::wstring m_side2Root;
    // Names the settings lock, asked for about once a second while waiting.
    std::wstring m_userSid;
    std::atomic<int> m_runs{0};
    std::atomic<int> m_lastResult{0};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_finished{true};
    bool m_ownThread = false;  // set and read by the worker's own thread
};
