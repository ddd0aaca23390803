// CMirroringControl: the engine process's controller for one user. Loads the user's settings,
// keeps one worker (CMirroringEngine) per stored entry (disabled ones too: they idle) and lines
// the workers up with the settings after every save, until the user's status-board header says
// stop; then stops every worker and ends.
// Ownership: owns the running map and every worker in it, and the settings (its CIniControl
// base). Threads: StartMirror, WatchSettings and EndMirror on the main thread; RequestStop from
// any thread. Locks: the settings lock ("<SID>-IniAccess") is held around each load and merge
// and during EndMirror, always before the running map's own lock; workers take it to hand over
// settings (it is re-entrant for its holder).
//
//   CMirroringControl control;
//   control.StartMirror();
//   control.WatchSettings();   // until command 1 in the header
//   control.EndMirror();
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "CIniControl.h"
#include "CMapCompare.h"

class CMirroringEngine;
class COrderingMapLock;
class CStatistics;

class CMirroringControl : public CMapCompare, public CIniControl {
  public:
    CMirroringControl();
    ~CMirroringControl() override;
    CMirroringControl(const CMirroringControl&) = delete;
    CMirroringControl& operator=(const CMirroringControl&) = delete;

    // Loads the settings (and starts the report thread). 0; -1 after event 0xC0000066 when the
    // settings cannot be loaded (WatchSettings loads again on its first pass).
    int StartMirror();
    // The main loop: a reload and merge on the first pass and after every save, every 100 ms a
    // look at the header's command. 0 after the stop command (or RequestStop), -1 when the header
    // cannot be made or a reload fails.
    int WatchSettings();
    // Stops the report thread and every worker (all told at once, then ended one by one) and
    // empties the settings. 0.
    int EndMirror();
    // Makes WatchSettings return as the header's stop command does (a termination signal).
    void RequestStop() { m_stopRequested = true; }

    // The merge hooks: hand a worker its new entry, start a worker for a new entry, stop and
    // destroy the worker of a removed entry, destroy a loaded entry. 0 (Insert: the thread
    // start's result).
    int Same(void* engine, void* entry) override;
    int Insert(void* entry) override;
    int Delete(void* engine) override;
    int Purge(void* entry) override;

    // Workers running now; the main thread's view, for tests and traces.
    [[nodiscard]] int GetWorkerCount() const;

  private:
    // Tells the worker to stop and waits for its thread, however long its last step takes: a
    // worker is never destroyed while its thread still runs.
    static void StopWorker(CMirroringEngine* worker);
    // Makes and starts the report thread over the loaded settings: CThreading::Start's result.
    int StartStatistics();
    // Loads the settings under the settings lock and merges them into the workers: 0, or the
    // load's code (then nothing changed).
    int Reload();

    std::wstring m_sid;
    // Values: CMirroringEngine*, owned. Guarded by its own lock; changed only by merges.
    std::unique_ptr<COrderingMapLock> m_running;
    // The report thread: made in StartMirror, active while WatchSettings runs, ended first in
    // EndMirror (and in the destructor, before the workers it reads go).
    std::unique_ptr<CStatistics> m_statistics;
    std::atomic<bool> m_stopRequested{false};
};
