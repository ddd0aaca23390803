/*
 * Runs one mirroring entry on its own thread. The controller's thread hands over settings through
 * SetEntry, which stores a copy that ReSetting takes under the settings lock and turns into the
 * list, the two trackers, the filter, the log and the schedule, in that order. The thread first
 * claims the entry's status-board row, then waits for the schedule or a run command from the board
 * and calls TimerProc for each run. TimerProc expands the dated directories, refuses overlapping
 * trees, points the trackers and list at the run's roots, runs RunMirror and ends the history
 * generation. m_guard is held wherever a tracker or the list is replaced or released, and
 * SetEndFlag takes it to close them from another thread.
 */
#include "CMirroringEngine.h"

#include <chrono>
#include <cwchar>
#include <thread>

#include "CDryRun.h"
#include "CHistoryAccess.h"
#include "CIniControl.h"
#include "CLZHFileTracking.h"
#include "CListDb.h"
#include "CListDummy.h"
#include "CListFile.h"
#include "CLock.h"
#include "CMirroringException.h"
#include "CMirroringPublish.h"
#include "CNTFSFileTrackingMT.h"
#include "CPassFiles.h"
#include "CPlannedTreeTracking.h"
#include "CPubEntry.h"
#include "CSVJournal.h"
#include "CScratchList.h"
#include "CSharedMemory.h"
#include "CW2000.h"
#include "DateMacros.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "ListFileConversion.h"
#include "TimeText.h"
#include "Translate.h"
#include "account.h"
#include "file_system.h"
#include "file_time.h"
#include "last_error.h"
#include "text.h"

namespace {

// Handed to the side-1 and side-2 folder trackers in MakeTrackers and to the two-way list in
// MakeList.
constexpr int kSide1Capacity = 256;
constexpr int kSide2Capacity = 384;
constexpr int kListCapacity = 512;
// The counter of items that failed.
constexpr int kErrors = 5;
// Passed to SetPriority in ReSetting: the highest when "fastcomp" is set, else the lowest.
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SYSTEMTIME Now() {
    SYSTEMTIME time{};
    GetLocalTime(&time);
    return time;
}

// A null value never matches, so a setting that is unset equals no expected text.
bool Is(const wchar_t* value, const wchar_t* expected) {
    return value != nullptr && std::wcscmp(value, expected) == 0;
}

const wchar_t* SystemText() {
    return CSVJournal::GetMessageW(GetLastError());
}

// `path` with the separator at its end, unless empty.
std::wstring WithSeparator(const wchar_t* path) {
    // A null path becomes empty and stays without a separator, which ReSetting later refuses.
    std::wstring text = path ? path : L"";
    if (!text.empty())
        CW2000::AddBackslash(text);
    return text;
}

// A tracker's root: without the separator at its end (an archive is a file), and with the links
// of the configured path itself resolved; nothing below the root is ever reached through a link.
std::wstring Root(std::wstring path) {
    // Keeps a one-character root such as a lone separator intact; "D:\data\" becomes "D:\data".
    if (path.size() > 1)
        CW2000::DelBackslash(path);
    return platform::ResolveLinks(path);
}

// A configured directory as the list records its pair: the text as set, without a final
// separator (stable from run to run, also where date macros name another folder each time).
std::wstring PairName(const wchar_t* configured) {
    std::wstring text = configured != nullptr ? configured : L"";
    if (text.size() > 1)
        CW2000::DelBackslash(text);
    return text;
}

}  // namespace

// m_operation is built over m_control here and rebuilt in ReSetting once m_control is replaced;
// m_userSid names the settings lock.
CMirroringEngine::CMirroringEngine(const wchar_t* objectIdText)
    : CEntry(objectIdText),
      m_operation(&m_control, this),
      m_userSid(platform::SidTextOfUser(platform::CurrentUserId())) {}

CMirroringEngine::~CMirroringEngine() {
    End();
    m_side1.reset();
    m_side2.reset();
    m_list.reset();
}

