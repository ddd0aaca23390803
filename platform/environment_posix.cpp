/*
 * Reads process facts from the environment, getcwd, the /proc/self/exe link and getpid, returning
 * empty strings where a source cannot be read.
 */
#include "environment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr)
        return std::nullopt;
    return std::string(v);
}

std::string UserDataFolder() {
    // An empty XDG_CONFIG_HOME counts as unset; without HOME the folder falls under /tmp.
    if (auto xdg = GetEnv("XDG_CONFIG_HOME"); xdg && !xdg->empty())
        return *xdg;
    return GetEnv("HOME").value_or("/tmp") + "/.config";
}

std::string CurrentDirectory() {
    std::string buffer(4096, '\0');
    // The buffer doubles on ERANGE from 4096 bytes; 2 MiB is the last size tried before giving up.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
    // getcwd wrote a terminated string, so the string is cut at its first zero.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string ProgramPath() {
    char buffer[4096];
    // readlink writes no terminator, so n alone bounds the string; a failure gives an empty path.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    // A path without a slash, including the empty one, gives an empty folder.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(getpid());
}

}  // namespace platform
