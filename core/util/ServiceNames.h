// The names by which the service is registered, found and controlled, shared by the service
// program and the control functions.
#pragma once

// The service's name (and display name, event source, message caption).
inline constexpr const wchar_t* kServiceName = L"Sorvane";
// The registration record: the application identifier's key, whose value "LocalService" says
// that the program runs as a service, and the key naming the program.
inline constexpr const wchar_t* kAppIdKey =
    L"SOFTWARE\\Classes\\AppID\\{6A4E2C1B-93F7-4D58-B0E2-7C15A9D3F864}";
inline constexpr const wchar_t* kAppIdText = L"{6A4E2C1B-93F7-4D58-B0E2-7C15A9D3F864}";
inline constexpr const wchar_t* kAppIdProgramKey = L"SOFTWARE\\Classes\\AppID\\SVDaemon";
// The registered users: one subkey per user, named by the user's SID text.
inline constexpr const wchar_t* kUsersKey = L"SOFTWARE\\Ravendel\\Sorvane\\Users";
// The key holding "SVBase", the installation folder.
inline constexpr const wchar_t* kInstallKey = L"SOFTWARE\\Ravendel\\Sorvane";
// The programs, in the installation folder.
inline constexpr const char* kDaemonProgram = "SVDaemon";
inline constexpr const char* kEngineProgram = "SVEngine";
// Where systemd does not run the service: the name of the file in the runtime folder that names
// its process (ServicePidFile).
inline constexpr const char* kPidFileName = "SVDaemon.pid";
// The systemd unit.
inline constexpr const char* kUnitName = "sorvane.service";
inline constexpr const char* kUnitPath = "/etc/systemd/system/sorvane.service";
