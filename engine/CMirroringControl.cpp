#include "CMirroringControl.h"

#include <chrono>
#include <thread>

#include "CLock.h"
#include "CMirroringEngine.h"
#include "COrderingMapLock.h"
#include "CPubAccount.h"
#include "CSVJournal.h"
#include "CSharedMemory.h"
#include "CStatistics.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "WideFormat.h"
#include "last_error.h"

namespace {

constexpr std::chrono::milliseconds kPoll(100);
constexpr std::chrono::milliseconds kStopPoll(10);
constexpr int kCommandStop = 1;
constexpr int kStatusStopping = 1;

const wchar_t* SystemText(DWORD code) {
    return CSVJournal::GetMessageW(code);
}

std::wstring Format(const wchar_t* format, const wchar_t* text) {
    std::wstring out;
    (void)FormatWide(out, format, text ? text : L"");  // the texts here always fit
    return out;
}

void ReportRefusedEntry(const wchar_t* objectId) {
    LogErrorEvent(EVENT_NO_ENTRY_FOR_OBJECT,
                  Format(L"オブジェクト[%s]のエントリがありません。", objectId).c_str(), nullptr);
}

}  // namespace

CMirroringControl::CMirroringControl()
    : m_sid(GetAccount()->GetStringSID()), m_running(std::make_unique<COrderingMapLock>()) {}

CMirroringControl::~CMirroringControl() {
    if (m_statistics)
        m_statistics->End();
    // Normally EndMirror has emptied it; a worker left here would still be running.
    while (m_running->GetCount() > 0) {
        std::unique_ptr<CMirroringEngine> worker(
            static_cast<CMirroringEngine*>(m_running->GetAt(0)));
        m_running->RemoveAt(0);
        StopWorker(worker.get());
    }
}

int CMirroringControl::GetWorkerCount() const {
    return m_running->GetCount();
}

int CMirroringControl::StartMirror() {
    CPutDebugLog(__FILE__, __LINE__)(L"CMirroringControl.StartMirror Start\n");
    // No privilege is needed here to read file security: the process is its user's own.
    if (const int r = Load(0); r != 0) {
        LogErrorEvent(EVENT_SETTINGS_UNREADABLE, SystemText(static_cast<DWORD>(r)), nullptr);
        return -1;
    }
    CPutDebugLog(__FILE__, __LINE__)(L"    Load Start\n");
    return StartStatistics();
}

int CMirroringControl::StartStatistics() {
    m_statistics = std::make_unique<CStatistics>(this, m_running.get());
    return m_statistics->Start();
}

int CMirroringControl::Reload() {
    CLock settings(m_sid.c_str(), L"-IniAccess");
    (void)settings.Create();  // a failure shows in Lock
    if (settings.Lock() != 0)
        return static_cast<int>(ERROR_TIMEOUT);
    const int r = Load(0);
    if (r == 0)
        (void)Merge(m_running.get(), GetEntryMap());  // each hook reports its own failures
    (void)settings.UnLock();
    return r;
}

