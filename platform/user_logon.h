// Logging a user on for the service: the check of a stored password against the system's own
// (PAM), which stands in for a logon with that password.
//
//   if (platform::CheckUserPassword(name, password) != 0) Report(GetLastError());
#pragma once

#include <string>

#include "win_types.h"

namespace platform {

// Whether `password` opens account `name` (PAM service "sorvane", which falls back to the
// system's "other" rules: authentication, then the account's own checks such as expiry). 0, or
// ERROR_LOGON_FAILURE (also in the thread's last error) for a wrong or empty password, an unknown
// or locked account. Blocks for the PAM modules' delay after a wrong password (about 2 s). The
// password is handed to PAM alone and wiped from the layer's copies; nothing logs it.
[[nodiscard]] DWORD CheckUserPassword(const std::wstring& name, const std::wstring& password);

}  // namespace platform
