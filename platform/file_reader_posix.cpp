/*
 * Implements FileReader on POSIX. Open passes the UTF-8 path with O_RDONLY, plus O_CREAT when
 * asked, to OpenRegularFile, which fills m_fd. Read keeps reading until the buffer is full or the
 * file ends. A move hands the descriptor over and leaves -1 behind, so only one object ever closes
 * it.
 */
#include "file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "last_error.h"
#include "regular_file_posix.h"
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
    // Closing first means a failed Open leaves the reader closed rather than on the old file.
    Close();
    return OpenRegularFile(ToUtf8(path), O_RDONLY | (createIfMissing ? O_CREAT : 0), &m_fd);
}

DWORD FileReader::Read(void* buffer, std::size_t size, std::size_t* read) {
    *read = 0;
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR_INVALID_HANDLE;
    }
    auto* out = static_cast<char*>(buffer);
    while (*read < size) {
        // A short read is continued from where it stopped and EINTR is retried, so fewer than
        // `size` bytes means the end of the file was reached.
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