// Called from the controller's merge; the copy waits in m_pending until the worker's next
// ReSetting takes it. -1 when the settings lock cannot be taken, and then nothing is handed over.
int CMirroringEngine::SetEntry(CEntry* entry) {
    try {
        CLock lock(m_userSid.c_str(), L"-IniAccess");
        lock.Create();
        if (lock.Lock() != 0)
            return -1;
        // Replaces any copy the worker has not taken yet: only the latest entry counts.
        m_pending = std::make_unique<CEntry>(*entry);
        lock.UnLock();
        return 0;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::SetEntry", SystemText());
        return -1;
    }
}

// Only flag 1 also closes the trackers and the list. It does so under m_guard, the lock the worker
// holds while it replaces or releases them, so none is closed while being swapped or freed.
void CMirroringEngine::SetEndFlag(int flag) {
    RaiseEndFlag(flag);
    if (flag != 1)
        return;
    CSLockGuard guard(m_guard);
    if (m_side1)
        m_side1->Close();
    if (m_side2)
        m_side2->Close();
    if (m_list)
        m_list->Close();
}

// Without a board (its creation failed) the status and action are dropped.
void CMirroringEngine::SetStatus(int status) {
    if (m_publish)
        m_publish->SetStatus(status);
}

void CMirroringEngine::SetAction(const wchar_t* text) {
    if (m_publish)
        m_publish->SetAction(text);
}

void CMirroringEngine::Pause() const {
    if (GetBool(L"fastcomp"))
        return;
    std::this_thread::yield();
    Sleep(1);
}

// The thread ------------------------------------------------------------------------------------

int CMirroringEngine::Start() {
    // A failed start marks the worker finished at once, as no thread will run to set the flag.
    m_finished = false;
    const int r = CThreading::Start();
    if (r != 0)
        m_finished = true;
    return r;
}

// True when this process holds the entry's row now, or when there is no object id. False when the
// claim lock is not taken or another process keeps the row's memory.
bool CMirroringEngine::ClaimRow() {
    if (GetObjectID() == nullptr)
        return true;
    CLock claim(GetObjectID(), L"-Claim");
    (void)claim.Create();  // a failure shows in Lock
    if (claim.Lock() != 0)
        return false;
    CSharedMemory other(GetObjectID(), static_cast<long>(CPubEntry::kSize));
    // Open succeeds only while another process holds the memory; it is closed at once so the probe
    // itself holds nothing. The probe and the creation share one claim lock, so two processes
    // cannot both find the row free.
    const bool held = other.Open() == 0;
    other.Close();
    if (!held)
        (void)CreatePublishMemory();  // a failure leaves the board unavailable, as it says
    (void)claim.UnLock();
    return !held;
}

