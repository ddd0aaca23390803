#include "file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "last_error.h"
#include "text.h"

namespace platform {

FileReader::FileReader(FileReader&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileReader::~FileReader() {
    Close();
}

DWORD FileReader::Open(std::wstring_view path, bool createIfMissing) {
    Close();
    const std::string p = ToUtf8(path);
    // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
    int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (createIfMissing)
        flags |= O_CREAT;
    // Created for a file list, which names the user's files: private.
    const int fd = open(p.c_str(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int err = errno;
        // As Windows answers for a directory or a link it is not allowed to follow.
        if (err == ELOOP || err == EISDIR) {
            SetLastError(ERROR_ACCESS_DENIED);
            return ERROR_ACCESS_DENIED;
        }
        // With O_CREAT a missing file is made, so ENOENT means a missing directory.
        return SetLastErrorFromErrno(err == ENOENT && createIfMissing ? ENOTDIR : err);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return ERROR_ACCESS_DENIED;
    }
    m_fd = fd;
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

DWORD FileReader::Read(void* buffer, std::size_t size, std::size_t* read) {
    *read = 0;
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR_INVALID_HANDLE;
    }
    auto* out = static_cast<char*>(buffer);
    while (*read < size) {
        const ssize_t n = ::read(m_fd, out + *read, size - *read);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SetLastErrorFromErrno();
        }
        if (n == 0)
            break;
        *read += static_cast<std::size_t>(n);
    }
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

void FileReader::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

}  // namespace platform
