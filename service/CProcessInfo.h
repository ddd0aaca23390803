// CProcessInfo: the engine process of one registered user: started as that user, stopped through
// the user's status-board header, watched so that an engine that ends by itself is started again.
// Ownership: owns the user's settings, the started process and the header section; the account
// the settings name belongs to the launcher and outlives this object.
// Threads: the service's main-loop thread only.
//
//   CProcessInfo engine(std::make_unique<CIniControl>(account));
//   if (engine.StartEngine() == 0) ...;       // each scan: engine.Watch();
//   engine.StopEngine();                      // command 1, then waits for the end
#pragma once

#include <chrono>
#include <deque>
#include <memory>

#include "CIniControl.h"
#include "CSharedMemory.h"
#include "process.h"

class CProcessInfo {
  public:
    // Engines that end by themselves are started again at most this often within an hour.
    static constexpr int kRestartsPerHour = 3;
    // How long StopEngine waits for an engine that was told to stop before it ends it.
    static constexpr std::chrono::minutes kStopBound{15};

    explicit CProcessInfo(std::unique_ptr<CIniControl> settings);
    // Stops a running engine first.
    ~CProcessInfo();
    CProcessInfo(const CProcessInfo&) = delete;
    CProcessInfo& operator=(const CProcessInfo&) = delete;

    // Starts the engine when the settings (read again) hold an entry: 0 (also when there is
    // none), -1 after event 0xC0000068 when the logon or the start fails or no engine program
    // is installed, or the header's error code.
    int StartEngine();
    // With a running engine: command 1 in the header, then WaitForExit.
    void StopEngine();
    // Waits for the engine to end, at most kStopBound, after which the engine is ended at once
    // (event 0xC0000068). Returns at once without an engine.
    void WaitForExit();
    // Once per scan: an engine that ended without being told to is started again (each time
    // with event 0xC0000068, at most kRestartsPerHour times an hour); a user without an engine
    // whose settings were saved since (a first entry, a new password) gets one.
    void Watch();

    [[nodiscard]] bool HasProcess() const { return m_process.IsRunning(); }
    [[nodiscard]] int ProcessId() const { return m_process.Pid(); }
    [[nodiscard]] CIniControl& Settings() { return *m_settings; }

  private:
    // Whether the header tells the engine to stop.
    bool StopCommanded();
    void Restart(int exitCode);

    std::unique_ptr<CIniControl> m_settings;
    platform::ChildProcess m_process;
    std::unique_ptr<CSharedMemory> m_header;
    // Starts after an engine ended by itself, within the last hour.
    std::deque<std::chrono::steady_clock::time_point> m_restarts;
    bool m_restartLimitReported = false;
    // An engine ended by itself waits for the hour's limit to pass.
    bool m_restartPending = false;
    // The engine ended because its header told it to: it stays ended.
    bool m_endedOnRequest = false;
    // The last read of the settings found them held by another process.
    bool m_loadPending = false;
};