void CMirroringEngine::run() {
    // Sets m_finished on every way out of run, the early return for a schedule of -1 and
    // exceptions included.
    struct SFinished {
        std::atomic<bool>& flag;
        ~SFinished() { flag = true; }
    } finished{m_finished};
    m_ownThread = true;
    // A run from the command line holds the entry now: this worker takes over when it ends.
    bool waited = false;
    // Retried once a second, with a single log line, until the board exists, the board is
    // unavailable, the end flag is up or the claim succeeds.
    while (!m_publish && !m_boardUnavailable && !GetEndFlag() && !ClaimRow()) {
        if (!waited)
            CPutDebugLog(__FILE__, __LINE__)(L"Entry[%s] held by another process; waiting\n",
                                             GetObjectID());
        waited = true;
        Sleep(1000);
    }
    // Takes the entry handed over before the thread started.
    ReSetting(Now());
    while (!GetEndFlag()) {
        // A disabled entry idles and still reads new settings every 500 ms, so enabling it takes
        // effect.
        if (!GetBool(L"enable")) {
            SetStatus(CPubEntry::STATUS_DISABLED);
            ReSetting(Now());
            Sleep(500);
            continue;
        }
        SetStatus(CPubEntry::STATUS_WAITING);
        m_scheduler.SetNextTime();
        if (m_publish)
            m_publish->SetScheduleTime(m_scheduler.GetNextTime());

        bool runNow = false;
        SYSTEMTIME time{};
        while (!GetEndFlag()) {
            time = Now();
            // ReSetting returns 1 only when new settings are in place: the outer loop then
            // computes the schedule again. 0 (nothing pending), -1 and failure codes keep waiting.
            if (ReSetting(time) == 1 || !GetBool(L"enable"))
                break;
            // The run command is reset to none before running, so one command gives one run.
            if (m_publish && m_publish->GetEntryControl() == CPubEntry::CONTROL_RUN) {
                m_publish->SetEntryControl(CPubEntry::CONTROL_NONE);
                runNow = true;
                break;
            }
            // 0 means not due yet and is polled once a second; -1 ends the thread itself after a
            // second; anything else starts a run.
            const int due = m_scheduler.CheckSchedule();
            if (due == 0) {
                Sleep(1000);
                continue;
            }
            if (due == -1) {
                SetStatus(CPubEntry::STATUS_WAITING);
                Sleep(1000);
                return;
            }
            runNow = true;
            break;
        }
        // The wait ended without a run (new settings, disabled, end flag): back to the outer loop.
        if (!runNow) {
            if (!GetEndFlag())
                Sleep(500);
            continue;
        }

        SetStatus(CPubEntry::STATUS_RUNNING);
        wchar_t started[20];
        LocalGetSystemTime(started, 20);
        if (m_publish)
            m_publish->SetStartTime(started);
        // An int thrown is a system error code, shown with its message. After any failure the
        // worker goes on waiting for its next run.
        try {
            TimerProc(time);
        } catch (int code) {
            LogErrorEvent(EVENT_THREAD_FAILED, L"CMirroringEngine::run(1)",
                          CSVJournal::GetMessageW(static_cast<DWORD>(code)));
        } catch (const std::bad_alloc&) {
            LogErrorEvent(EVENT_THREAD_FAILED, L"CMirroringEngine::run(2)", SystemText());
        } catch (...) {
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::run(3)", SystemText());
        }
        if (m_filter)
            m_filter->Clear();
        SetStatus(CPubEntry::STATUS_WAITING);
        wchar_t ended[20];
        LocalGetSystemTime(ended, 20);
        if (m_publish)
            m_publish->SetEndTime(ended);
        Sleep(500);
    }
    SetStatus(CPubEntry::STATUS_STOPPED);
    // Released under m_guard so SetEndFlag never closes an object being freed.
    CSLockGuard guard(m_guard);
    m_filter.reset();
    m_history.reset();
    m_side1.reset();
    m_side2.reset();
    m_list.reset();
    m_publish.reset();
}

// Taking over settings -------------------------------------------------------------------------

