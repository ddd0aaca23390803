/*
 * Runs the service process in one of three modes chosen from the command line: register,
 * unregister, or run the loop. Registering writes the AppID, users and install registry keys and
 * the runtime folder, then installs the systemd unit when systemd applies. Running first starts
 * the stop-signal watcher, then reads the AppID record to decide on service mode. Start then picks
 * ServiceMain, which runs when NOTIFY_SOCKET is present, or plain Run. Run takes the pid file and
 * rescans the launcher until Handler's PostQuit wakes WaitForQuit, then stops the engines and
 * removes the pid file.
 */
#include "CServiceModule.h"

#include <cwctype>

#include "CMainThread.h"
#include "CSVJournal.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "MessageBox.h"
#include "ServiceControl.h"
#include "ServiceNames.h"
#include "Translate.h"
#include "TranslateError.h"
#include "WideFormat.h"
#include "account.h"
#include "environment.h"
#include "event_log.h"
#include "last_error.h"
#include "machine_root.h"
#include "registry.h"
#include "service_host.h"
#include "stop_signal.h"
#include "text.h"

namespace {

// A stop request ends the wait at once, so this period only sets how often users are rescanned.
constexpr long kScanPeriodMs = 1000;

// Whether this process installs a systemd unit: root, on the system installation, where systemd
// runs. Everywhere else the loop runs in the foreground.
bool UsesSystemd() {
    return platform::CurrentUserId() == 0 && platform::SystemdRuns() &&
           platform::IsSystemInstallation();
}

// ExecStart carries no arguments, so the started process parses as COMMAND_RUN. Type=notify pairs
// with the READY=1 that SetStatus sends. TimeoutStopSec is longer than CProcessInfo::kStopBound,
// which is one engine's wait of 15 minutes.
std::string UnitText() {
    return "[Unit]\n"
           "Description=Sorvane: runs every registered user's mirroring entries\n"
           "After=local-fs.target network.target\n"
           "\n"
           "[Service]\n"
           "Type=notify\n"
           "ExecStart=" +
           platform::ProgramPath() +
           "\n"
           // Users make their own named objects here; the sticky bit keeps them apart.
           "RuntimeDirectory=sorvane\n"
           "RuntimeDirectoryMode=1777\n"
           "RuntimeDirectoryPreserve=yes\n"
           // The service stops the engines itself, each through its header, and waits for them.
           "KillMode=mixed\n"
           "TimeoutStopSec=20min\n"
           "\n"
           "[Install]\n"
           "WantedBy=multi-user.target\n";
}

void ShowError(DWORD code) {
    SVMessageBox(nullptr, TranslateError(code).c_str(), kServiceName);
}

LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    // The terminator is included in the stored bytes. Example: L"ab" becomes 3 UTF-16 units, so 6
    // bytes are written as REG_SZ.
    const std::string bytes = platform::ToUtf16Le(std::wstring_view(text.c_str(), text.size() + 1));
    return RegSetValueExW(key, name, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// Makes the key `path`, and with a `name` sets that value to `text`.
LONG SetKeyText(const wchar_t* path, const wchar_t* name, const std::wstring& text) {
    // The key is created when it is missing. A null `name` only makes the key, while L"" sets the
    // key's default value.
    HKEY raw = nullptr;
    if (LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, &raw); r != ERROR_SUCCESS)
        return r;
    platform::UniqueRegKey key(raw);
    return name ? SetText(key.get(), name, text) : ERROR_SUCCESS;
}

}  // namespace

CServiceModule::COMMAND CServiceModule::ParseCommandLine(const std::wstring& commandLine) {
    COMMAND command = COMMAND_RUN;
    // Every "-" or "/" starts a candidate made of the whole rest of the line, upper-cased. In
    // "/usr/bin/x -RegServer", the first "/" yields "USR/BIN/X -REGSERVER", which does not match,
    // but the later "-" yields "REGSERVER". "-Service -x" matches nothing, because the first
    // candidate includes " -X". UNREGSERVER returns at once and so overrides any earlier register
    // request.
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        if (commandLine[i] != L'-' && commandLine[i] != L'/')
            continue;
        std::wstring rest = commandLine.substr(i + 1);
        for (wchar_t& c : rest)
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        if (rest == L"UNREGSERVER")
            return COMMAND_UNREGISTER;
        if (rest == L"REGSERVER" || rest == L"SERVICE")
            command = COMMAND_REGISTER;
    }
    return command;
}

