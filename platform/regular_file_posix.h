// Inside the platform layer: opening a regular file as the file readers do, never through a
// symbolic link and never waiting on a FIFO, so that a path planted by someone else can neither
// redirect nor block the caller.
#pragma once

#include <sys/types.h>

#include <string>

#include "win_types.h"

namespace platform {

// open(2) with `flags` (O_RDONLY, O_RDWR, O_CREAT; a file made here gets mode 0600: the files
// opened so name the user's files) plus O_NOFOLLOW and O_CLOEXEC. Anything but a regular file
// is refused with ERROR_ACCESS_DENIED, a missing folder above the file gives
// ERROR_PATH_NOT_FOUND. 0 with `*fd` open in blocking mode, or a Windows code (also the last
// error).
[[nodiscard]] DWORD OpenRegularFile(const std::string& path, int flags, int* fd);

// Whether `fd` is a regular file made by `owner` or by root. In a folder every user may write,
// a file another user put under this user's name would hand them this user's data.
[[nodiscard]] bool IsOwnRegularFile(int fd, uid_t owner);

}  // namespace platform
