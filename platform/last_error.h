// The thread's last Windows error and the translation of OS errors into it. Every platform call
// that fails leaves its cause here; callers test Windows codes, never errno.
#pragma once

#include <string>

#include "win_types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

namespace platform {

// Maps an errno value to the Windows code the system tests for (EACCES -> ERROR_ACCESS_DENIED,
// ...).
[[nodiscard]] DWORD ErrnoToWindows(int err);

// Sets the thread's last error from errno and returns the Windows code.
DWORD SetLastErrorFromErrno();
DWORD SetLastErrorFromErrno(int err);

// The system text of a Windows error code, in Japanese; empty when the code has no text.
[[nodiscard]] std::wstring ErrorText(DWORD code);

}  // namespace platform
