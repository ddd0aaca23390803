// What the service needs of the machine's service manager: whether systemd runs it, systemctl,
// state notices (sd_notify), and where systemd does not run (containers, CI, a single user's own
// machine root) a pid file in the runtime folder by which the service is found, stopped and
// known to run.
//
//   if (platform::SystemdRuns() && platform::IsSystemInstallation()) RunSystemctl({"start", ...});
//   else { auto pid = platform::ReadServicePid(file, "SVDaemon"); if (pid) SignalTerminate(*pid); }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win_types.h"

namespace platform {

// Whether systemd manages this machine's services (it is the init process).
[[nodiscard]] bool SystemdRuns();
// Whether the machine root is the system installation (not SORVANE_ROOT, not a single user's).
[[nodiscard]] bool IsSystemInstallation();
// Runs systemctl with `args`, its output discarded: its exit code, -1 when it could not run or
// did not end within `timeoutSeconds`.
[[nodiscard]] int RunSystemctl(const std::vector<std::string>& args, int timeoutSeconds = 120);
// Tells the service manager that started this process its state ("READY=1", "STOPPING=1");
// false when no service manager waits for it (the process was not started by systemd).
bool NotifyServiceManager(const char* state);

// Writes this process's id into `path` (mode 0644, replaced atomically) and keeps it locked
// while this process runs (until RemovePidFile). 0, or
// ERROR_SERVICE_ALREADY_RUNNING when the file names a live process of `program` already, or the
// failed step's code.
[[nodiscard]] DWORD WritePidFile(const std::string& path, const std::string& program);
// Removes `path` when it names this process.
void RemovePidFile(const std::string& path);
// The live process `path` names, when it is a process of `program` (the file name of its
// executable) run by the owner of the file, and the file is a regular file (no link) owned by
// root or the caller, and still locked by the process that wrote it: a planted file, or one a
// killed service left whose number now belongs to another process, names nothing. Root's
// service, whose program other users cannot see, is named by a file of root's alone.
[[nodiscard]] std::optional<int> ReadServicePid(const std::string& path,
                                                const std::string& program);
// Whether process `pid` exists (and is no zombie).
[[nodiscard]] bool ProcessAlive(int pid);
// Asks `pid` to end (SIGTERM). 0 or a Windows code.
[[nodiscard]] DWORD SignalTerminate(int pid);
// Starts `program` with `args` in a session of its own, standard streams on /dev/null, not a
// child of this process (nobody needs to wait for it); `pid` (optional) gets its process id.
// 0 or a Windows code (exec's failure included).
[[nodiscard]] DWORD StartDetached(const std::string& program, const std::vector<std::string>& args,
                                  int* pid = nullptr);

// Writes `content` into `path` (replacing it atomically) with `mode`. 0 or a Windows code.
[[nodiscard]] DWORD WriteSmallFile(const std::string& path, const std::string& content,
                                   unsigned mode);
// Removes a file; a missing one is no failure. 0 or a Windows code.
[[nodiscard]] DWORD RemoveSmallFile(const std::string& path);
// Makes `path` (its parent must exist) a folder every user may write into but where nobody
// removes another's files (mode 1777, like /tmp), owned by this process's user. An existing
// folder of another owner is refused (ERROR_ACCESS_DENIED): someone else made it first.
[[nodiscard]] DWORD MakeSharedFolder(const std::string& path);
// Makes `path` (its parent must exist) with `mode` when missing. 0 or a Windows code.
[[nodiscard]] DWORD MakeFolder(const std::string& path, unsigned mode);

}  // namespace platform
