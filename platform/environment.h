// Process environment.
#pragma once

#include <optional>
#include <string>

namespace platform {

[[nodiscard]] std::optional<std::string> GetEnv(const char* name);
// The user's folder for application data ($XDG_CONFIG_HOME, else ~/.config), without a trailing
// separator.
[[nodiscard]] std::string UserDataFolder();
// The process's working directory, without a trailing separator; empty when it cannot be read.
[[nodiscard]] std::string CurrentDirectory();
// Full path of the running program.
[[nodiscard]] std::string ProgramPath();
// The folder of the running program, without a trailing separator; empty when unknown.
[[nodiscard]] std::string ProgramFolder();
// Identifier of the running process (for traces and logs that several processes share).
[[nodiscard]] unsigned long ProcessId();

}  // namespace platform