int CMirroringEngine::ReSetting(const SYSTEMTIME& time) {
    {
        // The lock is held only while the pending copy is taken over; everything built from it is
        // made afterwards without it.
        CLock lock(m_userSid.c_str(), L"-IniAccess");
        // Created when missing, so that a worker also runs without a controller (a single run
        // from the command line, a test).
        lock.Create();
        if (lock.Lock() != 0)
            return -1;
        // Nothing pending: the objects built by an earlier call stay as they are.
        if (!m_pending) {
            lock.UnLock();
            return 0;
        }
        CopyWithObjID(m_pending.get());
        m_pending.reset();
        lock.UnLock();
    }

    // Both paths end in a separator: "D:\a" becomes "D:\a\"; an unset path stays empty and makes
    // this call return -1 further down.
    m_side1Path = WithSeparator(GetString(L"src"));
    m_side2Path = WithSeparator(GetString(L"dst"));

    try {
        std::wstring logPath;
        (void)ExpandDateMacros(GetString(L"logfile") ? GetString(L"logfile") : L"", time, &logPath);
        // A dry run leaves no log: its report stands in for one.
        m_log = m_dryRun != nullptr
                    ? CLogFile()
                    : CLogFile(logPath.c_str(), GetString(L"loglocale"), GetInt(L"loglevel"));
    } catch (...) {
        // Read before LogErrorEvent, whose own work could change the thread's last error.
        const DWORD error = GetLastError();
        LogErrorEvent(EVENT_OPERATION_FAILED,
                      L"CMirroringEngine::TimerProc - ログファイルオブジェクト生成", SystemText());
        return static_cast<int>(error);
    }

    // The history access is made anew on every settings change, unless "dsthistory" is "None".
    m_history.reset();
    if (!Is(GetString(L"dsthistory"), L"None")) {
        m_history = std::make_unique<CHistoryAccess>();
        m_history->SetDryRun(m_dryRun);
    }

    SetName(GetObjectID());
    if (int r = CreatePublishMemory(); r != 0)
        return r;
    if (int r = CreatePassFiles(); r != 0)
        return r;
    if (int r = CreateTimer(); r != 0)
        return r;

    // The list comes before m_control, and the filter before both m_control and the trackers,
    // which are all built over m_filter.
    if (MakeList() != 0)
        return -1;

    m_control = CEntryControl(m_filter.get(), this, &m_log, this, m_dryRun);
    // Rebuilt after m_control, as it keeps m_control's address.
    m_operation = CFileOperation(&m_control, this);

    try {
        if (MakeTrackers() != 0)
            return -1;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED,
                      L"CMirroringEngine::TimerProc - ディレクトリ走査オブジェクト生成",
                      SystemText());
        return -1;
    }
    if (m_side1Path.empty() || m_side2Path.empty())
        return -1;
    if (SetPriority(GetBool(L"fastcomp") ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_LOWEST) != 0) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::ReSetting - SetThreadPriority",
                      SystemText());
        return -1;
    }
    // 1: the new settings are all in place.
    return 1;
}

// "1to2" (one-way) gets a dummy list; any other direction a list file at "dic". In a dry run the
// list is a scratch copy, so the real list is left untouched. Any failure is logged and gives -1
// with no list.
int CMirroringEngine::MakeList() {
    CSLockGuard guard(m_guard);
    m_list.reset();
    const bool twoWay = !Is(GetString(L"direction"), L"1to2");
    try {
        if (twoWay) {
            // Reached without following a link, once the links of its folders are resolved.
            const std::wstring dic =
                platform::ResolveLinks(GetString(L"dic") ? GetString(L"dic") : L"");
            std::wstring path = dic;
            m_scratch.reset();
            if (m_dryRun != nullptr) {
                m_scratch = std::make_unique<CScratchList>();
                // On failure `failed` names what could not be made.
                if (std::wstring failed; m_scratch->Make(dic, &failed) != 0) {
                    LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, failed.c_str(), SystemText());
                    m_scratch.reset();
                    return -1;
                }
                path = m_scratch->GetPath();
            }
            // Recognising a list makes its file when missing: a dry run asks its copy.
            const int rebuild = GetBool(L"recreate");
            // An old list comes over with what it remembers, unless a new one was asked for;
            // one that cannot be converted stays as it is and the entry does not run.
            if (CListFile::IsFileList(path.c_str()) && rebuild == 0 && ConvertFileList(path) != 0)
                throw static_cast<int>(ERROR_INVALID_DATA);
            m_list = std::make_unique<CListDb>(path.c_str(), rebuild, kListCapacity);
            // Forced on in this worker's settings for every two-way list.
            SetBool(L"copyatempty", 1);
        } else {
            m_list = std::make_unique<CListDummy>();
        }
    } catch (...) {
        LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, twoWay ? L"DIC OBJECT2" : L"DIC OBJECT1",
                      nullptr);
        m_list.reset();
        return -1;
    }
    return 0;
}

