// Starting a program as another user: the identity change between fork and exec.
#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "child_report_posix.h"
#include "last_error.h"
#include "process.h"

extern char** environ;

namespace platform {

namespace {

struct SUser {
    std::string name, home, shell;
    uid_t uid = 0;
    gid_t gid = 0;
};

bool LookUp(uid_t uid, SUser& user) {
    passwd pw{};
    passwd* result = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &result) != 0 || !result)
        return false;
    user = {pw.pw_name, pw.pw_dir ? pw.pw_dir : "", pw.pw_shell ? pw.pw_shell : "", pw.pw_uid,
            pw.pw_gid};
    return true;
}

// The groups initgroups would give, read here: the child of a threaded process may only make
// system calls, and initgroups reads the group database.
std::vector<gid_t> GroupsOf(const SUser& user) {
    int count = 32;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    while (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0)
        groups.resize(static_cast<std::size_t>(count));
    groups.resize(static_cast<std::size_t>(count));
    return groups;
}

std::vector<std::string> EnvironmentOf(const SUser& user, const std::vector<std::string>& keep) {
    std::vector<std::string> env = {
        "HOME=" + user.home, "USER=" + user.name, "LOGNAME=" + user.name,
        "SHELL=" + (user.shell.empty() ? std::string("/bin/sh") : user.shell),
        "PATH=/usr/local/bin:/usr/bin:/bin"};
    for (const std::string& name : keep) {
        if (const char* value = getenv(name.c_str()))
            env.push_back(name + "=" + value);
    }
    return env;
}

}  // namespace

DWORD ChildProcess::StartAsUser(const std::string& program, unsigned int uid,
                                const std::vector<std::string>& keep) {
    SUser user;
    if (!LookUp(uid, user)) {
        SetLastError(ERROR_NONE_MAPPED);
        return ERROR_NONE_MAPPED;
    }
    const bool change = uid != geteuid();
    const std::vector<gid_t> groups = change ? GroupsOf(user) : std::vector<gid_t>{};
    std::vector<std::string> envText;
    std::vector<char*> envp;
    if (change) {
        envText = EnvironmentOf(user, keep);
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const char* home = user.home.empty() ? "/" : user.home.c_str();

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return SetLastErrorFromErrno();
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        DWORD r = SetLastErrorFromErrno();
        close(pipeFds[0]);
        close(pipeFds[1]);
        return r;
    }
    // A terminal this process writes to (root's service run in the foreground) would let the
    // user read what is typed there: another user's program writes to /dev/null instead.
    const bool hideOutput = change && isatty(1) != 0;
    const bool hideErrors = change && isatty(2) != 0;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            (void)sigaction(sig, &standard, nullptr);  // fails harmlessly for KILL, STOP
        setsid();
        if (dup2(devNull, 0) < 0 || (hideOutput && dup2(devNull, 1) < 0) ||
            (hideErrors && dup2(devNull, 2) < 0))
            child_report::Fail(pipeFds[1]);
        if (change) {
            if (setgroups(groups.size(), groups.data()) != 0 || setgid(user.gid) != 0 ||
                setuid(user.uid) != 0)
                child_report::Fail(pipeFds[1]);
            if (user.uid != 0 && setuid(0) == 0) {
                errno = EPERM;
                child_report::Fail(pipeFds[1]);
            }
        }
        // A program whose starter died (killed, say) is told to stop rather than left behind
        // where a new starter would start another. Set after the identity change, which
        // clears it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
            child_report::Fail(pipeFds[1]);
        if (getppid() != parent)
            _exit(0);
        if (chdir(home) != 0 && chdir("/") != 0)
            child_report::Fail(pipeFds[1]);
        // Root's open hives and sections must not reach the user's program.
        syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        execve(program.c_str(), argv, change ? envp.data() : environ);
        child_report::Fail(pipeFds[1]);
    }
    const int forkErr = errno;
    close(devNull);
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return SetLastErrorFromErrno(forkErr);
    }
    int childErr = 0;
    const bool failed = child_report::Read(pipeFds[0], childErr);
    close(pipeFds[0]);
    if (failed) {
        child_report::Reap(pid);
        return SetLastErrorFromErrno(childErr);
    }
    if (m_pid > 0)
        Wait();
    m_pid = pid;
    return ERROR_SUCCESS;
}

}  // namespace platform
