// Starting, stopping and querying the service from a user's program (the settings application's
// service page, `sorvane service`). Where systemd runs the system installation, through
// systemctl; elsewhere (containers, CI, a single user's own machine root) through the pid file
// the running service keeps in the runtime folder.
// Each function reports a failure itself: the system text of the cause through SVMessageBox
// (owner `hwnd`, `caption`), then -1. `serviceName` is the service's name ("Sorvane").
// Threads: any; each call waits on the calling thread.
//
//   if (SVGetServiceState(nullptr, L"Sorvaneの設定", kServiceName) == SERVICE_RUNNING) ...
#pragma once

#include <string>

#include "win_types.h"

inline constexpr int SERVICE_STOPPED = 1;
inline constexpr int SERVICE_START_PENDING = 2;
inline constexpr int SERVICE_STOP_PENDING = 3;
inline constexpr int SERVICE_RUNNING = 4;

// Where systemd does not run the service, the file in the runtime folder that names its process.
[[nodiscard]] std::string ServicePidFile();

// The system installation's service runs as root: another user may neither run nor start it (a
// user's own would double that user's engine).
[[nodiscard]] bool ServiceNeedsRoot();

// Starts the service and waits (at most 60 s) while it starts: 0 when it runs, -1 without a
// message when it settles otherwise (it ended at once: its events say why). A service already
// running is a failure (ERROR_SERVICE_ALREADY_RUNNING).
int SVStartService(HWND hwnd, const wchar_t* caption, const wchar_t* serviceName);
// Asks the service to stop and waits while it stops its engines (at most 15 minutes, after
// which ERROR_SERVICE_REQUEST_TIMEOUT is reported): 0 once it has ended. A service that does not
// run is a failure (ERROR_SERVICE_NOT_ACTIVE).
int SVStopService(HWND hwnd, const wchar_t* caption, const wchar_t* serviceName);
// SERVICE_RUNNING or SERVICE_STOPPED; -1 after the message when the service is not registered
// (ERROR_SERVICE_DOES_NOT_EXIST) or its state cannot be read.
int SVGetServiceState(HWND hwnd, const wchar_t* caption, const wchar_t* serviceName);
