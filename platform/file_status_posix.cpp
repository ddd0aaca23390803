/*
 * Reads the status of a directory entry without following links. It prefers statx because statx
 * gives a birth time, and falls back to fstatat where statx is refused. It also turns modes and
 * times into the Windows attribute word and FILETIME form, and back again, through FileTicks.
 */
#include "file_status_posix.h"

#include <fcntl.h>

#include <cerrno>

#include "file_time.h"

namespace platform {

namespace {

timespec FromStatx(const struct statx_timestamp& t) {
    return timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}

}  // namespace

int ReadStatus(int dirFd, const char* name, EntryStatus* out) {
    struct statx sx {};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME,
              &sx) == 0) {
        out->mode = sx.stx_mode;
        out->owner = sx.stx_uid;
        out->group = sx.stx_gid;
        out->size = static_cast<std::int64_t>(sx.stx_size);
        out->lastWrite = FromStatx(sx.stx_mtime);
        out->lastAccess = FromStatx(sx.stx_atime);
        // Without a birth time the change time stands in, so the reported creation time moves
        // whenever the metadata changes.
        out->creation = FromStatx((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
        return 0;
    }
    // Where the kernel or a sandbox refuses statx, fstatat stands in.
    if (errno != ENOSYS && errno != EPERM)
        return errno;
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    out->mode = st.st_mode;
    out->owner = st.st_uid;
    out->group = st.st_gid;
    out->size = st.st_size;
    out->lastWrite = st.st_mtim;
    out->lastAccess = st.st_atim;
    out->creation = st.st_ctim;
    return 0;
}

DWORD AttributesOf(mode_t mode, std::string_view name) {
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISLNK(mode))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    else if (S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if ((mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.starts_with('.'))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // A 0644 file "a" gets no flag and so 0x80; a 0444 file ".x" gets read-only and hidden, 0x3.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

FILETIME ToFileTime(const timespec& t) {
    FileTicks ticks = FileTicks::FromUnix(t.tv_sec, t.tv_nsec);
    // A time before 1601 has no FILETIME; the earliest one stands for it.
    return (ticks.value < 0 ? FileTicks{} : ticks).ToFileTime();
}

timespec ToTimespec(const FILETIME& t) {
    std::int64_t sinceUnix = FileTicks::From(t).value - FileTicks::kUnixEpoch;
    std::int64_t seconds = sinceUnix / FileTicks::kPerSecond;
    std::int64_t rest = sinceUnix % FileTicks::kPerSecond;
    // Division truncates toward zero, so a negative remainder is moved into the previous second: 5
    // ticks before the epoch give -1 second and 999,999,500 ns.
    if (rest < 0) {
        --seconds;
        rest += FileTicks::kPerSecond;
    }
    // One tick is 100 ns.
    return timespec{static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

}  // namespace platform
