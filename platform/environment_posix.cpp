#include "environment.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr)
        return std::nullopt;
    return std::string(v);
}

std::string UserDataFolder() {
    if (auto xdg = GetEnv("XDG_CONFIG_HOME"); xdg && !xdg->empty())
        return *xdg;
    return GetEnv("HOME").value_or("/tmp") + "/.config";
}

std::string ProgramPath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(getpid());
}

}  // namespace platform
