// Child processes: start a program with arguments, wait for it, stop it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "win_types.h"

namespace platform {

// A started child. Waits for it on destruction if still running (never leaves a zombie).
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts `program` (a path) with `args` (without the program name); with `outputFile`, its
    // standard output and error go to that file. 0 or a Windows code.
    [[nodiscard]] DWORD Start(const std::string& program, const std::vector<std::string>& args,
                              const std::string& outputFile = {});
    // Starts `program` without arguments as user `uid`, the way a service starts a user's
    // program: its own session, standard input from /dev/null, no descriptor of this process but
    // standard output and error (for another user, not even those when they are a terminal), no
    // blocked or ignored signal, the working folder the user's home (else "/"), asked to stop
    // (SIGTERM) when the thread that started it ends (this process killed, say). For another user
    // than this process's (only root can), the child takes that user's groups, group and user (and
    // cannot take root back) and gets a fresh environment: HOME, USER, LOGNAME, SHELL and PATH of
    // that user, and of this process's environment only the variables named in `keep`; for this
    // process's own user, the environment stays. 0 or a Windows code: ERROR_NONE_MAPPED for an
    // unknown user, else the failed step's (exec included).
    [[nodiscard]] DWORD StartAsUser(const std::string& program, unsigned int uid,
                                    const std::vector<std::string>& keep);
    [[nodiscard]] bool IsRunning() const { return m_pid > 0; }
    [[nodiscard]] int Pid() const { return m_pid; }
    // Exit code once it ended (128 + signal when killed); nullopt when still running at `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::hours(1));
    // Ends it at once (SIGKILL) and reaps it.
    void Kill();
    // Asks it to stop as Ctrl-C does (SIGINT); it goes on running until it ends by itself.
    void Interrupt();

  private:
    int m_pid = -1;
};

// Starts `program` (a path) without arguments and lets it go: it runs on in a session of its own,
// is never waited for and leaves no zombie (a short-lived go-between starts it). 0, or the
// Windows code of a failure to make the go-between; a program that cannot be run is not seen.
[[nodiscard]] DWORD StartDetached(const std::string& program);

}  // namespace platform
