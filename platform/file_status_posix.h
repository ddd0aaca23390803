// What the layer reads about one file-system object and how it shows it in the Windows form: the
// status of an entry (never what a link points to), its attribute word and its times. Shared by
// the directory reader and the file operations so that both describe an object alike. Internal to
// platform/.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "last_error.h"
#include "win_types.h"

namespace platform {

struct EntryStatus {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::int64_t size = 0;
    timespec lastWrite{};
    timespec lastAccess{};
    timespec creation{};
};

// One status call for `name` in `dirFd` (AT_FDCWD with a path), never following a link. The
// creation time is the birth time where the file system keeps one, else the change time.
// 0 or errno.
[[nodiscard]] int ReadStatus(int dirFd, const char* name, EntryStatus* out);

// Directory 0x10 from the file type (a link to a directory is no directory); read-only 0x1 when
// the owner has no write permission; hidden 0x2 for a name beginning with "."; system 0x4 for
// sockets, FIFOs and device nodes; a symbolic link 0x400; none of these 0x80.
[[nodiscard]] DWORD AttributesOf(mode_t mode, std::string_view name);

// Read-only as Windows sees it: the owner may not write. A link has no permissions of its own.
[[nodiscard]] inline bool IsReadOnlyMode(mode_t mode) {
    return !S_ISLNK(mode) && (mode & S_IWUSR) == 0;
}

[[nodiscard]] FILETIME ToFileTime(const timespec& t);
[[nodiscard]] timespec ToTimespec(const FILETIME& t);

// Leaves `code` as the thread's last error and returns it.
inline DWORD Report(DWORD code) {
    SetLastError(code);
    return code;
}

}  // namespace platform
