#include "file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "last_error.h"
#include "text.h"

namespace platform {

bool PathExists(std::wstring_view path, bool* isDirectory) {
    struct stat st {};
    if (lstat(ToUtf8(path).c_str(), &st) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

namespace {

// Files the system writes for itself name the user's files: nobody else reads them.
constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;

}  // namespace

DWORD TruncateFileExclusive(std::wstring_view path) {
    std::string p = ToUtf8(path);
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateMode);
    if (fd < 0)
        return SetLastErrorFromErrno();
    DWORD result = ERROR_SUCCESS;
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
    if (mkdir(ToUtf8(path).c_str(), 0777) != 0) {
        // Windows reports a missing parent as a missing path, not a missing file.
        return SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
    }
    return ERROR_SUCCESS;
}

DWORD CreateDirectoryChain(std::wstring_view path) {
    std::wstring p(path);
    while (p.size() > 1 && p.back() == kPathSeparator)
        p.pop_back();
    if (p.empty())
        return SetLastErrorFromErrno(ENOENT), ERROR_PATH_NOT_FOUND;
    for (std::size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos != p.size() && p[pos] != kPathSeparator)
            continue;
        std::wstring part = p.substr(0, pos);
        DWORD r = CreateOneDirectory(part);
        if (r == ERROR_ALREADY_EXISTS) {
            // A link to a directory serves as a level of the chain, as mkdir treats it.
            struct stat st {};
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
    if (renameat2(AT_FDCWD, ToUtf8(from).c_str(), AT_FDCWD, ToUtf8(to).c_str(), RENAME_NOREPLACE) ==
        0)
        return ERROR_SUCCESS;
    return SetLastErrorFromErrno();
}

DWORD SyncFileSystem(std::wstring_view path) {
    const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return SetLastErrorFromErrno();
    const DWORD result = syncfs(fd) == 0 ? ERROR_SUCCESS : SetLastErrorFromErrno();
    close(fd);
    return result;
}

std::wstring ParentPath(std::wstring_view path) {
    auto pos = path.find_last_of(kPathSeparator);
    if (pos == std::wstring_view::npos)
        return {};
    if (pos == 0)
        return std::wstring(1, kPathSeparator);
    return std::wstring(path.substr(0, pos));
}

AppendFile::AppendFile(AppendFile&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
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
    m_fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kPrivateMode);
    return m_fd < 0 ? SetLastErrorFromErrno() : ERROR_SUCCESS;
}

DWORD AppendFile::Append(const void* data, std::size_t length) {
    if (m_fd < 0)
        return SetLastError(ERROR_INVALID_HANDLE), ERROR_INVALID_HANDLE;
    const char* p = static_cast<const char*>(data);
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
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return SetLastErrorFromErrno();
    }
    DWORD result;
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
    char* real = realpath(ToUtf8(path).c_str(), nullptr);
    if (real == nullptr)
        return std::wstring(path);
    std::wstring resolved = FromUtf8(real);
    free(real);
    return resolved;
}

bool IsSameOrBelow(std::wstring_view inner, std::wstring_view outer) {
    struct stat target {};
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
        path.resize(cut == 0 ? 1 : cut);
    }
}

}  // namespace platform
