/*
 * Implements BlockFile over a POSIX descriptor with positioned reads and writes, so no call
 * depends on a shared file position. Failures are turned into Windows codes and also left as the
 * thread's last error. Every call on a closed object returns ERROR_INVALID_HANDLE. Opening goes
 * through OpenRegularFile with O_CREAT.
 */
#include "block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <utility>

#include "last_error.h"
#include "regular_file_posix.h"
#include "text.h"

namespace platform {

namespace {

DWORD Fail(DWORD code) {
    SetLastError(code);
    return code;
}

DWORD Succeed() {
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

// Rejects ranges whose end would pass the largest off_t, so the casts to off_t below never go
// negative; offset at the maximum with size 1 fails.
bool FitsOffset(std::uint64_t offset, std::size_t size) {
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    return offset <= kMost && size <= kMost - offset;
}

}  // namespace

BlockFile::BlockFile(BlockFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

BlockFile& BlockFile::operator=(BlockFile&& other) noexcept {
    if (this != &other) {
        // The descriptor already held is closed first so it is not leaked; the self-check keeps a
        // self-move from closing its own file.
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

BlockFile::~BlockFile() {
    Close();
}

DWORD BlockFile::Open(std::wstring_view path) {
    Close();
    if (DWORD r = OpenRegularFile(ToUtf8(path), O_RDWR | O_CREAT, &m_fd); r != ERROR_SUCCESS)
        return r;
    // Only a hint about the access pattern; its result is ignored and Open succeeds either way.
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_RANDOM);
    return ERROR_SUCCESS;
}

DWORD BlockFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t* read) {
    *read = 0;
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    if (!FitsOffset(offset, size))
        return Fail(ERROR_INVALID_PARAMETER);
    auto* out = static_cast<char*>(buffer);
    // pread may return fewer bytes than asked, so it is repeated at the advanced offset; EINTR
    // retries, and zero means the end of the file, the only case that leaves *read below size.
    while (*read < size) {
        const ssize_t n =
            pread(m_fd, out + *read, size - *read, static_cast<off_t>(offset + *read));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SetLastErrorFromErrno();
        }
        if (n == 0)
            break;
        *read += static_cast<std::size_t>(n);
    }
    return Succeed();
}

DWORD BlockFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    if (!FitsOffset(offset, size))
        return Fail(ERROR_INVALID_PARAMETER);
    const auto* in = static_cast<const char*>(data);
    std::size_t written = 0;
    // Short writes continue at the advanced offset; on an error the bytes already written stay in
    // the file.
    while (written < size) {
        const ssize_t n =
            pwrite(m_fd, in + written, size - written, static_cast<off_t>(offset + written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SetLastErrorFromErrno();
        }
        written += static_cast<std::size_t>(n);
    }
    return Succeed();
}

DWORD BlockFile::Truncate(std::uint64_t size) {
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    if (!FitsOffset(size, 0))
        return Fail(ERROR_INVALID_PARAMETER);
    // Repeated only while a signal interrupts it; any other failure is reported.
    while (ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR)
            return SetLastErrorFromErrno();
    }
    return Succeed();
}

DWORD BlockFile::Flush() {
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    // fdatasync makes the data and the metadata needed to read it back durable, not every
    // timestamp.
    if (fdatasync(m_fd) != 0)
        return SetLastErrorFromErrno();
    return Succeed();
}

DWORD BlockFile::Size(std::uint64_t* size) const {
    *size = 0;
    if (m_fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    struct stat st {};
    if (fstat(m_fd, &st) != 0)
        return SetLastErrorFromErrno();
    *size = static_cast<std::uint64_t>(st.st_size);
    return Succeed();
}

DWORD BlockFile::Close() {
    if (m_fd < 0)
        return ERROR_SUCCESS;
    // The member is cleared before close, so a failed close never leaves the descriptor to be
    // closed a second time; EINTR counts as success because Linux releases the descriptor anyway.
    const int fd = std::exchange(m_fd, -1);
    if (close(fd) != 0 && errno != EINTR)
        return SetLastErrorFromErrno();
    return Succeed();
}

}  // namespace platform
