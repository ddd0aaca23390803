/*
 * Creates, moves, syncs and examines files and folders for the platform layer, turning each wide
 * path into UTF-8 and each errno into a Windows code that is left as the thread's last error.
 * PathExists, CreateOneDirectory and MoveWithoutReplace reach paths through Locate or
 * LocateStatus; the other calls hand whole paths to the OS. AppendFile owns one descriptor. Close,
 * Open, move assignment and destruction each close it, and a moved-from object holds -1.
 */
#include "file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "file_ops_posix.h"
#include "last_error.h"
#include "text.h"

namespace platform {

bool PathExists(std::wstring_view path, bool* isDirectory) {
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS) {
        SetLastError(r);
        return false;
    }
    if (isDirectory)
        *isDirectory = S_ISDIR(status.mode);
    return true;
}

namespace {

// Files the system writes for itself name the user's files: nobody else reads them.
constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;

// Windows reports a missing parent as a missing path, not a missing file.
DWORD MakeDirectoryFailure(int err) {
    return SetLastErrorFromErrno(err == ENOENT ? ENOTDIR : err);
}

}  // namespace

DWORD TruncateFileExclusive(std::wstring_view path) {
    std::string p = ToUtf8(path);
    // There is no O_TRUNC, so the contents stay until the lock is held; O_NOFOLLOW makes a link in
    // the last component fail instead of truncating its target.
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateMode);
    if (fd < 0)
        return SetLastErrorFromErrno();
    DWORD result = ERROR_SUCCESS;
    // LOCK_NB returns EWOULDBLOCK at once, instead of waiting, while another open file holds a
    // flock on it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrnoToWindows(errno);
    } else if (ftruncate(fd, 0) != 0) {
        result = ErrnoToWindows(errno);
    }
    close(fd);
    SetLastError(result);
    return result;
}

DWORD CreatePrivateFile(std::wstring_view path) {
    // O_EXCL fails with EEXIST even for a dangling link, so no file is ever created through a
    // link.
    const int fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        kPrivateMode);
    if (fd < 0)
        return errno == EEXIST ? (SetLastError(ERROR_SUCCESS), ERROR_SUCCESS)
                               : SetLastErrorFromErrno();
    // A umask that takes the owner's write away would make the file useless to its creator.
    const DWORD result = fchmod(fd, kPrivateMode) == 0 ? ERROR_SUCCESS : ErrnoToWindows(errno);
    close(fd);
    SetLastError(result);
    return result;
}

DWORD CreateOneDirectory(std::wstring_view path) {
    Location at;
    if (DWORD r = Locate(path, &at); r != ERROR_SUCCESS)
        return Report(r);
    if (mkdirat(at.dir.Get(), at.name.c_str(), 0777) != 0)
        return MakeDirectoryFailure(errno);
    return ERROR_SUCCESS;
}

