// Where the machine-wide state lives: the registry hives and the runtime folder for named objects.
// SORVANE_ROOT relocates both; otherwise the system installation, or a single-user one.
#pragma once

#include <string>

namespace platform {

struct MachineRoot {
    std::string state;    // registry hives and other lasting state
    std::string runtime;  // named mutexes, sections, pid files (tmpfs where there is one)
};

// Resolved once per process, on first use. Folders are created when missing (mode 0755; the
// runtime folder 0700 in a single-user root).
[[nodiscard]] const MachineRoot& GetMachineRoot();

// Forgets the cached root so that the next GetMachineRoot reads the environment again.
// For tests that switch roots; not thread-safe against concurrent users of the root.
void ResetMachineRoot();

}  // namespace platform
