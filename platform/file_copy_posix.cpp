// Copies and new files, each put in place in one rename once complete: contents (reflink, then
// the kernel's copy of each data extent so that holes stay holes, then read and write), links,
// FIFOs and device nodes, with their owner, security, extended attributes and time.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "file_ops.h"
#include "file_ops_posix.h"
#include "last_error.h"

namespace platform {

namespace {

constexpr std::string_view kTempPrefix = ".sorvane-tmp-";

std::string TempName() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name(kTempPrefix);
    for (int i = 0; i < 10; ++i)
        name += kDigits[generator() % (sizeof(kDigits) - 1)];
    return name;
}

// Calls make(name) with fresh temporary names until one is not taken. 0 or errno.
template <class Make>
int WithFreshName(Make make, std::string* name) {
    for (int tries = 0; tries < 100; ++tries) {
        std::string candidate = TempName();
        int err = make(candidate);
        if (err == 0)
            *name = std::move(candidate);
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

}  // namespace

Replacement::~Replacement() {
    m_file.Reset();
    m_object.Reset();
    if (!m_tempName.empty())
        unlinkat(m_dirFd, m_tempName.c_str(), 0);
}

int Replacement::CreateFile(mode_t mode) {
    if (HasProcFd()) {
        Fd fd(openat(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd.Valid()) {
            m_file = std::move(fd);
            return 0;
        }
        // Only a file system without unnamed files makes us use a name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    return WithFreshName(
        [&](const std::string& name) {
            m_file = Fd(openat(m_dirFd, name.c_str(),
                               O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
            return m_file.Valid() ? 0 : errno;
        },
        &m_tempName);
}

int Replacement::CreateLink(const std::string& target) {
    return WithFreshName(
        [&](const std::string& name) {
            return symlinkat(target.c_str(), m_dirFd, name.c_str()) == 0 ? 0 : errno;
        },
        &m_tempName);
}

int Replacement::CreateNode(mode_t mode, dev_t device) {
    return WithFreshName(
        [&](const std::string& name) {
            return mknodat(m_dirFd, name.c_str(), mode, device) == 0 ? 0 : errno;
        },
        &m_tempName);
}

int Replacement::Reach(int* fd, std::string* at) {
    if (!m_file.Valid() && !m_object.Valid()) {
        m_object = Fd(openat(m_dirFd, m_tempName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!m_object.Valid())
            return errno;
    }
    *fd = m_file.Valid() ? m_file.Get() : m_object.Get();
    // An unnamed file exists only where /proc does, so the fallback always has a name.
    *at = ObjectPath(*fd, m_dirPath + "/" + m_tempName);
    return 0;
}

int Replacement::SetLinkOwner(uid_t owner, gid_t group) {
    return fchownat(m_dirFd, m_tempName.c_str(), owner, group, AT_SYMLINK_NOFOLLOW) == 0 ? 0
                                                                                         : errno;
}

int Replacement::SetLastWrite(const timespec& time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    if (m_file.Valid())
        return futimens(m_file.Get(), times) == 0 ? 0 : errno;
    return utimensat(m_dirFd, m_tempName.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

DWORD Replacement::Publish(const std::string& name, bool noReplace) {
    if (m_tempName.empty()) {
        std::string self = ObjectPath(m_file.Get(), {});
        auto link = [&](const std::string& as) {
            return linkat(AT_FDCWD, self.c_str(), m_dirFd, as.c_str(), AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        };
        if (noReplace) {
            int err = link(name);
            return err == 0 ? ERROR_SUCCESS : RenameFailure(err);
        }
        if (int err = WithFreshName(link, &m_tempName); err != 0)
            return WriteFailure(err);
    }
    if (noReplace) {
        if (renameat2(m_dirFd, m_tempName.c_str(), m_dirFd, name.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return RenameFailure(errno);
            // A file system that cannot rename without replacing: a link never replaces.
            if (linkat(m_dirFd, m_tempName.c_str(), m_dirFd, name.c_str(), 0) != 0)
                return RenameFailure(errno);
            return ERROR_SUCCESS;  // the destructor removes the temporary name
        }
    } else if (renameat(m_dirFd, m_tempName.c_str(), m_dirFd, name.c_str()) != 0) {
        return RenameFailure(errno);
    }
    m_tempName.clear();
    return ERROR_SUCCESS;
}

DWORD Replacement::RenameFailure(int err) {
    if (err == EEXIST || err == ENOTEMPTY)
        return ERROR_FILE_EXISTS;
    if (err == EISDIR)
        return ERROR_ACCESS_DENIED;
    return WriteFailure(err);
}

namespace {

bool IsNoFastCopy(int err) {
    return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL || err == EBADF ||
           err == ENOTTY || err == EPERM || err == ETXTBSY;
}

constexpr off_t kToTheEnd = std::numeric_limits<off_t>::max();

// Copies the bytes from `offset` up to `end` (or to the end of `in`) to the same place in `out`:
// inside the kernel while it can, else by read and write into `buffer`. 0 or errno.
int CopyRange(int in, int out, off_t offset, off_t end, bool* kernelCopy,
              std::vector<char>* buffer) {
    while (offset < end) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(end - offset, off_t{1} << 30));
        if (*kernelCopy) {
            off_t from = offset;
            off_t to = offset;
            ssize_t n = copy_file_range(in, &from, out, &to, want, 0);
            if (n > 0) {
                offset += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && !IsNoFastCopy(errno))
                return errno;
            // Refused here, or nothing copied although the end is not reached (some file
            // systems do that): read and write serve from here on, and tell a real end.
            *kernelCopy = false;
        }
        if (buffer->empty())
            buffer->resize(std::size_t{1} << 20);
        ssize_t n = pread(in, buffer->data(), std::min(want, buffer->size()), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;  // the file ended early: its time, taken before, makes it copied again
        for (ssize_t done = 0; done < n;) {
            ssize_t w = pwrite(out, buffer->data() + done, static_cast<std::size_t>(n - done),
                               offset + done);
            if (w < 0 && errno != EINTR)
                return errno;
            done += std::max<ssize_t>(w, 0);
        }
        offset += n;
    }
    return 0;
}

// Copies all of `in` into the empty `out`: a reflink shares the blocks; otherwise only the
// extents that hold data are copied and the holes between them stay holes, so a sparse file
// takes no more room in its copy. 0 or errno.
int CopyContents(int in, int out) {
    if (ioctl(out, FICLONE, in) == 0)
        return 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (off_t offset = 0;;) {
        off_t data = lseek(in, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;  // nothing but a hole from here on
        if (data < 0) {
            // A file that cannot tell its holes (or its size, as in /proc): all of it, to its end.
            if (offset == 0 && (errno == EINVAL || errno == ESPIPE || errno == EOPNOTSUPP))
                return CopyRange(in, out, 0, kToTheEnd, &kernelCopy, &buffer);
            return errno;
        }
        off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        if (int err = CopyRange(in, out, data, hole, &kernelCopy, &buffer); err != 0)
            return err;
        offset = hole;
    }
    // A hole at the end holds no data: the size makes it.
    struct stat st {};
    if (fstat(in, &st) != 0)
        return errno;
    return ftruncate(out, st.st_size) == 0 ? 0 : errno;
}

// Whether a holder keeps others from writing `name` (a FileHold without FILE_SHARE_WRITE).
bool IsHeldAgainstWriters(int dirFd, const std::string& name) {
    Fd fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;  // not asked; the rename decides
    return flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// What no process can make anew from its status (a socket: a listening process makes it), and
// a device node without the privilege to make one.
bool IsNeverCopied(mode_t mode) {
    return S_ISSOCK(mode) || ((S_ISCHR(mode) || S_ISBLK(mode)) && !IsPrivileged());
}

// Everything a copy keeps of `from` besides its contents, and the last-write time `time` last,
// onto the new object while it is still unnamed.
DWORD FinishCopy(int fromFd, const std::string& from, const timespec& time, Replacement* copy) {
    int toFd = -1;
    std::string toAt;
    if (int err = copy->Reach(&toFd, &toAt); err != 0)
        return ErrnoToWindows(err);
    if (DWORD r = CopyMetadata(
            fromFd, ObjectPath(fromFd, from), toFd, toAt,
            OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
        r != ERROR_SUCCESS)
        return r;
    if (int err = copy->SetLastWrite(time); err != 0)
        return ErrnoToWindows(err);
    return ERROR_SUCCESS;
}

DWORD CopyLink(const Location& from, const EntryStatus& status, Replacement* copy) {
    std::string target(static_cast<std::size_t>(status.size) + 1, '\0');
    for (;;) {
        ssize_t n = readlinkat(from.dir.Get(), from.name.c_str(), target.data(), target.size());
        if (n < 0)
            return errno == EINVAL ? ERROR_ACCESS_DENIED : LastComponentCode(errno);
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            break;
        }
        target.resize(target.size() * 2);  // the link was replaced by a longer one
    }
    if (int err = copy->CreateLink(target); err != 0)
        return WriteFailure(err);
    const uid_t owner = IsPrivileged() ? status.owner : static_cast<uid_t>(-1);
    const gid_t group = MayKeepGroup(status.group) ? status.group : static_cast<gid_t>(-1);
    if (owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) {
        if (int err = copy->SetLinkOwner(owner, group); err != 0)
            return ErrnoToWindows(err);
    }
    if (int err = copy->SetLastWrite(status.lastWrite); err != 0)
        return ErrnoToWindows(err);
    return ERROR_SUCCESS;
}

DWORD CopyRegular(const Location& from, Replacement* copy) {
    // Non-blocking and not through a link: whatever took the file's place is never waited on.
    Fd in(
        openat(from.dir.Get(), from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.Valid())
        return errno == ELOOP || errno == ENXIO ? ERROR_ACCESS_DENIED : LastComponentCode(errno);
    struct stat st {};
    if (fstat(in.Get(), &st) != 0)
        return ErrnoToWindows(errno);
    if (!S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    // Kept for the whole copy: an exclusive holder waits until it is done.
    if (flock(in.Get(), LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? ERROR_ACCESS_DENIED : ErrnoToWindows(errno);
    if (int err = copy->CreateFile(S_IRUSR | S_IWUSR); err != 0)
        return WriteFailure(err);
    if (int err = CopyContents(in.Get(), copy->File()); err != 0)
        return WriteFailure(err);
    // The time from before the copy: a source changed meanwhile looks newer than its copy.
    return FinishCopy(in.Get(), from.path, st.st_mtim, copy);
}

// A FIFO or device node made anew; the source is only ever reached as a place (opening a FIFO
// would wait for a writer).
DWORD CopyNode(const Location& from, Replacement* copy) {
    Fd in(openat(from.dir.Get(), from.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!in.Valid())
        return LastComponentCode(errno);
    struct stat st {};
    if (fstat(in.Get(), &st) != 0)
        return ErrnoToWindows(errno);
    // Another kind of object took its place: the next attempt sees which.
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode))
        return ERROR_ACCESS_DENIED;
    if (IsNeverCopied(st.st_mode))
        return ERROR_NOT_SUPPORTED;
    if (int err = copy->CreateNode((st.st_mode & S_IFMT) | S_IRUSR | S_IWUSR, st.st_rdev); err != 0)
        return WriteFailure(err);
    return FinishCopy(in.Get(), from.path, st.st_mtim, copy);
}

// Reaches the directory that will hold `to` and the target's name there, after the refusals
// that every new file meets: an existing target with `failIfExists`, a directory, a read-only
// file or one held against writers. 0 or the Windows code.
DWORD OpenTarget(std::wstring_view to, bool failIfExists, Location* at) {
    if (DWORD r = Locate(to, at); r != ERROR_SUCCESS)
        return r;
    if (IsClimb(at->name))
        return ERROR_ACCESS_DENIED;
    struct stat target {};
    if (fstatat(at->dir.Get(), at->name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (failIfExists)
            return ERROR_FILE_EXISTS;
        if (S_ISDIR(target.st_mode) || IsReadOnlyMode(target.st_mode))
            return ERROR_ACCESS_DENIED;
        if (S_ISREG(target.st_mode) && IsHeldAgainstWriters(at->dir.Get(), at->name))
            return ERROR_ACCESS_DENIED;
    } else if (errno != ENOENT) {
        return ErrnoToWindows(errno);
    }
    return ERROR_SUCCESS;
}

DWORD CopyObject(std::wstring_view from, std::wstring_view to, bool failIfExists) {
    Location source;
    EntryStatus status;
    if (DWORD r = LocateStatus(from, &source, &status); r != ERROR_SUCCESS)
        return r;
    if (S_ISDIR(status.mode))
        return ERROR_ACCESS_DENIED;
    if (IsNeverCopied(status.mode))
        return ERROR_NOT_SUPPORTED;
    Location target;
    if (DWORD r = OpenTarget(to, failIfExists, &target); r != ERROR_SUCCESS)
        return r;
    Replacement copy(target.dir.Get(), target.directory);
    DWORD r = S_ISLNK(status.mode)   ? CopyLink(source, status, &copy)
              : S_ISREG(status.mode) ? CopyRegular(source, &copy)
                                     : CopyNode(source, &copy);
    return r != ERROR_SUCCESS ? r : copy.Publish(target.name, failIfExists);
}

DWORD WriteObject(
    std::wstring_view to, bool failIfExists,
    const std::function<DWORD(void* buffer, std::size_t capacity, std::size_t* got)>& read,
    const FILETIME& lastWrite) {
    Location target;
    if (DWORD r = OpenTarget(to, failIfExists, &target); r != ERROR_SUCCESS)
        return r;
    Replacement file(target.dir.Get(), target.directory);
    constexpr mode_t kDefaultMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    if (int err = file.CreateFile(kDefaultMode); err != 0)
        return WriteFailure(err);
    std::vector<char> buffer(std::size_t{1} << 18);
    for (;;) {
        std::size_t got = 0;
        if (DWORD r = read(buffer.data(), buffer.size(), &got); r != ERROR_SUCCESS)
            return r;
        if (got == 0)
            break;
        if (int err = WriteAll(file.File(), buffer.data(), std::min(got, buffer.size())); err != 0)
            return WriteFailure(err);
    }
    if (int err = file.SetLastWrite(ToTimespec(lastWrite)); err != 0)
        return ErrnoToWindows(err);
    return file.Publish(target.name, failIfExists);
}

}  // namespace

DWORD CopyFile(std::wstring_view from, std::wstring_view to, bool failIfExists) {
    return Report(CopyObject(from, to, failIfExists));
}

bool IsCopyable(std::wstring_view path) {
    Location at;
    EntryStatus status;
    if (LocateStatus(path, &at, &status) != ERROR_SUCCESS)
        return true;
    return !IsNeverCopied(status.mode);
}

DWORD WriteNewFile(
    std::wstring_view to, bool failIfExists,
    const std::function<DWORD(void* buffer, std::size_t capacity, std::size_t* got)>& read,
    const FILETIME& lastWrite) {
    return Report(WriteObject(to, failIfExists, read, lastWrite));
}

bool IsCopyTemporaryName(std::wstring_view name) {
    return name.size() > kTempPrefix.size() &&
           std::equal(kTempPrefix.begin(), kTempPrefix.end(), name.begin());
}

}  // namespace platform
