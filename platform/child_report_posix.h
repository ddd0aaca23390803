// Inside the layer: what a forked child tells its parent through a close-on-exec pipe (a number:
// its exec's errno, a grandchild's id), and the waits around it. Read ends once the child has
// exec'd or ended, since the pipe then closes.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform::child_report {

// In the child, after a failed step: reports errno and ends. Async-signal-safe.
[[noreturn]] inline void Fail(int fd) {
    const int err = errno;
    (void)!write(fd, &err, sizeof(err));
    _exit(127);
}

// In the parent: one number, or false when the child wrote none.
inline bool Read(int fd, int& value) {
    ssize_t got;
    do {
        got = read(fd, &value, sizeof(value));
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof(value));
}

inline void Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace platform::child_report