// "Folder" gets a folder tracker, whose removal mode is 1 only for "Event"; any other type, an
// unset one too, gets the archive tracker. A null tracker is logged and thrown as
// CMirroringException, which ReSetting turns into -1.
int CMirroringEngine::MakeTrackers() {
    auto make = [&](const wchar_t* type, const wchar_t* removal,
                    int capacity) -> std::unique_ptr<CFileTracking> {
        if (Is(GetString(type), L"Folder"))
            return std::make_unique<CNTFSFileTrackingMT>(
                m_filter.get(), static_cast<BYTE>(Is(GetString(removal), L"Event") ? 1 : 0),
                GetBool(L"nosubdirectory"), capacity);
        return std::make_unique<CLZHFileTracking>(m_filter.get(), GetBool(L"nosubdirectory"));
    };
    {
        CSLockGuard guard(m_guard);
        m_side1.reset();
        m_side1 = make(L"srctype", L"srcremoval", kSide1Capacity);
    }
    if (!m_side1) {
        LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, L"SRCLIST", nullptr);
        throw CMirroringException();
    }
    CSLockGuard guard(m_guard);
    m_side2.reset();
    m_side2 = make(L"dsttype", L"dstremoval", kSide2Capacity);
    if (!m_side2) {
        LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, L"DSTLIST", nullptr);
        throw CMirroringException();
    }
    return 0;
}

// The board is made once and kept across reloads; its identity is set again on each reload. A
// failed creation marks the board unavailable, which makes TimerProc refuse every run, yet still
// returns 0.
int CMirroringEngine::CreatePublishMemory() {
    try {
        if (!m_publish) {
            m_publish = std::make_unique<CMirroringPublish>(GetObjectID());
            if (m_publish->Create() != 0) {
                LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, L"PUBME OBJECT", SystemText());
                m_publish.reset();
                m_boardUnavailable = 1;
            }
        }
        if (m_publish) {
            m_publish->SetIdentity(GetString(L"name"), GetString(L"src"), GetString(L"dst"),
                                   GetObjectID());
            m_publish->SetEntryControl(CPubEntry::CONTROL_NONE);
            m_publish->SetAction(nullptr);
        }
        return 0;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::CreatePublishMemory",
                      SystemText());
        return -1;
    }
}

// An item beginning "file" gives kind 1, any other kind 2; the pattern is what follows the first
// five characters. An item "file:*.tmp" gives kind 1 and "*.tmp"; an item of five characters or
// fewer gives an empty pattern.
int CMirroringEngine::CreatePassFiles() {
    try {
        m_filter = std::make_unique<CPassFiles>(this);
        m_filter->Clear();
        for (int i = 0; i < GetCount(L"except"); ++i) {
            const std::wstring item = GetString(L"except", i) ? GetString(L"except", i) : L"";
            const char kind = item.compare(0, 4, L"file") == 0 ? 1 : 2;
            const std::wstring pattern = item.size() > 5 ? item.substr(5) : L"";
            if (m_filter->Add(pattern.c_str(), 1, kind, 1) != 0)
                return -1;
        }
        return 0;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::CreatePassFiles", SystemText());
        return -1;
    }
}

int CMirroringEngine::CreateTimer() {
    try {
        m_scheduler.Clear();
        // One schedule per "schedulename" item, each from "timer" at the same index; a missing
        // timer adds an empty one.
        for (int i = 0; i < GetCount(L"schedulename"); ++i) {
            const wchar_t* timer = GetString(L"timer", i);
            m_scheduler.AddSchedule(timer ? timer : L"");
        }
        return 0;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::CreateTimer", SystemText());
        return -1;
    }
}

void CMirroringEngine::StoreListRebuilt() {
    // Cleared in memory first, so the next reload does not rebuild the list again even when
    // storing fails; a missing settings file is not reported.
    SetBool(L"recreate", 0);
    try {
        CIniControl settings;
        const int r = settings.StoreListRebuilt(GetObjectID());
        if (r != 0 && r != static_cast<int>(ERROR_FILE_NOT_FOUND))
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::TimerProc - recreate",
                          CSVJournal::GetMessageW(static_cast<DWORD>(r)));
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::TimerProc - recreate",
                      SystemText());
    }
}

// One run ---------------------------------------------------------------------------------------

