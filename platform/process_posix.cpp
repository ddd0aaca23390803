/*
 * Starts, waits for and stops child processes with POSIX calls. Start spawns with posix_spawn and
 * records the pid. Wait, Kill and the destructor reap the child through waitpid and then set m_pid
 * to -1, so m_pid > 0 is the only sign that a child is still owned. Move construction and move
 * assignment hand the pid over and leave -1 behind; assignment first waits for any child it
 * already holds. StartDetached uses a double fork, so the program it starts is never this
 * process's child.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <thread>

#include "last_error.h"

extern char** environ;

namespace platform {

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(other.m_pid) {
    other.m_pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (m_pid > 0)
            Wait();
        m_pid = other.m_pid;
        other.m_pid = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0)
        Wait();
}

DWORD ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                          const std::string& outputFile) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        // Descriptor 1 is opened on the file first and then duplicated onto 2, so standard output
        // and error share one open file and one offset.
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return SetLastErrorFromErrno(err);
    m_pid = pid;
    return ERROR_SUCCESS;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    // With no owned child there is nothing to wait for, and the result is nullopt.
    if (m_pid <= 0)
        return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The poll interval doubles from 1 ms up to a cap of 50 ms: 1, 2, 4, 8, 16, 32, 50, 50 and so
    // on until the deadline.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // A waitpid error means the child cannot be reaped here, so the pid is dropped and -1 is
        // returned rather than a timeout.
        if (r < 0) {
            m_pid = -1;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void ChildProcess::Kill() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    Wait();
}

void ChildProcess::Interrupt() {
    if (m_pid > 0)
        kill(m_pid, SIGINT);
}

DWORD StartDetached(const std::string& program) {
    // Everything the children use is made before the fork: after it only exec and _exit.
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t between = fork();
    if (between < 0)
        return SetLastErrorFromErrno(errno);
    if (between == 0) {
        (void)setsid();
        // The go-between exits right after this fork, so the waitpid below returns at once. The
        // grandchild, whose parent is gone, is never reaped by this process, and its exec failure
        // (exit 127) is seen by no one.
        const pid_t child = fork();
        if (child == 0) {
            execve(program.c_str(), argv, environ);
            _exit(127);
        }
        _exit(child < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
    return ERROR_SUCCESS;
}

}  // namespace platform
