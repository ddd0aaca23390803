// CEntryControl: what the file operations need from one entry's worker, bundled: the exclusion
// filter, the worker's copy of the settings, the log file, the counters and, for a run that must
// change nothing, where it reports instead. The worker rebuilds it whenever its settings change.
// Ownership: none; the worker owns the first four and outlives every copy, the dry-run report is
// its caller's. Threads: the worker's.
//
//   CEntryControl context(&filter, &entry, &log, &counter);
//   if (!context.GetFilter()->IsPass(&record)) context.GetCounter()->Increment(0);
#pragma once

class CCounter;
class CDryRun;
class CEntryAccess;
class CLogFile;
class CPassFiles;

class CEntryControl {
  public:
    CEntryControl() = default;
    CEntryControl(CPassFiles* filter, CEntryAccess* entry, CLogFile* log, CCounter* counter,
                  CDryRun* dryRun = nullptr);
    CEntryControl(const CEntryControl&) = default;
    CEntryControl& operator=(const CEntryControl&) = default;
    virtual ~CEntryControl();

    [[nodiscard]] CPassFiles* GetFilter() const { return m_filter; }
    [[nodiscard]] CEntryAccess* GetEntry() const { return m_entry; }
    [[nodiscard]] CLogFile* GetLog() const { return m_log; }
    [[nodiscard]] CCounter* GetCounter() const { return m_counter; }
    // Null for a run that acts.
    [[nodiscard]] CDryRun* GetDryRun() const { return m_dryRun; }

  private:
    CPassFiles* m_filter = nullptr;
    CEntryAccess* m_entry = nullptr;
    CLogFile* m_log = nullptr;
    CCounter* m_counter = nullptr;
    CDryRun* m_dryRun = nullptr;
};
