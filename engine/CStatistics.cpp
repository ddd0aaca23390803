#include "CStatistics.h"

#include <chrono>
#include <thread>

#include "CIniControl.h"
#include "CLock.h"
#include "CMailControl.h"
#include "CMailEntry.h"
#include "CMirroringEngine.h"
#include "COrderingMapLock.h"
#include "ReportText.h"
#include "SVJournal.h"
#include "account.h"
#include "file_time.h"
#include "last_error.h"

namespace {

constexpr int THREAD_PRIORITY_LOWEST = -2;

const wchar_t* SystemText() {
    return CSVJournal::GetMessageW(GetLastError());
}

// Holds a COrderingMapLock's own lock for a scope.
class CMapGuard {
  public:
    explicit CMapGuard(COrderingMapLock* map) : m_map(map) { m_map->Lock(); }
    ~CMapGuard() { m_map->Unlock(); }
    CMapGuard(const CMapGuard&) = delete;
    CMapGuard& operator=(const CMapGuard&) = delete;

  private:
    COrderingMapLock* m_map;
};

}  // namespace

CStatistics::CStatistics(CIniControl* settings, COrderingMapLock* workers)
    : CStatistics(settings, workers, CScheduler::SystemClock()) {}

// The settings' mail entry is replaced by every reload: what the reports need is copied out of
// it here, before the controller's first reload, rather than when the thread gets round to it.
CStatistics::CStatistics(CIniControl* settings, COrderingMapLock* workers, CScheduler::SClock clock)
    : m_workers(workers),
      m_schedule(std::move(clock)),
      m_mailSettings(settings ? settings->GetMailEntry() : nullptr),
      m_sid(platform::SidTextOfUser(platform::CurrentUserId())) {
    m_mail = CreateMailObject();
    m_mailSettings = nullptr;
    // A mail under way gives up when the engine stops, within the time End waits for it.
    if (m_mail)
        m_mail->SetAbort([this] { return GetEndFlag() != 0; });
}

CStatistics::~CStatistics() {
    End();
}

void CStatistics::FormatNumber(std::wstring& text, std::uint64_t value) {
    text = ::FormatNumber(value);
}

std::unique_ptr<CMailControl> CStatistics::CreateMailObject() {
    try {
        const wchar_t* server = m_mailSettings ? m_mailSettings->GetString(L"server") : nullptr;
        if (server == nullptr || *server == L'\0') {
            m_schedule.AddSchedule(L"N");
            return nullptr;
        }
        std::unique_ptr<CMailControl> mail;
        try {
            mail = std::make_unique<CMailControl>();
        } catch (const std::bad_alloc&) {
            LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, L"CMailControl", nullptr);
            return nullptr;
        }
        if (mail->SetIniInfo(m_mailSettings) != 0)
            return nullptr;
        m_schedule.AddSchedule(m_mailSettings->GetString(L"sendtime"));
        return mail;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CStatistics::CreateMailObject", SystemText());
        return nullptr;
    }
}

const wchar_t* CStatistics::GetMailBody(std::wstring& text) {
    std::vector<SCounted> counted;
    std::vector<SReportRow> rows;
    const int count = m_workers->GetCount();
    for (int i = 0; i < count; ++i) {
        auto* worker = static_cast<CMirroringEngine*>(m_workers->GetAt(i));
        if (worker == nullptr)
            continue;
        SCounted reading{worker, {}};
        for (int c = 0; c < CCounter::kCounters; ++c)
            reading.values[c] = worker->GetValue(c);
        const wchar_t* name = worker->GetString(L"name");
        rows.push_back(
            {name ? name : L"", reading.values[1], reading.values[3], reading.values[5]});
        counted.push_back(reading);
    }
    const long events = GetEventCounter();
    SYSTEMTIME now;
    GetLocalTime(&now);
    text = ReportText(now, rows, static_cast<std::uint64_t>(events));
    m_counted = std::move(counted);
    m_countedEvents = events;
    return text.c_str();
}

void CStatistics::TakeCounted() {
    for (const SCounted& reading : m_counted)
        for (int c = 0; c < CCounter::kCounters; ++c)
            reading.worker->Subtract(c, reading.values[c]);
    ReduceEventCounter(m_countedEvents);
    m_counted.clear();
    m_countedEvents = 0;
}

void CStatistics::Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void CStatistics::Report() {
    std::wstring body;
    bool built = false;
    {
        CLock settings(m_sid.c_str(), L"-IniAccess");
        (void)settings.Create();  // a failure shows in Lock
        if (settings.Lock() != 0) {
            // The counts stay for the next report. While the engine stops, the controller holds
            // the lock and no report is due any more.
            if (GetEndFlag() == 0)
                LogErrorEvent(EVENT_OPERATION_FAILED, L"CStatistics::run - Lock", SystemText());
            return;
        }
        CMapGuard map(m_workers);
        try {
            built = GetMailBody(body) != nullptr;
        } catch (...) {
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CStatistics::run - GetMailBody", SystemText());
        }
        // Under both locks still: the workers counted are the workers in the map.
        if (built)
            TakeCounted();
        (void)settings.UnLock();  // closed with the object
    }
    if (!built || !m_mail)
        return;
    try {
        (void)m_mail->Send(body.c_str());  // a failure is its own event
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CStatistics::run - mail->Send", SystemText());
    }
}

void CStatistics::run() {
    if (SetPriority(THREAD_PRIORITY_LOWEST) != 0) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringControl::StartMirror - SetThreadPriority",
                      SystemText());
        return;
    }
    try {
        while (GetEndFlag() == 0) {
            m_schedule.SetNextTime();
            int due = 0;
            while (GetEndFlag() == 0 && m_active.load() != 0 &&
                   (due = m_schedule.CheckSchedule()) == 0)
                Pause();
            if (GetEndFlag() == 0 && m_active.load() != 0 && due > 0)
                Report();
            Pause();
        }
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CStatistics::run", SystemText());
    }
    m_mail.reset();
}