bool CMirroringEngine::Overlap(const std::wstring& side2) {
    // True when either root is the same as the other or lies below it. Both are logged, and
    // TimerProc then skips the run.
    const std::wstring one = Root(m_runSide1);
    const std::wstring two = Root(side2);
    // Checked at every run: a mount made since the entry was saved counts too.
    if (!platform::IsSameOrBelow(one, two) && !platform::IsSameOrBelow(two, one))
        return false;
    const std::wstring detail = platform::FromUtf8(
        N_("ディレクトリ１とディレクトリ２が重なっています（同じディレクトリ"
           "か、一方の中にあるディレクトリです）。ミラーリングを中止しました。"));
    LogErrorEvent(EVENT_OPERATION_FAILED, one.c_str(), detail.c_str());
    m_log.WriteLog(LOG_LVL_ERROR,
                   L"ERRO (D) Overlapping Directories Name = [%s]\t[%s] ErrorInfo = [%s]",
                   one.c_str(), two.c_str(), detail.c_str());
    return true;
}

void CMirroringEngine::ReportTrackingProblems() {
    // Drains both trackers (TimerProc has checked that both exist); each problem counts once as a
    // failed item.
    for (CFileTracking* tracker : {m_side1.get(), m_side2.get()}) {
        for (const STrackingProblem& problem : tracker->TakeProblems()) {
            switch (problem.kind) {
                case STrackingProblem::EKind::UNREADABLE_DIRECTORY:
                    m_log.WriteLog(LOG_LVL_ERROR,
                                   L"ERRO (D) Directory List Failed = [%s] ErrorInfo = [%d][%s]",
                                   problem.path.c_str(), static_cast<int>(problem.error),
                                   CSVJournal::GetMessageW(problem.error));
                    break;
                case STrackingProblem::EKind::NAME_CLASH: {
                    std::wstring names;
                    for (const std::wstring& other : problem.others)
                        names += (names.empty() ? L"" : L"\t") + other;
                    m_log.WriteLog(LOG_LVL_ERROR, L"ERRO (F) Name Clash Name = [%s]\t[%s]",
                                   problem.path.c_str(), names.c_str());
                    LogErrorEvent(EVENT_OPERATION_FAILED, problem.path.c_str(),
                                  (platform::FromUtf8(N_("大文字と小文字だけが違う名前があるため、"
                                                         "ミラーリングしませんでした")) +
                                   L": " + names)
                                      .c_str());
                    break;
                }
            }
            // A counted problem makes TimerProc's error total differ from its snapshot, so the
            // history run counts as failed.
            Increment(kErrors);
        }
    }
}

// Used only in a dry run. A missing root that a real run would make (a path with '%', or a
// directory the dry run plans) gets a tracker of the planned tree in place of the real one. A
// MKDIR is reported only when the directory is not already planned.
void CMirroringEngine::StandInForPlanned(std::unique_ptr<CFileTracking>& tracker,
                                         const std::wstring& root) {
    // A dated directory this run names for the first time is one a real run makes.
    const bool dated =
        (&tracker == &m_side1 ? m_side1Path : m_side2Path).find(L'%') != std::wstring::npos;
    const bool planned = m_dryRun->IsPlannedDirectory(root);
    if (platform::PathExists(root) || !(dated || planned))
        return;
    if (!planned)
        m_dryRun->Report({EDryRunAction::MKDIR, L'D', root, {}});
    CSLockGuard guard(m_guard);
    tracker = std::make_unique<CPlannedTreeTracking>();
}

int CMirroringEngine::EndHistory(bool succeeded, const std::wstring& base) {
    // Nothing to end without generation folders, or when a failed run's empty folder was dropped.
    if (m_history->GetFolders() == nullptr || (!succeeded && m_history->DropEmptyRunFolder()))
        return 0;
    // What a failed run copied is a generation too, but it never costs an older one.
    const int count = GetInt(L"dsthistcount");
    // Only a successful run removes old generations: with "dsthistcount" 3 and three folders kept,
    // RemoveOldHistory(3) runs before the new one is added.
    if (succeeded && m_history->GetFolders()->GetCount() >= count) {
        SetStatus(CPubEntry::STATUS_REMOVING_HISTORY);
        m_history->RemoveOldHistory(count);
    }
    m_history->AddFolder(m_runSide2.c_str());
    return m_history->SaveHistoryList(base.c_str(), GetObjectID());
}

