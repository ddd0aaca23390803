/* A stand-in for the moments a power loss can fall on: loaded with LD_PRELOAD into a program
 * under test, it lets every syncfs, fsync and fdatasync happen, appends one line naming it to
 * the file $SORVANE_CRASH_LOG ("syncfs PATH", "fsync PATH"), and stops the process (SIGSTOP).
 * The removal of an SQLite journal is reported too ("unlink PATH"): it is the moment a commit
 * takes effect, and a file system may make it durable before data written elsewhere.
 * The harness then records what is durable at that point and either lets the process go on
 * (SIGCONT) or kills it and puts back only what was durable: a simulated power loss. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void ReportPath(const char* what, const char* path) {
    const char* log = getenv("SORVANE_CRASH_LOG");
    if (log == NULL)
        return;
    char line[PATH_MAX + 32];
    int length = snprintf(line, sizeof line, "%s %s\n", what, path);
    int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out >= 0) {
        (void)!write(out, line, (size_t)length);
        close(out);
    }
    raise(SIGSTOP);
}

static void Report(const char* what, int fd) {
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = 0;
    ReportPath(what, path);
}

static int IsJournal(const char* path) {
    size_t n = strlen(path);
    return n > 8 && strcmp(path + n - 8, "-journal") == 0;
}

int unlink(const char* path) {
    static int (*real)(const char*);
    if (real == NULL)
        *(void**)(&real) = dlsym(RTLD_NEXT, "unlink");
    int result = real(path);
    if (result == 0 && IsJournal(path))
        ReportPath("unlink", path);
    return result;
}

#define PASS_ON(name)                                   \
    int name(int fd) {                                  \
        static int (*real)(int);                        \
        if (real == NULL)                               \
            *(void**)(&real) = dlsym(RTLD_NEXT, #name); \
        int result = real(fd);                          \
        Report(#name, fd);                              \
        return result;                                  \
    }

PASS_ON(syncfs)
PASS_ON(fsync)
PASS_ON(fdatasync)
