// CStatistics: the engine's report thread. At the mail settings' report time ("sendtime") it
// builds the report of every worker's counters and the process's error events since the last
// report, takes what it reported off those counts, and mails it (CMailControl). Without a mail
// server it never reports and never touches the counts.
// Ownership: owns its schedule and mail object; the running map and the settings are the
// controller's. Threads: its own thread runs the reports; SetActive from any thread. Locks: the
// report is built under the settings lock ("<SID>-IniAccess"), then the running map's own lock.
//
// How the controller (CMirroringControl) drives it:
//   // StartMirror, after the settings loaded: the mail object and schedule are made from them
//   // now, so later reloads cannot pull them from under the thread.
//   m_statistics = std::make_unique<CStatistics>(this, m_running.get());
//   return m_statistics->Start();
//   // WatchSettings: reports only while the controller watches.
//   m_statistics->SetActive(1);   ...loop...   m_statistics->SetActive(0);
//   // EndMirror, first, under the settings lock: before any worker is stopped.
//   m_statistics->End();
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CCounter.h"
#include "CScheduler.h"
#include "CThreading.h"

class CIniControl;
class CMailControl;
class CMailEntry;
class CMirroringEngine;
class COrderingMapLock;

class CStatistics : public CThreading {
  public:
    // `workers`: the controller's running map (values CMirroringEngine*). Prepares the mail
    // object and the report schedule from `settings`' mail settings (CreateMailObject).
    CStatistics(CIniControl* settings, COrderingMapLock* workers);
    // The same with the schedule's clock given (tests).
    CStatistics(CIniControl* settings, COrderingMapLock* workers, CScheduler::SClock clock);
    ~CStatistics() override;
    CStatistics(const CStatistics&) = delete;
    CStatistics& operator=(const CStatistics&) = delete;

    // 1 while the controller watches the settings; reports are made only then.
    void SetActive(int active) { m_active.store(active); }
    [[nodiscard]] int GetActive() const { return m_active.load(); }

    // The mail object for the mail settings, with the report time added to the schedule; null
    // when report mail is off (schedule "N") or the settings are refused (no schedule), after
    // an event where something failed.
    std::unique_ptr<CMailControl> CreateMailObject();
    // Builds the report of the workers in the map into `text` and remembers what it counted:
    // non-null on success. The caller holds the settings lock and the map's lock.
    const wchar_t* GetMailBody(std::wstring& text);
    // `value` with a comma between each group of three digits from the right.
    static void FormatNumber(std::wstring& text, std::uint64_t value);

  protected:
    void run() override;

  private:
    // One due report: built and counted under the locks, then mailed.
    void Report();
    // Takes what the last GetMailBody counted off the workers' counters and the event count.
    void TakeCounted();
    void Pause();

    std::atomic<int> m_active{0};
    COrderingMapLock* m_workers;
    CScheduler m_schedule;       // this thread only, once started
    CMailEntry* m_mailSettings;  // read by CreateMailObject only
    std::unique_ptr<CMailControl> m_mail;
    std::wstring m_sid;  // names the settings lock
    // What the last report counted, per worker in map order (all nine counters), and events.
    struct SCounted {
        CMirroringEngine* worker;
        std::array<std::uint64_t, CCounter::kCounters> values;
    };
    std::vector<SCounted> m_counted;  // this thread only
    long m_countedEvents = 0;
};
