#include "machine_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "environment.h"
#include "last_error.h"

namespace platform {

namespace {

constexpr const char* kSystemState = "/var/lib/sorvane";
constexpr const char* kSystemRuntime = "/run/sorvane";

void MakeDirs(const std::string& path, mode_t mode) {
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (mkdir(part.c_str(), mode) == 0 && pos == path.size())
                chmod(part.c_str(), mode);
        }
    }
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes `path` alone (its parent must exist): 0 or the Windows code of the failure.
DWORD MakeLeaf(const std::string& path, mode_t mode) {
    if (mkdir(path.c_str(), mode) == 0) {
        chmod(path.c_str(), mode);
        return 0;
    }
    if (errno == EEXIST)
        return 0;
    // Its parent is missing: the path, not a file, is what cannot be found.
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWindows(errno);
}

// Whether the state can live in `path`: 0 or the Windows code.
DWORD Usable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return ErrnoToWindows(errno);
    if (!S_ISDIR(st.st_mode))
        return ERROR_DIRECTORY;
    return access(path.c_str(), W_OK | X_OK) == 0 ? 0 : ErrnoToWindows(errno);
}

MachineRoot Resolve() {
    MachineRoot root;
    bool relocated = false;
    if (auto env = GetEnv("SORVANE_ROOT"); env && !env->empty()) {
        relocated = true;
        root.state = *env;
        root.runtime = *env + "/run";
    } else if (IsDirectory(kSystemState) || geteuid() == 0) {
        root.state = kSystemState;
        root.runtime = kSystemRuntime;
    } else {
        std::string home = GetEnv("HOME").value_or("/tmp");
        auto xdgState = GetEnv("XDG_STATE_HOME");
        root.state =
            (xdgState && !xdgState->empty() ? *xdgState : home + "/.local/state") + "/sorvane";
        auto xdgRuntime = GetEnv("XDG_RUNTIME_DIR");
        root.runtime =
            xdgRuntime && IsDirectory(*xdgRuntime) ? *xdgRuntime + "/sorvane" : root.state + "/run";
    }
    bool singleUser = root.state != kSystemState;
    if (relocated) {
        root.error = MakeLeaf(root.state, 0755);
        if (root.error == 0)
            root.error = Usable(root.state);
        if (root.error == 0)
            MakeDirs(root.runtime, 0700);
        return root;
    }
    MakeDirs(root.state, 0755);
    MakeDirs(root.runtime, singleUser ? 0700 : 0755);
    return root;
}

// The state folder without links: the file operations never pass a link on a path
// (file_ops.h), and lists and hives below the root must stay reachable where a link leads to it
// (a home folder that is a link, say).
MachineRoot Resolved(MachineRoot root) {
    if (root.error != 0)
        return root;
    if (char* real = realpath(root.state.c_str(), nullptr)) {
        root.state = real;
        free(real);
    }
    return root;
}

std::mutex g_rootMutex;
std::unique_ptr<MachineRoot> g_root;  // guarded by g_rootMutex

}  // namespace

const MachineRoot& GetMachineRoot() {
    std::lock_guard lock(g_rootMutex);
    if (!g_root)
        g_root = std::make_unique<MachineRoot>(Resolved(Resolve()));
    return *g_root;
}

void ResetMachineRoot() {
    std::lock_guard lock(g_rootMutex);
    g_root.reset();
}

}  // namespace platform
