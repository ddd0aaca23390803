// CServiceModule: the service process: its command line, registration and installation (the
// AppID record, the machine root's folders, the systemd unit), and the main loop that drives the
// engine launcher until a stop request (SIGTERM or SIGINT; the service manager's stop).
// Under systemd the status reaches it through sd_notify; elsewhere the loop runs in the
// foreground and a pid file in the runtime folder names the process.
// Ownership: owns the launcher while the loop runs. Threads: the loop on the thread that calls
// Start; Handler on any thread (it only updates the status and wakes the loop).
//
//   CServiceModule module;
//   return module.Main(argc, argv);        // -RegServer, -Service, -UnregServer, or the loop
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "win_types.h"

class CServiceModule {
  public:
    // Controls the handler takes (the service manager's numbers).
    static constexpr DWORD SERVICE_CONTROL_STOP = 1;
    static constexpr DWORD SERVICE_CONTROL_PAUSE = 2;
    static constexpr DWORD SERVICE_CONTROL_CONTINUE = 3;
    static constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;
    static constexpr DWORD SERVICE_CONTROL_SHUTDOWN = 5;

    // What the command line asks for: the text after any "-" or "/", to the end of the command
    // line, compared whole and without regard to case.
    enum COMMAND { COMMAND_RUN, COMMAND_REGISTER, COMMAND_UNREGISTER };
    static COMMAND ParseCommandLine(const std::wstring& commandLine);

    // The process: the command line's action, its exit code.
    int Main(const std::wstring& commandLine);

    // The loop (as a service when registered so); the status record's exit code.
    int Start();
    void ServiceMain();
    void Handler(DWORD opcode);
    void Run();
    // 0, or the failing step's code (after its message).
    int RegisterServer(bool asService);
    int UnregisterServer();
    bool IsInstalled();
    // 0, or the failing step's code.
    int Install();
    int Uninstall();
    void LogEvent(DWORD eventId, const wchar_t* text);
    void SetStatus(DWORD state);

    [[nodiscard]] DWORD CurrentState() const { return m_currentState; }
    [[nodiscard]] bool IsService() const { return m_service; }

  private:
    // Waits up to `ms` for a stop request; true when one came.
    bool WaitForQuit(long ms);
    void PostQuit();

    bool m_service = false;
    std::atomic<DWORD> m_currentState{0};
    std::atomic<DWORD> m_exitCode{0};
    std::mutex m_quitMutex;
    std::condition_variable m_quitWake;
    bool m_quit = false;  // guarded by m_quitMutex
};
