/*
 * Implements the service host on Linux through systemd probes, systemctl runs, sd_notify, /proc
 * and pid files. WritePidFile publishes this process's id through Publish and keeps the file open
 * and exclusively locked in g_pidFile until RemovePidFile. ReadServicePid trusts a pid file only
 * while another open file still holds that lock, and only when /proc shows the named process
 * running the expected program under the file's owner. StartDetached forks twice and reads the
 * program's id, then any exec failure, back through a close-on-exec pipe.
 */
#include "service_host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "child_report_posix.h"
#include "file_ops_posix.h"
#include "last_error.h"
#include "machine_root.h"
#include "process.h"

namespace platform {

namespace {

constexpr const char* kSystemState = "/var/lib/sorvane";

// The pid file this process published, kept open: its lock says the service lives, so a file
// left by a killed service names nobody, even once its number is another process's.
Fd g_pidFile;

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name of process `pid`'s program and the user running it.
bool ProcessIdentity(int pid, std::string& program, uid_t& owner) {
    // The owner of /proc/<pid> is taken as the user running the process.
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st {};
    if (stat(proc.c_str(), &st) != 0)
        return false;
    owner = st.st_uid;
    char target[4096];
    // readlink does not terminate the text, so its length `n` builds the string. When it fails
    // with EACCES, `owner` is already set, and ReadServicePid relies on both.
    const ssize_t n = readlink((proc + "/exe").c_str(), target, sizeof(target) - 1);
    if (n <= 0)
        return false;
    std::string exe(target, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";  // a program replaced by a rebuild still runs
    if (exe.size() > deleted.size() && exe.ends_with(deleted))
        exe.resize(exe.size() - deleted.size());
    program = FileNameOf(exe);
    return true;
}

// Writes `content` into `path`, replacing it whole. With `locked`, the file stays open there
// with an exclusive lock taken before anyone could open it (mode 0600 until then).
DWORD Publish(const std::string& path, const std::string& content, unsigned mode, Fd* locked) {
    const std::string temporary = path + ".new";
    unlink(temporary.c_str());
    // O_EXCL with O_NOFOLLOW refuses a file or link someone put at the temporary name after the
    // unlink above, instead of writing through it.
    Fd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return SetLastErrorFromErrno();
    // The lock is taken before the rename, so the file is already locked once it can be opened
    // under `path`. The mode is widened only after the content is written. Evaluation stops at the
    // first failing step, and its errno is kept below.
    const bool ok =
        (!locked || flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) &&
        write(fd.Get(), content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
        fchmod(fd.Get(), static_cast<mode_t>(mode)) == 0 && fsync(fd.Get()) == 0 &&
        rename(temporary.c_str(), path.c_str()) == 0;
    const int err = errno;
    if (!ok) {
        unlink(temporary.c_str());
        return SetLastErrorFromErrno(err);
    }
    if (locked)
        *locked = std::move(fd);
    return ERROR_SUCCESS;
}

// Whether another open file holds the lock a live service keeps on its pid file.
bool IsLockedByOther(int fd) {
    // A shared lock taken through this separate open fails with EWOULDBLOCK while any other open
    // file holds LOCK_EX. This process's own g_pidFile counts as another, so the service sees its
    // own file as locked.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

}  // namespace

bool SystemdRuns() {
    struct stat st {};
    return lstat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSystemInstallation() {
    return GetMachineRoot().state == kSystemState;
}

int RunSystemctl(const std::vector<std::string>& args, int timeoutSeconds) {
    ChildProcess child;
    if (child.Start("/bin/systemctl", args, "/dev/null") != 0)
        return -1;
    auto code = child.Wait(std::chrono::seconds(timeoutSeconds));
    if (!code) {
        child.Kill();
        return -1;
    }
    return *code;
}

bool NotifyServiceManager(const char* state) {
    return sd_notify(0, state) > 0;
}

DWORD WritePidFile(const std::string& path, const std::string& program) {
    // A file naming this process itself, when called again, is no conflict, and the file is then
    // published anew.
    if (auto pid = ReadServicePid(path, program); pid && *pid != getpid()) {
        SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
        return ERROR_SERVICE_ALREADY_RUNNING;
    }
    Fd fd;
    if (DWORD r = Publish(path, std::to_string(getpid()) + "\n", 0644, &fd); r != ERROR_SUCCESS)
        return r;
    g_pidFile = std::move(fd);
    return ERROR_SUCCESS;
}

void RemovePidFile(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    // The file is removed only while it still names this process, but the lock is always released.
    if (in >> pid && pid == getpid())
        unlink(path.c_str());
    g_pidFile.Reset();
}

std::optional<int> ReadServicePid(const std::string& path, const std::string& program) {
    // O_NONBLOCK keeps a FIFO planted at `path` from blocking the open. The S_ISREG check below
    // then refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    char text[32] = {};
    const bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                        (st.st_uid == 0 || st.st_uid == geteuid()) &&
                        read(fd, text, sizeof(text) - 1) > 0 && IsLockedByOther(fd);
    close(fd);
    if (!usable)
        return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // Only a decimal id followed by a newline or the text's end is accepted, for example "1234\n"
    // gives 1234, while "12x" or "0" are refused. Ids 1 and below, and values above 0x3fffffff,
    // are refused.
    if (pid <= 1 || pid > 0x3fffffff || (*end != '\n' && *end != 0))
        return std::nullopt;
    std::string running;
    uid_t owner = static_cast<uid_t>(-1);
    if (!ProcessAlive(static_cast<int>(pid)))
        return std::nullopt;
    if (!ProcessIdentity(static_cast<int>(pid), running, owner)) {
        // Root's service hides its program from other users; a file only root writes, still
        // locked, names it all the same.
        const bool hidden = errno == EACCES && st.st_uid == 0 && owner == 0;
        return hidden ? std::optional<int>(static_cast<int>(pid)) : std::nullopt;
    }
    if (running != program || owner != st.st_uid)
        return std::nullopt;
    return static_cast<int>(pid);
}

bool ProcessAlive(int pid) {
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM))
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto paren = line.rfind(')');
    // The state letter follows ") " after the command name, so the last ')' is searched, as the
    // name itself may hold one. Unreadable or short stat text counts as alive.
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z';
}

DWORD SignalTerminate(int pid) {
    if (pid <= 0)
        return ERROR_INVALID_PARAMETER;
    return kill(pid, SIGTERM) == 0 ? ERROR_SUCCESS : SetLastErrorFromErrno();
}

DWORD StartDetached(const std::string& program, const std::vector<std::string>& args, int* pid) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return SetLastErrorFromErrno();
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // pipe2 was called with O_CLOEXEC, so a successful execv closes the write end and the parent's
    // reads see end of file. Without that, the parent would read a failure.
    const pid_t middle = fork();
    if (middle == 0) {
        // The middle process ends at once, so the program's parent becomes init. It reports the
        // program's id first, then the program reports exec's failure, if any.
        setsid();
        const pid_t programPid = fork();
        if (programPid != 0) {
            (void)!write(pipeFds[1], &programPid, sizeof(programPid));
            _exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        // The signal mask is inherited across fork and exec, so it is cleared for the program.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execv(program.c_str(), argv.data());
        child_report::Fail(pipeFds[1]);
    }
    const int forkErr = errno;
    if (devNull >= 0)
        close(devNull);
    close(pipeFds[1]);
    if (middle < 0) {
        close(pipeFds[0]);
        return SetLastErrorFromErrno(forkErr);
    }
    // The middle process exits at once after writing, so reaping it does not wait on the program.
    child_report::Reap(middle);
    int started = -1;
    int childErr = 0;
    const bool forked = child_report::Read(pipeFds[0], started) && started > 0;
    const bool failed = forked && child_report::Read(pipeFds[0], childErr);
    close(pipeFds[0]);
    if (!forked)
        return SetLastErrorFromErrno(EAGAIN);
    if (failed)
        return SetLastErrorFromErrno(childErr);
    if (pid)
        *pid = started;
    return ERROR_SUCCESS;
}

DWORD WriteSmallFile(const std::string& path, const std::string& content, unsigned mode) {
    return Publish(path, content, mode, nullptr);
}

DWORD RemoveSmallFile(const std::string& path) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT)
        return ERROR_SUCCESS;
    return SetLastErrorFromErrno();
}

DWORD MakeSharedFolder(const std::string& path) {
    // Made 0700 first, and opened to 01777 only after the owner check, so a folder of someone
    // else's is never widened.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return SetLastErrorFromErrno();
    // O_NOFOLLOW with O_DIRECTORY makes a symbolic link put in place of the folder fail to open,
    // so the checks below see the real folder.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return SetLastErrorFromErrno();
    struct stat st {};
    DWORD r = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0)
        r = SetLastErrorFromErrno();
    else if (st.st_uid != geteuid())
        r = ERROR_ACCESS_DENIED;
    else if (fchmod(fd, 01777) != 0)
        r = SetLastErrorFromErrno();
    close(fd);
    if (r != ERROR_SUCCESS)
        SetLastError(r);
    return r;
}

DWORD MakeFolder(const std::string& path, unsigned mode) {
    if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) {
        (void)chmod(path.c_str(), static_cast<mode_t>(mode));  // past the umask
        return ERROR_SUCCESS;
    }
    return errno == EEXIST ? ERROR_SUCCESS : SetLastErrorFromErrno();
}

}  // namespace platform
