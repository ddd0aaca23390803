// The install folder and the users' data folders, each with a trailing separator.
//
//   const wchar_t* base = GetCommandPath();          // "/opt/sorvane/" or null
//   std::wstring engine = base ? std::wstring(base) + L"SVEngine" : L"";
//
// Each result lies in a buffer of the calling thread that its next call of the same function
// overwrites: copy it at once. (Per thread rather than static, so that calls from several
// threads are safe.)
#pragma once

// The REG_SZ (or REG_EXPAND_SZ, not expanded) value "SVBase" of HKEY_LOCAL_MACHINE
// "SOFTWARE\Ravendel\Sorvane" (at most 260 characters), with platform::kPathSeparator added when
// it does not end with one. Null when the key or value cannot be read, has another type, is
// longer than 260 characters, or is empty (an empty install folder names nothing).
[[nodiscard]] const wchar_t* GetCommandPath();

// The user's application-data folder (platform::UserDataFolder) with a trailing separator, in a
// buffer of 4096 characters; null when it does not fit.
[[nodiscard]] const wchar_t* GetUserFolderPath();

// The all-users data folder: the machine root's state folder with a trailing separator, in a
// buffer of 4096 characters; null when it does not fit.
[[nodiscard]] const wchar_t* GetSpecialFolderPath();
