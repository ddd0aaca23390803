#include "regular_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "last_error.h"

namespace platform {

DWORD OpenRegularFile(const std::string& path, int flags, int* fd) {
    *fd = -1;
    // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
    const int opened =
        open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (opened < 0) {
        const int err = errno;
        // As Windows answers for a directory or a link it is not allowed to follow.
        if (err == ELOOP || err == EISDIR) {
            SetLastError(ERROR_ACCESS_DENIED);
            return ERROR_ACCESS_DENIED;
        }
        // With O_CREAT a missing file is made, so ENOENT means a missing directory.
        return SetLastErrorFromErrno(err == ENOENT && (flags & O_CREAT) != 0 ? ENOTDIR : err);
    }
    struct stat st {};
    if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(opened);
        SetLastError(ERROR_ACCESS_DENIED);
        return ERROR_ACCESS_DENIED;
    }
    // A regular file never blocks; reads must not come back short for want of data.
    fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    *fd = opened;
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

bool IsOwnRegularFile(int fd, uid_t owner) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == owner || st.st_uid == 0);
}

}  // namespace platform
