// Where the machine-wide state lives: the registry hives and the runtime folder for named objects.
// SORVANE_ROOT relocates both; otherwise the system installation, or a single-user one.
#pragma once

#include <string>

#include "win_types.h"

namespace platform {

struct MachineRoot {
    std::string state;    // registry hives and other lasting state; a real path (no link)
    std::string runtime;  // named mutexes, sections, pid files (tmpfs where there is one)
    // 0, or why a SORVANE_ROOT folder cannot hold the state (a user of the system installation
    // may write only what is theirs there, which is no fault): ERROR_PATH_NOT_FOUND (missing, and
    // its parent too), ERROR_DIRECTORY (not a directory), ERROR_ACCESS_DENIED (not writable) or the
    // code of another failure.
    DWORD error = 0;
};

// Resolved once per process, on first use. Folders are created when missing (mode 0755; the
// runtime folder 0700 in a single-user root); a SORVANE_ROOT folder only when its parent
// exists, so that a mistyped path makes no tree of folders.
[[nodiscard]] const MachineRoot& GetMachineRoot();

// Forgets the cached root so that the next GetMachineRoot reads the environment again.
// For tests that switch roots; not thread-safe against concurrent users of the root.
void ResetMachineRoot();

}  // namespace platform