int CServiceModule::Main(const std::wstring& commandLine) {
    // Unregistering always exits with 0; registering exits with RegisterServer's code.
    switch (ParseCommandLine(commandLine)) {
        case COMMAND_UNREGISTER:
            (void)UnregisterServer();
            return 0;
        case COMMAND_REGISTER:
            return RegisterServer(true);
        case COMMAND_RUN:
            break;
    }
    // Before any other thread, so that stop requests reach the watcher alone.
    platform::StopSignals signals;
    // Each SIGTERM or SIGINT becomes a stop control, which Handler receives on the watcher's
    // thread.
    if (DWORD r = signals.Start([this](int) { Handler(SERVICE_CONTROL_STOP); }); r != 0)
        return static_cast<int>(r);
    HKEY raw = nullptr;
    // Without the AppID key the process exits with the registry's code, so running requires a
    // prior registration.
    if (LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\AppID", &raw);
        r != ERROR_SUCCESS)
        return r;
    platform::UniqueRegKey appIds(raw);
    if (LONG r = RegOpenKeyExW(appIds.get(), kAppIdText, &raw); r != ERROR_SUCCESS)
        return r;
    platform::UniqueRegKey appId(raw);
    DWORD size = 0;
    // Service mode depends only on whether the LocalService value exists; its size is queried and
    // its text is never read.
    m_service =
        RegQueryValueExW(appId.get(), L"LocalService", nullptr, nullptr, &size) == ERROR_SUCCESS;
    // The inner key is closed before the outer one, and both before the loop holds the process for
    // its whole life.
    appId.reset();
    appIds.reset();
    return Start();
}

int CServiceModule::Start() {
    // The service manager's dispatcher: systemd started this process as its service.
    if (m_service && !platform::GetEnv("NOTIFY_SOCKET"))
        m_service = false;
    if (m_service)
        ServiceMain();
    else
        Run();
    // The exit code is 0 unless Run set it on an early refusal.
    return static_cast<int>(m_exitCode.load());
}

void CServiceModule::ServiceMain() {
    m_currentState = SERVICE_START_PENDING;
    SetStatus(SERVICE_START_PENDING);
    Run();
    LogEvent(101, L"正常終了");
    SetStatus(SERVICE_STOPPED);
}

void CServiceModule::Handler(DWORD opcode) {
    switch (opcode) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            CPutDebugLog(__FILE__, __LINE__)(opcode == SERVICE_CONTROL_STOP
                                                 ? L"SERVICE_CONTROL_STOP"
                                                 : L"SERVICE_CONTROL_SHUTDOWN");
            // STOPPING=1 is sent to systemd first, then the loop is woken. The loop itself stops
            // the engines.
            SetStatus(SERVICE_STOP_PENDING);
            PostQuit();
            return;
        case SERVICE_CONTROL_PAUSE:
            CPutDebugLog(__FILE__, __LINE__)(L"SERVICE_CONTROL_PAUSE");
            return;
        case SERVICE_CONTROL_CONTINUE:
            CPutDebugLog(__FILE__, __LINE__)(L"SERVICE_CONTROL_CONTINUE");
            return;
        case SERVICE_CONTROL_INTERROGATE:
            CPutDebugLog(__FILE__, __LINE__)(L"SERVICE_CONTROL_INTERROGATE");
            return;
        // An unknown opcode is logged as event 0xC0000066 only when its text could be formatted.
        default: {
            std::wstring text;
            if (!FormatWide(text, L"予期しないオペレーションコード[%ld]で呼び出されました。",
                            opcode))
                return;
            LogEvent(0xC0000066, text.c_str());
            CPutDebugLog(__FILE__, __LINE__)(L"SERVICE_CONTROL [%s]", text.c_str());
        }
    }
}

void CServiceModule::Run() {
    // On refusal the exit code becomes ERROR_ACCESS_DENIED, after the message.
    if (ServiceNeedsRoot()) {
        ShowError(ERROR_ACCESS_DENIED);
        m_exitCode = ERROR_ACCESS_DENIED;
        return;
    }
    // Two launchers would start two engines for every user.
    if (DWORD r = platform::WritePidFile(ServicePidFile(), kDaemonProgram); r != ERROR_SUCCESS) {
        ShowError(r);
        m_exitCode = r;
        return;
    }
    // The engines of other users make their named objects in the runtime folder.
    if (platform::CurrentUserId() == 0) {
        if (DWORD r = platform::MakeSharedFolder(platform::GetMachineRoot().runtime); r != 0)
            LogErrorEvent(EVENT_SETTINGS_UNREADABLE, platform::FromUtf8(ServicePidFile()).c_str(),
                          CSVJournal::GetMessageW(r));
    }
    LogEvent(100, L"");
    // READY=1 reaches systemd only after the pid file is taken and event 100 is logged.
    if (m_service)
        SetStatus(SERVICE_RUNNING);
    {
        // The block ends the launcher's life, its destructor stopping any engine left, before the
        // pid file is removed.
        CMainThread launcher;
        if (launcher.Start() == 0) {
            // WaitForQuit returns true once PostQuit has run, which ends the rescans.
            while (!WaitForQuit(kScanPeriodMs))
                launcher.Rescan();
            CPutDebugLog(__FILE__, __LINE__)(L"thread.Stop");
            launcher.Stop();
        }
        CPutDebugLog(__FILE__, __LINE__)(L"_Module.RevokeClassObjects");
    }
    platform::RemovePidFile(ServicePidFile());
}