DWORD CreateDirectoryChain(std::wstring_view path) {
    std::wstring p(path);
    // Trailing separators are dropped, but a lone "/" stays: "/a/b/" becomes "/a/b".
    while (p.size() > 1 && p.back() == kPathSeparator)
        p.pop_back();
    if (p.empty())
        return SetLastErrorFromErrno(ENOENT), ERROR_PATH_NOT_FOUND;
    // Each prefix that ends before a separator, and then the whole path, is made in turn: "/a/b"
    // tries "/a" then "/a/b". Starting at 1 skips the root.
    for (std::size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos != p.size() && p[pos] != kPathSeparator)
            continue;
        std::wstring part = p.substr(0, pos);
        // By path: a chain makes roots and the system's own folders, never what lies below a
        // root, and links among its levels serve (see below).
        DWORD r =
            mkdir(ToUtf8(part).c_str(), 0777) == 0 ? ERROR_SUCCESS : MakeDirectoryFailure(errno);
        if (r == ERROR_ALREADY_EXISTS) {
            // A link to a directory serves as a level of the chain, as mkdir treats it.
            struct stat st {};
            // stat follows links, so a link to a directory passes, while a file or a dangling link
            // at that level stops the chain.
            if (stat(ToUtf8(part).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                SetLastError(ERROR_DIRECTORY);
                return ERROR_DIRECTORY;
            }
        } else if (r != ERROR_SUCCESS) {
            return r;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

DWORD MoveWithoutReplace(std::wstring_view from, std::wstring_view to) {
    Location source, target;
    if (DWORD r = Locate(from, &source); r != ERROR_SUCCESS)
        return Report(r);
    if (DWORD r = Locate(to, &target); r != ERROR_SUCCESS)
        return Report(r);
    // RENAME_NOREPLACE makes the existence check and the rename one kernel step, failing with
    // EEXIST when the target exists.
    if (renameat2(source.dir.Get(), source.name.c_str(), target.dir.Get(), target.name.c_str(),
                  RENAME_NOREPLACE) == 0)
        return ERROR_SUCCESS;
    return SetLastErrorFromErrno();
}

DWORD SyncFileSystem(std::wstring_view path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO. syncfs accepts any descriptor on the file
    // system, so read-only access also serves for a directory.
    const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return SetLastErrorFromErrno();
    const DWORD result = syncfs(fd) == 0 ? ERROR_SUCCESS : SetLastErrorFromErrno();
    close(fd);
    return result;
}

DWORD MakeTemporaryDirectory(std::wstring_view prefix, std::wstring* path) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = base != nullptr && *base != 0 ? base : "/tmp";
    // With TMPDIR unset and prefix "job", the pattern is "/tmp/jobXXXXXX". mkdtemp replaces the
    // six X in place, which is why the path is set even when it fails.
    pattern += "/" + ToUtf8(prefix) + "XXXXXX";
    const bool made = mkdtemp(pattern.data()) != nullptr;
    *path = FromUtf8(pattern);
    if (!made)
        return SetLastErrorFromErrno();
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

std::wstring ParentPath(std::wstring_view path) {
    auto pos = path.find_last_of(kPathSeparator);
    if (pos == std::wstring_view::npos)
        return {};
    // "/a" gives "/", "/a/b" gives "/a", and "a" gives an empty path.
    if (pos == 0)
        return std::wstring(1, kPathSeparator);
    return std::wstring(path.substr(0, pos));
}

AppendFile::AppendFile(AppendFile&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    // Without this check, a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

AppendFile::~AppendFile() {
    Close();
}

DWORD AppendFile::Open(std::wstring_view path) {
    Close();
    // O_APPEND puts every write at the current end, even when other processes write as well.
    m_fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kPrivateMode);
    return m_fd < 0 ? SetLastErrorFromErrno() : ERROR_SUCCESS;
}

DWORD AppendFile::Append(const void* data, std::size_t length) {
    if (m_fd < 0)
        return SetLastError(ERROR_INVALID_HANDLE), ERROR_INVALID_HANDLE;
    const char* p = static_cast<const char*>(data);
    // Loops until every byte is written, retrying a write that a signal interrupted and continuing
    // after a short one.
    while (length > 0) {
        ssize_t n = write(m_fd, p, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SetLastErrorFromErrno();
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

DWORD AppendFile::AppendFirst(const void* header, std::size_t headerLength, const void* data,
                              std::size_t length) {
    if (m_fd < 0)
        return SetLastError(ERROR_INVALID_HANDLE), ERROR_INVALID_HANDLE;
    // This lock blocks; a signal that interrupts the wait only restarts it.
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return SetLastErrorFromErrno();
    }
    DWORD result;
    // Size is read under the lock, so no other AppendFirst writer can add to the file between this
    // test and the write.
    if (Size() == 0 && headerLength > 0) {
        std::string record(static_cast<const char*>(header), headerLength);
        record.append(static_cast<const char*>(data), length);
        result = Append(record.data(), record.size());
    } else {
        result = Append(data, length);
    }
    flock(m_fd, LOCK_UN);
    return result;
}

std::size_t AppendFile::Size() const {
    struct stat st {};
    return m_fd >= 0 && fstat(m_fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

void AppendFile::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

std::wstring ResolveLinks(std::wstring_view path) {
    // The longest part that exists is resolved; what is still to be made is kept as written.
    std::string existing = ToUtf8(path);
    std::string rest;
    for (;;) {
        // realpath fails with ENOENT while some component is missing. The last component then
        // moves to the front of rest, and the loop retries the shorter path.
        if (char* real = realpath(existing.c_str(), nullptr)) {
            std::string resolved = real;
            free(real);
            if (!rest.empty() && resolved.back() != '/')
                resolved.push_back('/');
            return FromUtf8(resolved + rest);
        }
        const std::size_t cut = existing.find_last_of('/');
        // Any other error, or no parent left to try, returns the input unchanged. With "/srv/x/y"
        // where only /srv exists, rest becomes "x/y" and the result is the resolved /srv followed
        // by "/x/y".
        if (errno != ENOENT || cut == std::string::npos || cut == 0)
            return std::wstring(path);
        const std::string last = existing.substr(cut + 1);
        // An empty last component, left by a trailing or doubled slash, adds nothing to rest.
        if (!last.empty())
            rest = rest.empty() ? last : last + "/" + rest;
        existing.erase(cut);
    }
}

bool IsSameOrBelow(std::wstring_view inner, std::wstring_view outer) {
    struct stat target {};
    // stat follows links, so outer is identified by the directory it leads to.
    if (stat(ToUtf8(outer).c_str(), &target) != 0)
        return false;
    char* real = realpath(ToUtf8(inner).c_str(), nullptr);
    if (real == nullptr)
        return false;
    std::string path = real;
    free(real);
    // Up the path as written, not through "..": a bind mount's ".." is its mount point's.
    for (;;) {
        struct stat level {};
        if (stat(path.c_str(), &level) == 0 && level.st_dev == target.st_dev &&
            level.st_ino == target.st_ino)
            return true;
        if (path == "/")
            return false;
        const std::size_t cut = path.rfind('/');
        // Drops the last component: "/a/b" becomes "/a", and "/a" becomes "/".
        path.resize(cut == 0 ? 1 : cut);
    }
}

}  // namespace platform