int CMirroringControl::WatchSettings() {
    CSharedMemory header(m_sid.c_str(), static_cast<long>(CPubAccount::kSectionSize));
    if (const int r = header.Create(); r != 0) {
        LogErrorEvent(EVENT_SHARED_MEMORY_FAILED, SystemText(static_cast<DWORD>(r)), nullptr);
        return -1;
    }
    if (header.GetAddress() == nullptr) {
        LogErrorEvent(EVENT_SHARED_MEMORY_FAILED, SystemText(GetLastError()), nullptr);
        return -1;
    }
    // Kept open for the life of the loop, as its holder keeps the lock's name alive.
    CLock settings(m_sid.c_str(), L"-IniAccess");
    (void)settings.Create();
    if (m_statistics)
        m_statistics->SetActive(1);

    CPubAccount view(header.GetAddress());
    int result = 0;
    bool reload = true;
    for (;;) {
        if (reload || CompLastSetting() != 0) {
            const int r = Reload();
            // Another process saving for seconds, or a worker holding the settings lock: the
            // workers keep what they have and the next pass reads again.
            reload = r == static_cast<int>(ERROR_TIMEOUT);
            if (r != 0 && !reload) {
                LogErrorEvent(EVENT_SETTINGS_UNREADABLE, SystemText(static_cast<DWORD>(r)),
                              nullptr);
                result = -1;
                break;
            }
            // The first load failed at the start: the report thread comes with the first that
            // succeeds, or the user would never get a report from this engine.
            if (r == 0 && !m_statistics) {
                (void)StartStatistics();
                m_statistics->SetActive(1);
            }
        }
        // Single bytes, read and written without the header's lock.
        if (view.GetCommand() == kCommandStop || m_stopRequested) {
            view.SetStatus(kStatusStopping);
            result = 0;
            break;
        }
        std::this_thread::yield();
        std::this_thread::sleep_for(kPoll);
    }
    if (m_statistics)
        m_statistics->SetActive(0);
    CPutDebugLog(__FILE__, __LINE__)(L"後処理 終了コード＝[%d]\n", result);
    return result;
}

int CMirroringControl::EndMirror() {
    CLock settings(m_sid.c_str(), L"-IniAccess");
    (void)settings.Create();
    // Without the lock the workers are stopped all the same: they take it only to hand over
    // settings, which no longer matters.
    const bool locked = settings.Lock() == 0;
    // The report thread ends before the workers whose counters it reads.
    if (m_statistics)
        m_statistics->End();
    CPutDebugMessage(__FILE__, __LINE__)(L"終了フラグのセット", "INFO");
    m_running->Lock();
    for (int i = 0; i < m_running->GetCount(); ++i)
        static_cast<CMirroringEngine*>(m_running->GetAt(i))->SetEndFlag(1);
    m_running->Unlock();
    COrderingMap none;
    (void)Merge(m_running.get(), &none);
    ClearEntry();
    if (locked)
        (void)settings.UnLock();
    return 0;
}

void CMirroringControl::StopWorker(CMirroringEngine* worker) {
    // The worker's own End gives up after about 30 s and lets the thread run on, which must not
    // outlive the object: a long copy is waited for.
    worker->SetEndFlag(1);
    while (!worker->HasFinished())
        std::this_thread::sleep_for(kStopPoll);
    worker->End();
}

int CMirroringControl::Same(void* engine, void* entry) {
    auto* worker = static_cast<CMirroringEngine*>(engine);
    auto* fresh = static_cast<CEntry*>(entry);
    if (fresh != nullptr && worker->SetEntry(fresh) != 0)
        ReportRefusedEntry(fresh->GetObjectID());
    return 0;
}

int CMirroringControl::Insert(void* entry) {
    auto* fresh = static_cast<CEntry*>(entry);
    if (fresh == nullptr || fresh->GetObjectID() == nullptr)
        return 0;
    const std::wstring id = fresh->GetObjectID();
    std::unique_ptr<CMirroringEngine> worker;
    try {
        worker = std::make_unique<CMirroringEngine>(id.c_str());
    } catch (...) {
        LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, Format(L"ENTRY(%s)", id.c_str()).c_str(),
                      nullptr);
        return 0;
    }
    CMirroringEngine* raw = worker.release();  // owned by the running map from here
    m_running->Add(id.c_str(), raw);
    if (raw->SetEntry(fresh) != 0)
        ReportRefusedEntry(id.c_str());
    return raw->Start();
}

int CMirroringControl::Delete(void* engine) {
    std::unique_ptr<CMirroringEngine> worker(static_cast<CMirroringEngine*>(engine));
    StopWorker(worker.get());
    m_running->Lock();
    for (int i = 0; i < m_running->GetCount(); ++i) {
        if (m_running->GetAt(i) == engine) {
            m_running->RemoveAt(i);
            break;
        }
    }
    m_running->Unlock();
    return 0;
}

int CMirroringControl::Purge(void* entry) {
    std::unique_ptr<CEntry> doomed(static_cast<CEntry*>(entry));
    return 0;
}
