// The one way the file operations reach a path: the directory holding its last component, opened
// one piece after another without ever following a link, so that a link planted or swapped in
// below a tree's root never leads a write, read or removal out of the tree.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "file_ops_posix.h"
#include "file_system.h"
#include "last_error.h"
#include "text.h"

namespace platform {

namespace {

constexpr int kPlaceFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// The most path bytes one system call takes (PATH_MAX counts the final NUL): longer paths are
// walked in pieces, so their length is bounded only by what the names hold.
constexpr std::size_t kMostPerCall = PATH_MAX - 1;

// Set once the kernel (or a sandbox) refuses openat2; the walk then goes name by name.
std::atomic<bool> g_noOpenAt2{false};

// The directory `name` in `at`, unless it is a link. 0 or errno; ELOOP for a link.
int OpenStep(int at, const char* name, Fd* out) {
    *out = Fd(openat(at, name, kPlaceFlags | O_NOFOLLOW));
    if (out->Valid())
        return 0;
    const int err = errno;
    // O_PATH opens a link as itself, which then fails the O_DIRECTORY test.
    struct stat st {};
    if (err == ENOTDIR && fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return ELOOP;
    return err;
}

// The directory `steps` (at most kMostPerCall bytes; from the root when it begins with a
// separator, else from `at`) without following a link on the way. 0 or errno; ELOOP for a link.
int OpenSteps(int at, const std::string& steps, Fd* out) {
    if (!g_noOpenAt2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = kPlaceFlags;
        how.resolve = RESOLVE_NO_SYMLINKS;
        const long fd = syscall(SYS_openat2, at, steps.c_str(), &how, sizeof(how));
        if (fd >= 0) {
            *out = Fd(static_cast<int>(fd));
            return 0;
        }
        // A sandbox that does not know the call answers EPERM.
        if (errno != ENOSYS && errno != EPERM)
            return errno;
        g_noOpenAt2.store(true, std::memory_order_relaxed);
    }
    Fd current(steps.starts_with('/') ? open("/", kPlaceFlags) : openat(at, ".", kPlaceFlags));
    if (!current.Valid())
        return errno;
    for (std::size_t pos = 0; pos < steps.size();) {
        std::size_t end = steps.find('/', pos);
        if (end == std::string::npos)
            end = steps.size();
        if (end > pos) {
            Fd next;
            if (int err = OpenStep(current.Get(), steps.substr(pos, end - pos).c_str(), &next);
                err != 0)
                return err;
            current = std::move(next);
        }
        pos = end + 1;
    }
    *out = std::move(current);
    return 0;
}

// The directory `path` (absolute, or relative to the working directory), in pieces that one call
// each takes. 0 or errno; ELOOP for a link on the way.
int OpenDirectory(const std::string& path, Fd* out) {
    Fd current;
    std::size_t pos = 0;
    do {
        // After the first piece every piece is relative to the one before.
        while (pos > 0 && pos < path.size() && path[pos] == '/')
            ++pos;
        if (pos > 0 && pos == path.size())
            break;
        std::size_t end = path.size();
        if (end - pos > kMostPerCall) {
            end = path.rfind('/', pos + kMostPerCall);
            if (end == std::string::npos || end <= pos)
                end = path.find('/', pos + 1);  // a name too long for any call: refused there
            if (end == std::string::npos)
                end = path.size();
        }
        Fd next;
        if (int err = OpenSteps(current.Valid() ? current.Get() : AT_FDCWD,
                                path.substr(pos, end - pos), &next);
            err != 0)
            return err;
        current = std::move(next);
        pos = end;
    } while (pos < path.size());
    *out = std::move(current);
    return 0;
}

}  // namespace

DWORD OsPath(std::wstring_view path, std::string* out) {
    if (path.find(L'\0') != std::wstring_view::npos)
        return ERROR_INVALID_NAME;
    while (path.size() > 1 && path.back() == kPathSeparator)
        path.remove_suffix(1);
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    *out = ToUtf8(path);
    return ERROR_SUCCESS;
}

bool IsClimb(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

DWORD Locate(std::wstring_view path, Location* out) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return r;
    const std::size_t cut = p.rfind('/');
    if (cut == std::string::npos) {
        out->directory = ".";
        out->name = p;
    } else if (p.size() == 1) {
        out->directory = "/";
        out->name = ".";  // the root itself
    } else {
        out->directory = cut == 0 ? "/" : p.substr(0, cut);
        out->name = p.substr(cut + 1);
    }
    out->path = std::move(p);
    const int err = OpenDirectory(out->directory, &out->dir);
    if (err == 0)
        return ERROR_SUCCESS;
    if (err == ELOOP)
        return ERROR_ACCESS_DENIED;
    return err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWindows(err);
}

DWORD LastComponentCode(int err) {
    if (err == ENOENT)
        return ERROR_FILE_NOT_FOUND;
    return err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWindows(err);
}

DWORD StatusAt(const Location& at, EntryStatus* out) {
    const int err = ReadStatus(at.dir.Get(), at.name.c_str(), out);
    return err == 0 ? ERROR_SUCCESS : LastComponentCode(err);
}

DWORD LocateStatus(std::wstring_view path, Location* at, EntryStatus* status) {
    if (DWORD r = Locate(path, at); r != ERROR_SUCCESS)
        return r;
    return StatusAt(*at, status);
}

}  // namespace platform