int CMirroringEngine::TimerProc(const SYSTEMTIME& time) {
    // Without a board the run is refused.
    if (m_boardUnavailable) {
        Sleep(1);
        return -1;
    }
    if (!m_list || !m_side1 || !m_side2)
        return -1;
    int result = -1;
    const std::uint64_t errorsBefore = GetTotal(kErrors);  // reports take counts off
    std::wstring historyBase;
    // With the end flag up nothing is prepared, yet the list is still closed and the history still
    // ended below.
    bool prepared = !GetEndFlag();
    if (prepared) {
        try {
            if (ExpandDirectoryMacros(m_side1Path, time, &m_runSide1, m_dryRun == nullptr) != 0)
                prepared = false;
        } catch (...) {
            LogErrorEvent(EVENT_OPERATION_FAILED,
                          L"CMirroringEngine::TimerProc - DIR1 物理ディレクトリ取得", SystemText());
            prepared = false;
        }
    }
    if (prepared) {
        try {
            if (!m_history) {
                prepared =
                    ExpandDirectoryMacros(m_side2Path, time, &m_runSide2, m_dryRun == nullptr) == 0;
            } else {
                // The history list lives with directory 2 itself, also when it is reached
                // through a link.
                historyBase = WithSeparator(platform::ResolveLinks(m_side2Path).c_str());
                m_history->Create(&m_runSide2, historyBase.c_str(), GetString(L"dsthistformat"),
                                  time, GetObjectID());
                prepared = !m_runSide2.empty();
            }
        } catch (...) {
            LogErrorEvent(EVENT_OPERATION_FAILED,
                          L"CMirroringEngine::TimerProc - 履歴フォルダの初期設定", SystemText());
            prepared = false;
        }
    }
    // The history base is checked rather than the generation folder below it, so a directory 1
    // inside the base counts as overlapping too.
    if (prepared && Overlap(historyBase.empty() ? m_runSide2 : historyBase))
        prepared = false;
    if (prepared) {
        m_side1Root = Root(m_runSide1);
        // A generation folder lies below directory 2, whose links are resolved already: a link
        // in its place is never followed.
        m_side2Root = historyBase.empty() ? Root(m_runSide2) : m_runSide2;
        if (!historyBase.empty() && m_side2Root.size() > 1)
            CW2000::DelBackslash(m_side2Root);
        if (m_dryRun != nullptr) {
            StandInForPlanned(m_side1, m_side1Root);
            StandInForPlanned(m_side2, m_side2Root);
        }
        m_side1->SetPath(m_side1Root);
        m_side2->SetPath(m_side2Root);
        // The pair is named by the configured text, not the expanded one, so dated folders keep
        // one pair.
        m_list->BindPair(PairName(GetString(L"src")), PairName(GetString(L"dst")));
        if (m_list->Open() != 0) {
            LogErrorEvent(EVENT_OPERATION_FAILED,
                          L"CMirroringEngine::ReSetting - ファイルリストを開く", SystemText());
            prepared = false;
        } else if (m_ownThread && GetBool(L"recreate") && !Is(GetString(L"direction"), L"1to2")) {
            StoreListRebuilt();
        }
    }
    if (prepared) {
        try {
            result = RunMirror();
        } catch (const CMirroringException&) {
            result = -1;
        } catch (...) {
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::TimerProc - RunMirror",
                          SystemText());
            result = -1;
        }
        // Reported after every run that was started, a failed one too.
        ReportTrackingProblems();
    }
    try {
        // Closed on every path, also when nothing was prepared.
        m_list->Close();
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::TimerProc - dic->CommitAll",
                      SystemText());
    }
    if (m_history) {
        // Success needs preparing done, RunMirror's 0, no stop and no item failed during this run.
        const bool succeeded =
            prepared && result == 0 && !m_stopped && GetTotal(kErrors) == errorsBefore;
        if (EndHistory(succeeded, historyBase) != 0)
            result = -1;
        m_history->EndRun();
    }
    SetStatus(CPubEntry::STATUS_WAITING);
    m_lastResult = result;
    ++m_runs;
    // A failed run waits a second before the worker goes on.
    if (result != 0)
        Sleep(1000);
    return result;
}