int CServiceModule::RegisterServer(bool asService) {
    // Each step runs only if all earlier ones succeeded. The first failing code is shown and
    // returned.
    int result = SetKeyText(kAppIdKey, L"", kServiceName);
    if (result == ERROR_SUCCESS)
        result = SetKeyText(kAppIdProgramKey, L"AppID", kAppIdText);
    HKEY raw = nullptr;
    if (result == ERROR_SUCCESS)
        result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppIdKey, &raw);
    if (result != ERROR_SUCCESS) {
        ShowError(static_cast<DWORD>(result));
        return result;
    }
    platform::UniqueRegKey appId(raw);
    (void)RegDeleteValueW(appId.get(), L"LocalService");  // absent: nothing to delete
    if (!asService)
        return 0;
    result = SetText(appId.get(), L"LocalService", kServiceName);
    if (result == ERROR_SUCCESS)
        result = SetText(appId.get(), L"ServiceParameters", L"-Service");
    // Users register themselves below it.
    if (result == ERROR_SUCCESS)
        result = SetKeyText(kUsersKey, nullptr, {});
    // The engine program lies beside this one.
    if (result == ERROR_SUCCESS)
        result = SetKeyText(kInstallKey, L"SVBase", platform::FromUtf8(platform::ProgramFolder()));
    if (result == ERROR_SUCCESS && platform::CurrentUserId() == 0)
        result = static_cast<int>(platform::MakeSharedFolder(platform::GetMachineRoot().runtime));
    if (result != ERROR_SUCCESS) {
        ShowError(static_cast<DWORD>(result));
        return result;
    }
    return Install();
}

int CServiceModule::UnregisterServer() {
    (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, kAppIdKey);  // absent: nothing to remove
    (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, kAppIdProgramKey);
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallKey, &raw) == ERROR_SUCCESS) {
        platform::UniqueRegKey install(raw);
        (void)RegDeleteValueW(install.get(), L"SVBase");
    }
    (void)Uninstall();
    return 0;
}

bool CServiceModule::IsInstalled() {
    // `systemctl cat` succeeds only for a unit that systemd knows.
    return UsesSystemd() && platform::RunSystemctl({"cat", kUnitName}) == 0;
}

int CServiceModule::Install() {
    if (!UsesSystemd()) {
        CPutDebugLog(__FILE__, __LINE__)(L"no service manager: the loop runs in the foreground");
        return 0;
    }
    const bool existed = IsInstalled();
    if (existed)
        CPutDebugLog(__FILE__, __LINE__)(L"Service File Name = [%s]",
                                         platform::FromUtf8(platform::ProgramPath()).c_str());
    else
        CPutDebugLog(__FILE__, __LINE__)(L"Create New Service");
    // The unit file is rewritten on every install, so ExecStart follows the current program path.
    if (DWORD r = platform::WriteSmallFile(kUnitPath, UnitText(), 0644); r != ERROR_SUCCESS) {
        ShowError(r);
        return static_cast<int>(r);
    }
    // A unit that existed keeps whether it starts with the machine.
    if (platform::RunSystemctl({"daemon-reload"}) != 0 ||
        (!existed && platform::RunSystemctl({"enable", "--now", kUnitName}) != 0)) {
        SVMessageBox(nullptr, Translate("サービスを作成できませんでした").c_str(), kServiceName);
        return -1;
    }
    return 0;
}

int CServiceModule::Uninstall() {
    if (!UsesSystemd()) {
        // The foreground loop, if one runs, is asked to stop; nobody waits for it.
        if (auto pid = platform::ReadServicePid(ServicePidFile(), kDaemonProgram))
            (void)platform::SignalTerminate(*pid);
        return 0;
    }
    if (!IsInstalled())
        return 0;
    (void)platform::RunSystemctl({"--no-block", "stop", kUnitName});
    if (platform::RunSystemctl({"disable", kUnitName}) != 0 ||
        platform::RemoveSmallFile(kUnitPath) != ERROR_SUCCESS) {
        SVMessageBox(nullptr, Translate("サービスは削除できませんでした").c_str(), kServiceName);
        return -1;
    }
    (void)platform::RunSystemctl({"daemon-reload"});
    return 0;
}

void CServiceModule::LogEvent(DWORD eventId, const wchar_t* text) {
    // Events are written only in service mode; in the foreground this call does nothing.
    if (m_service)
        platform::WriteEvent(eventId, kServiceName, text);
}

void CServiceModule::SetStatus(DWORD state) {
    m_currentState = state;
    // Only running and stop-pending reach systemd; every other state is just stored.
    if (state == SERVICE_RUNNING)
        (void)platform::NotifyServiceManager("READY=1");
    else if (state == SERVICE_STOP_PENDING)
        (void)platform::NotifyServiceManager("STOPPING=1");
}

bool CServiceModule::WaitForQuit(long ms) {
    std::unique_lock lock(m_quitMutex);
    // The predicate covers a PostQuit that came before the wait and also spurious wakeups.
    return m_quitWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_quit; });
}

void CServiceModule::PostQuit() {
    {
        // m_quit is set under the mutex so that a waiter between its check and its sleep cannot
        // miss it.
        std::lock_guard lock(m_quitMutex);
        m_quit = true;
    }
    m_quitWake.notify_all();
}
