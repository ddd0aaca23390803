/*
 * Controls the service in one of two ways, chosen on each call by UsesSystemd: through systemctl
 * on the unit named after the lower-cased service name, or through the registry record and the pid
 * file the running daemon writes. Every reported failure goes through Fail, which sets the last
 * error, shows the translated system text through SVMessageBox and returns -1. On the pid-file
 * path, start and stop poll through WaitWhile every 100 ms until a condition clears or the bound
 * passes.
 */
#include "ServiceControl.h"

#include <chrono>
#include <cwctype>
#include <optional>
#include <string>
#include <thread>

#include "FolderPaths.h"
#include "MessageBox.h"
#include "ServiceNames.h"
#include "TranslateError.h"
#include "account.h"
#include "last_error.h"
#include "machine_root.h"
#include "registry.h"
#include "service_host.h"
#include "text.h"

namespace {

using Clock = std::chrono::steady_clock;
// Start waits at most one minute and stop at most fifteen; both poll at kPoll.
constexpr auto kStartBound = std::chrono::seconds(60);
constexpr auto kStopBound = std::chrono::minutes(15);
constexpr auto kPoll = std::chrono::milliseconds(100);

int Fail(HWND hwnd, const wchar_t* caption, DWORD code) {
    SetLastError(code);
    SVMessageBox(hwnd, TranslateError(code).c_str(), caption);
    return -1;
}

bool UsesSystemd() {
    return platform::SystemdRuns() && platform::IsSystemInstallation();
}

// Example: L"Sorvane" becomes "sorvane.service", the same name as kUnitName.
std::string UnitOf(const wchar_t* serviceName) {
    std::wstring name = serviceName ? serviceName : L"";
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return platform::ToUtf8(name) + ".service";
}

// Whether the registration recorded the service (the value "LocalService").
bool IsRegistered(const wchar_t* serviceName) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppIdKey, &raw) != ERROR_SUCCESS)
        return false;
    platform::UniqueRegKey key(raw);
    // A value larger than 512 bytes makes the query fail, and the service then counts as not
    // registered.
    BYTE data[512];
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key.get(), L"LocalService", &type, data, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // The decoded text is compared through c_str(), so it ends at its first null, and a terminator
    // stored in the REG_SZ data does not spoil the match.
    return platform::FromUtf16Le(data, size).c_str() ==
           std::wstring(serviceName ? serviceName : L"");
}

std::optional<int> RunningPid() {
    return platform::ReadServicePid(ServicePidFile(), kDaemonProgram);
}

// Returns false only when the bound passes while the condition still holds; the condition is
// tested before the deadline, so one that clears on the last poll still gives true.
template <typename Condition>
bool WaitWhile(Condition condition, Clock::duration bound) {
    const auto deadline = Clock::now() + bound;
    while (condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

}  // namespace

std::string ServicePidFile() {
    return platform::GetMachineRoot().runtime + "/" + kPidFileName;
}

// True only for the system installation when the caller is not uid 0.
bool ServiceNeedsRoot() {
    return platform::IsSystemInstallation() && platform::CurrentUserId() != 0;
}

int SVGetServiceState(HWND hwnd, const wchar_t* caption, const wchar_t* serviceName) {
    if (UsesSystemd()) {
        const std::string unit = UnitOf(serviceName);
        // A negative result, taken here as systemctl not running at all, gives
        // ERROR_FILE_NOT_FOUND; any other non-zero exit from cat counts as an unknown unit.
        const int known = platform::RunSystemctl({"cat", unit});
        if (known < 0)
            return Fail(hwnd, caption, ERROR_FILE_NOT_FOUND);
        if (known != 0)
            return Fail(hwnd, caption, ERROR_SERVICE_DOES_NOT_EXIST);
        // is-active exits 0 only for an active unit, so every other state counts as stopped.
        return platform::RunSystemctl({"is-active", "--quiet", unit}) == 0 ? SERVICE_RUNNING
                                                                           : SERVICE_STOPPED;
    }
    if (!IsRegistered(serviceName))
        return Fail(hwnd, caption, ERROR_SERVICE_DOES_NOT_EXIST);
    return RunningPid() ? SERVICE_RUNNING : SERVICE_STOPPED;
}

int SVStartService(HWND hwnd, const wchar_t* caption, const wchar_t* serviceName) {
    if (UsesSystemd()) {
        const std::string unit = UnitOf(serviceName);
        if (platform::RunSystemctl({"cat", unit}) != 0)
            return Fail(hwnd, caption, ERROR_SERVICE_DOES_NOT_EXIST);
        // systemctl waits while the service starts (it tells systemd when it is ready). Only
        // root may start it.
        if (platform::RunSystemctl({"start", unit}, 60) != 0)
            return platform::CurrentUserId() != 0 ? Fail(hwnd, caption, ERROR_ACCESS_DENIED) : -1;
        // A start that exited 0 is checked once more, and a unit that is not active then gives -1
        // without a message.
        return platform::RunSystemctl({"is-active", "--quiet", unit}) == 0 ? 0 : -1;
    }
    if (!IsRegistered(serviceName))
        return Fail(hwnd, caption, ERROR_SERVICE_DOES_NOT_EXIST);
    if (RunningPid())
        return Fail(hwnd, caption, ERROR_SERVICE_ALREADY_RUNNING);
    if (ServiceNeedsRoot())
        return Fail(hwnd, caption, ERROR_ACCESS_DENIED);
    const wchar_t* base = GetCommandPath();
    if (!base)
        return Fail(hwnd, caption, ERROR_SERVICE_DOES_NOT_EXIST);
    // GetCommandPath's text is joined to the program name with no separator added.
    const std::string program = platform::ToUtf8(base) + kDaemonProgram;
    int pid = -1;
    if (DWORD r = platform::StartDetached(program, {}, &pid); r != ERROR_SUCCESS)
        return Fail(hwnd, caption, r);
    // Start pending: until the pid file names it, or it has ended.
    WaitWhile([&] { return platform::ProcessAlive(pid) && RunningPid() != pid; }, kStartBound);
    // After the wait, success needs the pid file to name the very process started; a process that
    // ended, or a bound that passed, gives -1 without a message.
    return RunningPid() == pid ? 0 : -1;
}

int SVStopService(HWND hwnd, const wchar_t* caption, const wchar_t* serviceName) {
    if (UsesSystemd()) {
        const std::string unit = UnitOf(serviceName);
        if (platform::RunSystemctl({"cat", unit}) != 0)
            return Fail(hwnd, caption, ERROR_SERVICE_DOES_NOT_EXIST);
        if (platform::RunSystemctl({"is-active", "--quiet", unit}) != 0)
            return Fail(hwnd, caption, ERROR_SERVICE_NOT_ACTIVE);
        // The 15-minute bound goes to systemctl as 900 seconds.
        const int r = platform::RunSystemctl(
            {"stop", unit}, static_cast<int>(std::chrono::seconds(kStopBound).count()));
        if (r == 0)
            return 0;
        // A negative result is reported as a timeout; a positive one as lacking rights when not
        // root, else as not active.
        if (r < 0)
            return Fail(hwnd, caption, ERROR_SERVICE_REQUEST_TIMEOUT);
        // Only root may stop it.
        return Fail(
            hwnd, caption,
            platform::CurrentUserId() != 0 ? ERROR_ACCESS_DENIED : ERROR_SERVICE_NOT_ACTIVE);
    }
    if (!IsRegistered(serviceName))
        return Fail(hwnd, caption, ERROR_SERVICE_DOES_NOT_EXIST);
    // The pid comes from the pid file, and the wait below watches only that process.
    const std::optional<int> pid = RunningPid();
    if (!pid)
        return Fail(hwnd, caption, ERROR_SERVICE_NOT_ACTIVE);
    if (DWORD r = platform::SignalTerminate(*pid); r != ERROR_SUCCESS)
        return Fail(hwnd, caption, r);
    // Stop pending: the service stops every engine and waits for each.
    if (!WaitWhile([&] { return platform::ProcessAlive(*pid); }, kStopBound))
        return Fail(hwnd, caption, ERROR_SERVICE_REQUEST_TIMEOUT);
    // Reached only once the signalled process is no longer alive.
    return 0;
}
