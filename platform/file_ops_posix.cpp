#include "file_ops.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "file_status_posix.h"
#include "file_system.h"
#include "last_error.h"
#include "text.h"

namespace platform {

namespace {

// An owned file descriptor.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }

    [[nodiscard]] int Get() const { return m_fd; }
    [[nodiscard]] bool Valid() const { return m_fd >= 0; }
    [[nodiscard]] int Release() { return std::exchange(m_fd, -1); }
    void Reset() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd = -1;
};

// The OS form of a wide path. Trailing separators go, or the OS would follow a link in the last
// component; a NUL would make the OS stop early and reach something else.
DWORD OsPath(std::wstring_view path, std::string* out) {
    if (path.find(L'\0') != std::wstring_view::npos)
        return ERROR_INVALID_NAME;
    while (path.size() > 1 && path.back() == kPathSeparator)
        path.remove_suffix(1);
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    *out = ToUtf8(path);
    return ERROR_SUCCESS;
}

// A path as its directory and its last component (empty for the root).
struct Place {
    std::string directory;
    std::string name;
};

Place SplitPlace(const std::string& path) {
    auto pos = path.rfind('/');
    if (pos == std::string::npos)
        return {".", path};
    return {pos == 0 ? "/" : path.substr(0, pos), path.substr(pos + 1)};
}

bool IsClimb(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

// Windows tells a missing last component (ERROR_FILE_NOT_FOUND) from a missing or wrong
// directory above it (ERROR_PATH_NOT_FOUND).
DWORD MissingCode(const std::string& path, int err) {
    if (err == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    if (err != ENOENT)
        return ErrnoToWindows(err);
    struct stat st {};
    if (stat(SplitPlace(path).directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

// Status of `path` itself. 0 or the Windows code.
DWORD StatusOf(const std::string& path, EntryStatus* out) {
    int err = ReadStatus(AT_FDCWD, path.c_str(), out);
    return err == 0 ? ERROR_SUCCESS : MissingCode(path, err);
}

// The directory that will hold `name`, opened only as a place (no read permission needed).
DWORD OpenPlace(const Place& place, Fd* out) {
    *out = Fd(open(place.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (out->Valid())
        return ERROR_SUCCESS;
    return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWindows(errno);
}

// Writing failures: a file too large for the target (or for the process's file-size limit)
// means, as a full disk does, that the target cannot take it.
DWORD WriteFailure(int err) {
    return err == EFBIG ? ERROR_DISK_FULL : ErrnoToWindows(err);
}

bool HasProcFd() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

// A path that reaches exactly the object behind `fd`, even one opened with O_PATH.
std::string ObjectPath(int fd, const std::string& fallback) {
    return HasProcFd() ? "/proc/self/fd/" + std::to_string(fd) : fallback;
}

// chmod of an object known not to be a link, which never follows a link that took its place.
int ChangeMode(int dirFd, const char* name, mode_t mode) {
    if (fchmodat(dirFd, name, mode, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    // Without /proc the C library cannot refuse to follow; the status was read just before.
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    return fchmodat(dirFd, name, mode, 0) == 0 ? 0 : errno;
}

std::string TempName() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".sorvane-tmp-";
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

// A new file or link made beside its final name and put in place in one rename, so that nobody
// ever sees it half made. Dropped without a trace unless published; an unnamed file even
// vanishes with a process that is killed.
class Replacement {
  public:
    explicit Replacement(int dirFd) : m_dirFd(dirFd) {}
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement() {
        m_file.Reset();
        if (!m_tempName.empty())
            unlinkat(m_dirFd, m_tempName.c_str(), 0);
    }

    // A file open for writing. 0 or errno.
    int CreateFile(mode_t mode) {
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
    [[nodiscard]] int File() const { return m_file.Get(); }

    // A symbolic link with the target text `target`. 0 or errno.
    int CreateLink(const std::string& target) {
        return WithFreshName(
            [&](const std::string& name) {
                return symlinkat(target.c_str(), m_dirFd, name.c_str()) == 0 ? 0 : errno;
            },
            &m_tempName);
    }

    // Sets the last-write time; the access time stays. 0 or errno.
    int SetLastWrite(const timespec& time) {
        const timespec times[2] = {{0, UTIME_OMIT}, time};
        if (m_file.Valid())
            return futimens(m_file.Get(), times) == 0 ? 0 : errno;
        return utimensat(m_dirFd, m_tempName.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }

    // Puts the new object in place as `name`; with `noReplace` an existing `name` stays and
    // the result is ERROR_FILE_EXISTS. 0 or the Windows code.
    DWORD Publish(const std::string& name, bool noReplace) {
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
            if (renameat2(m_dirFd, m_tempName.c_str(), m_dirFd, name.c_str(), RENAME_NOREPLACE) !=
                0) {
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

  private:
    static DWORD RenameFailure(int err) {
        if (err == EEXIST || err == ENOTEMPTY)
            return ERROR_FILE_EXISTS;
        if (err == EISDIR)
            return ERROR_ACCESS_DENIED;
        return WriteFailure(err);
    }

    int m_dirFd;
    Fd m_file;
    std::string m_tempName;  // the temporary name while there is one
};

// Writes all `size` bytes of `data` to `fd`. 0 or errno.
int WriteAll(int fd, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool IsNoFastCopy(int err) {
    return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL || err == EBADF ||
           err == ENOTTY || err == EPERM || err == ETXTBSY;
}

// Copies all of `in` into the empty `out`: a reflink shares the blocks, copy_file_range copies
// inside the kernel, read and write do it everywhere. 0 or errno.
int CopyContents(int in, int out, std::int64_t size) {
    if (ioctl(out, FICLONE, in) == 0)
        return 0;
    bool copied = false;
    for (;;) {
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
        if (n > 0) {
            copied = true;
            continue;
        }
        if (n == 0) {
            // Some file systems copy nothing this way although there is something to copy.
            if (copied || size == 0)
                return 0;
            break;
        }
        if (errno == EINTR)
            continue;
        if (copied || !IsNoFastCopy(errno))
            return errno;
        break;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (int err = WriteAll(out, buffer.data(), static_cast<std::size_t>(n)); err != 0)
            return err;
    }
}

// Whether a holder keeps others from writing `name` (a FileHold without FILE_SHARE_WRITE).
bool IsHeldAgainstWriters(int dirFd, const std::string& name) {
    Fd fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;  // not asked; the rename decides
    return flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

DWORD CopyLink(const std::string& from, const EntryStatus& status, Replacement* copy) {
    std::string target(static_cast<std::size_t>(status.size) + 1, '\0');
    for (;;) {
        ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            return errno == EINVAL ? ERROR_ACCESS_DENIED : MissingCode(from, errno);
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            break;
        }
        target.resize(target.size() * 2);  // the link was replaced by a longer one
    }
    if (int err = copy->CreateLink(target); err != 0)
        return WriteFailure(err);
    if (int err = copy->SetLastWrite(status.lastWrite); err != 0)
        return ErrnoToWindows(err);
    return ERROR_SUCCESS;
}

DWORD CopyRegular(const std::string& from, Replacement* copy) {
    // Non-blocking and not through a link: whatever took the file's place is never waited on.
    Fd in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.Valid())
        return errno == ELOOP || errno == ENXIO ? ERROR_ACCESS_DENIED : MissingCode(from, errno);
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
    if (int err = CopyContents(in.Get(), copy->File(), st.st_size); err != 0)
        return WriteFailure(err);
    if (fchmod(copy->File(), st.st_mode & 07777) != 0)
        return ErrnoToWindows(errno);
    // The time from before the copy: a source changed meanwhile looks newer than its copy.
    if (int err = copy->SetLastWrite(st.st_mtim); err != 0)
        return ErrnoToWindows(err);
    return ERROR_SUCCESS;
}

// Opens the directory that will hold `to` and names the target there, after the refusals that
// every new file meets: an existing target with `failIfExists`, a directory, a read-only file or
// one held against writers. 0 or the Windows code.
DWORD OpenTarget(const std::string& to, bool failIfExists, Fd* dir, std::string* name) {
    Place place = SplitPlace(to);
    if (IsClimb(place.name))
        return ERROR_ACCESS_DENIED;
    if (DWORD r = OpenPlace(place, dir); r != ERROR_SUCCESS)
        return r;
    struct stat target {};
    if (fstatat(dir->Get(), place.name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (failIfExists)
            return ERROR_FILE_EXISTS;
        if (S_ISDIR(target.st_mode) || IsReadOnlyMode(target.st_mode))
            return ERROR_ACCESS_DENIED;
        if (S_ISREG(target.st_mode) && IsHeldAgainstWriters(dir->Get(), place.name))
            return ERROR_ACCESS_DENIED;
    } else if (errno != ENOENT) {
        return ErrnoToWindows(errno);
    }
    *name = std::move(place.name);
    return ERROR_SUCCESS;
}

DWORD CopyObject(const std::string& from, const std::string& to, bool failIfExists) {
    EntryStatus source;
    if (DWORD r = StatusOf(from, &source); r != ERROR_SUCCESS)
        return r;
    if (!S_ISREG(source.mode) && !S_ISLNK(source.mode))
        return ERROR_ACCESS_DENIED;
    Fd dir;
    std::string name;
    if (DWORD r = OpenTarget(to, failIfExists, &dir, &name); r != ERROR_SUCCESS)
        return r;
    Replacement copy(dir.Get());
    DWORD r = S_ISLNK(source.mode) ? CopyLink(from, source, &copy) : CopyRegular(from, &copy);
    return r != ERROR_SUCCESS ? r : copy.Publish(name, failIfExists);
}

DWORD WriteObject(
    const std::string& to, bool failIfExists,
    const std::function<DWORD(void* buffer, std::size_t capacity, std::size_t* got)>& read,
    const FILETIME& lastWrite) {
    Fd dir;
    std::string name;
    if (DWORD r = OpenTarget(to, failIfExists, &dir, &name); r != ERROR_SUCCESS)
        return r;
    Replacement file(dir.Get());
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
    return file.Publish(name, failIfExists);
}

// Opens the directory `name` in `parentFd` for emptying it; its owner gets the rights that
// needs first (the shell deletes read-only folders too).
int OpenForEmptying(int parentFd, const char* name, Fd* out) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    *out = Fd(openat(parentFd, name, kFlags));
    if (!out->Valid() && errno == EACCES) {
        struct stat st {};
        if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            ChangeMode(parentFd, name, (st.st_mode & 07777) | S_IRWXU) == 0)
            *out = Fd(openat(parentFd, name, kFlags));
    }
    if (!out->Valid())
        return errno;
    struct stat st {};
    if (fstat(out->Get(), &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) {
        // Refused for a folder of someone else: the removal below then says why.
        [[maybe_unused]] int ignored = fchmod(out->Get(), (st.st_mode & 07777) | S_IRWXU);
    }
    return 0;
}

std::vector<std::string> EntryNames(int dirFd, int* err) {
    std::vector<std::string> names;
    int copy = dup(dirFd);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (dir == nullptr) {
        *err = errno;
        if (copy >= 0)
            close(copy);
        return names;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            *err = errno;
            break;
        }
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

// Removes `name` in `parentFd` with everything below it. An entry that vanished meanwhile is
// gone as wanted. 0 or errno.
int RemoveAt(int parentFd, const std::string& name) {
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(parentFd, name.c_str(), 0) == 0 ? 0 : errno;
    Fd dir;
    if (int err = OpenForEmptying(parentFd, name.c_str(), &dir); err != 0)
        return err;
    int err = 0;
    for (const std::string& entry : EntryNames(dir.Get(), &err)) {
        if (int r = RemoveAt(dir.Get(), entry); r != 0 && r != ENOENT)
            return r;
    }
    if (err != 0)
        return err;
    dir.Reset();
    return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

DWORD GetFileAttributeData(std::wstring_view path, WIN32_FILE_ATTRIBUTE_DATA* out) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(p, &status); r != ERROR_SUCCESS)
        return Report(r);
    std::string name = SplitPlace(p).name;
    *out = WIN32_FILE_ATTRIBUTE_DATA{};
    out->dwFileAttributes = AttributesOf(status.mode, IsClimb(name) ? std::string() : name);
    out->ftCreationTime = ToFileTime(status.creation);
    out->ftLastAccessTime = ToFileTime(status.lastAccess);
    out->ftLastWriteTime = ToFileTime(status.lastWrite);
    if (S_ISREG(status.mode)) {
        auto size = static_cast<std::uint64_t>(status.size);
        out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        out->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    return Report(ERROR_SUCCESS);
}

DWORD SetFileAttributes(std::wstring_view path, DWORD attributes) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(p, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (S_ISLNK(status.mode))
        return Report(ERROR_SUCCESS);
    mode_t mode = status.mode & 07777;
    mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~S_IWUSR : mode | S_IWUSR;
    if (wanted == mode)
        return Report(ERROR_SUCCESS);
    int err = ChangeMode(AT_FDCWD, p.c_str(), wanted);
    return Report(err == 0 ? ERROR_SUCCESS : MissingCode(p, err));
}

DWORD CopyFile(std::wstring_view from, std::wstring_view to, bool failIfExists) {
    std::string source, target;
    if (DWORD r = OsPath(from, &source); r != ERROR_SUCCESS)
        return Report(r);
    if (DWORD r = OsPath(to, &target); r != ERROR_SUCCESS)
        return Report(r);
    return Report(CopyObject(source, target, failIfExists));
}

DWORD WriteNewFile(
    std::wstring_view to, bool failIfExists,
    const std::function<DWORD(void* buffer, std::size_t capacity, std::size_t* got)>& read,
    const FILETIME& lastWrite) {
    std::string target;
    if (DWORD r = OsPath(to, &target); r != ERROR_SUCCESS)
        return Report(r);
    return Report(WriteObject(target, failIfExists, read, lastWrite));
}

DWORD DeleteFile(std::wstring_view path) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(p, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (S_ISDIR(status.mode) || IsReadOnlyMode(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    if (unlink(p.c_str()) != 0)
        return Report(MissingCode(p, errno));
    return Report(ERROR_SUCCESS);
}

DWORD RemoveDirectory(std::wstring_view path) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(p, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (!S_ISDIR(status.mode))
        return Report(ERROR_DIRECTORY);
    if (IsReadOnlyMode(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    if (rmdir(p.c_str()) != 0) {
        int err = errno;
        return Report(err == ENOTEMPTY || err == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                        : MissingCode(p, err));
    }
    return Report(ERROR_SUCCESS);
}

DWORD CreateDirectory(std::wstring_view path) {
    return CreateOneDirectory(path);
}

DWORD CreateDirectoryFrom(std::wstring_view templateDirectory, std::wstring_view path) {
    std::string from, p;
    if (DWORD r = OsPath(templateDirectory, &from); r != ERROR_SUCCESS)
        return Report(r);
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus model;
    if (DWORD r = StatusOf(from, &model); r != ERROR_SUCCESS)
        return Report(r);
    if (!S_ISDIR(model.mode))
        return Report(ERROR_DIRECTORY);
    if (mkdir(p.c_str(), S_IRWXU) != 0)
        return SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
    if (int err = ChangeMode(AT_FDCWD, p.c_str(), (model.mode & 07777) | S_IRWXU); err != 0) {
        rmdir(p.c_str());
        return SetLastErrorFromErrno(err);
    }
    return Report(ERROR_SUCCESS);
}

DWORD CreateHardLink(std::wstring_view newName, std::wstring_view existing) {
    std::string link, target;
    if (DWORD r = OsPath(newName, &link); r != ERROR_SUCCESS)
        return Report(r);
    if (DWORD r = OsPath(existing, &target); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(target, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (S_ISDIR(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    if (linkat(AT_FDCWD, target.c_str(), AT_FDCWD, link.c_str(), 0) == 0)
        return Report(ERROR_SUCCESS);
    switch (errno) {
        case EXDEV:
            return Report(ERROR_NOT_SAME_DEVICE);
        case EMLINK:
            return Report(ERROR_TOO_MANY_LINKS);
        case ENOENT:
        case ENOTDIR:
            // Either the folder of the new name is missing or the file went meanwhile.
            return Report(MissingCode(link, errno));
        default:
            return SetLastErrorFromErrno();
    }
}

DWORD DeleteTree(std::wstring_view path) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    Place place = SplitPlace(p);
    if (IsClimb(place.name))
        return Report(ERROR_ACCESS_DENIED);
    Fd parent;
    if (DWORD r = OpenPlace(place, &parent); r != ERROR_SUCCESS)
        return Report(r);
    int err = RemoveAt(parent.Get(), place.name);
    if (err == 0)
        return Report(ERROR_SUCCESS);
    if (err == ENOTEMPTY || err == EEXIST)
        return Report(ERROR_DIR_NOT_EMPTY);
    return Report(MissingCode(p, err));
}

DWORD SetLastWriteTime(std::wstring_view path, const FILETIME& time) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(p, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (S_ISREG(status.mode) && IsReadOnlyMode(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    const timespec times[2] = {{0, UTIME_OMIT}, ToTimespec(time)};
    if (utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return Report(MissingCode(p, errno));
    return Report(ERROR_SUCCESS);
}

FileHold::FileHold(FileHold&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileHold::~FileHold() {
    Close();
}

DWORD FileHold::Open(std::wstring_view path, DWORD shareMode) {
    Close();
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(p, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (!S_ISREG(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    Fd fd(open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return Report(errno == ELOOP || errno == ENXIO ? ERROR_ACCESS_DENIED
                                                       : MissingCode(p, errno));
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Report(ERROR_ACCESS_DENIED);
    const bool othersWrite = (shareMode & FILE_SHARE_WRITE) != 0;
    const bool othersRead = (shareMode & FILE_SHARE_READ) != 0;
    const int lock = othersRead || othersWrite ? LOCK_SH : LOCK_EX;
    if (flock(fd.Get(), lock | LOCK_NB) != 0)
        return Report(errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrnoToWindows(errno));
    // A hold that lets others write only had to see that nobody holds the file exclusively.
    if (othersWrite)
        flock(fd.Get(), LOCK_UN);
    m_fd = fd.Release();
    return Report(ERROR_SUCCESS);
}

DWORD FileHold::Read(void* buffer, std::size_t capacity, std::size_t* got) {
    *got = 0;
    if (m_fd < 0)
        return Report(ERROR_INVALID_HANDLE);
    for (;;) {
        ssize_t n = read(m_fd, buffer, capacity);
        if (n >= 0) {
            *got = static_cast<std::size_t>(n);
            return Report(ERROR_SUCCESS);
        }
        if (errno != EINTR)
            return Report(errno == EIO ? ERROR_READ_FAULT : ErrnoToWindows(errno));
    }
}

DWORD FileHold::Seek(std::uint64_t offset) {
    if (m_fd < 0)
        return Report(ERROR_INVALID_HANDLE);
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return Report(ERROR_INVALID_PARAMETER);
    if (lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return SetLastErrorFromErrno();
    return Report(ERROR_SUCCESS);
}

DWORD FileHold::Size(std::uint64_t* size) const {
    *size = 0;
    if (m_fd < 0)
        return Report(ERROR_INVALID_HANDLE);
    struct stat st {};
    if (fstat(m_fd, &st) != 0)
        return SetLastErrorFromErrno();
    *size = static_cast<std::uint64_t>(st.st_size);
    return Report(ERROR_SUCCESS);
}

void FileHold::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

DWORD GetFileSize(std::wstring_view path, std::uint64_t* size) {
    std::string p;
    if (DWORD r = OsPath(path, &p); r != ERROR_SUCCESS)
        return Report(r);
    EntryStatus status;
    if (DWORD r = StatusOf(p, &status); r != ERROR_SUCCESS)
        return Report(r);
    *size = S_ISREG(status.mode) ? static_cast<std::uint64_t>(status.size) : 0;
    return Report(ERROR_SUCCESS);
}

struct FileSecurity::Impl {
    DWORD parts = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    bool isDirectory = false;
    acl_t access = nullptr;    // null: the permission bits say it all
    acl_t defaults = nullptr;  // directories only

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (access)
            acl_free(access);
        if (defaults)
            acl_free(defaults);
    }
};

namespace {

bool IsNoAclSupport(int err) {
    return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

// The object at `path` itself, opened only as a place: never read, written, or followed.
DWORD OpenObject(std::wstring_view path, Fd* out, std::string* osPath, struct stat* st) {
    if (DWORD r = OsPath(path, osPath); r != ERROR_SUCCESS)
        return r;
    *out = Fd(open(osPath->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!out->Valid())
        return MissingCode(*osPath, errno);
    if (fstat(out->Get(), st) != 0)
        return ErrnoToWindows(errno);
    return S_ISLNK(st->st_mode) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// An ACL of `type`, or null where the file system keeps none. 0 or errno.
int ReadAcl(const std::string& path, acl_type_t type, acl_t* out) {
    *out = acl_get_file(path.c_str(), type);
    if (*out != nullptr || IsNoAclSupport(errno))
        return 0;
    return errno;
}

}  // namespace

FileSecurity::FileSecurity() : m_impl(std::make_unique<Impl>()) {}
FileSecurity::FileSecurity(FileSecurity&&) noexcept = default;
FileSecurity& FileSecurity::operator=(FileSecurity&&) noexcept = default;
FileSecurity::~FileSecurity() = default;

DWORD FileSecurity::Read(std::wstring_view path, DWORD parts) {
    Clear();
    Fd object;
    std::string p;
    struct stat st {};
    if (DWORD r = OpenObject(path, &object, &p, &st); r != ERROR_SUCCESS)
        return Report(r);
    auto read = std::make_unique<Impl>();
    read->owner = st.st_uid;
    read->group = st.st_gid;
    read->mode = st.st_mode & 07777;
    read->isDirectory = S_ISDIR(st.st_mode);
    if (parts & DACL_SECURITY_INFORMATION) {
        std::string at = ObjectPath(object.Get(), p);
        if (int err = ReadAcl(at, ACL_TYPE_ACCESS, &read->access); err != 0)
            return SetLastErrorFromErrno(err);
        if (read->isDirectory) {
            if (int err = ReadAcl(at, ACL_TYPE_DEFAULT, &read->defaults); err != 0)
                return SetLastErrorFromErrno(err);
        }
    }
    read->parts = parts & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                           DACL_SECURITY_INFORMATION);
    m_impl = std::move(read);
    return Report(ERROR_SUCCESS);
}

DWORD FileSecurity::Apply(std::wstring_view path, DWORD parts) const {
    const DWORD wanted = parts & Parts();
    Fd object;
    std::string p;
    struct stat st {};
    if (DWORD r = OpenObject(path, &object, &p, &st); r != ERROR_SUCCESS)
        return Report(r);
    if (wanted == 0)
        return Report(ERROR_SUCCESS);
    const Impl& s = *m_impl;
    // Owner first: changing it clears the set-user-ID and set-group-ID bits set below.
    if (wanted & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION)) {
        uid_t owner = (wanted & OWNER_SECURITY_INFORMATION) ? s.owner : static_cast<uid_t>(-1);
        gid_t group = (wanted & GROUP_SECURITY_INFORMATION) ? s.group : static_cast<gid_t>(-1);
        if (fchownat(object.Get(), "", owner, group, AT_EMPTY_PATH) != 0)
            return SetLastErrorFromErrno();
    }
    if (wanted & DACL_SECURITY_INFORMATION) {
        std::string at = ObjectPath(object.Get(), p);
        // The ACL sets the permission bits as well; chmod then adds the special bits.
        if (s.access && acl_set_file(at.c_str(), ACL_TYPE_ACCESS, s.access) != 0 &&
            !IsNoAclSupport(errno))
            return SetLastErrorFromErrno();
        if (chmod(at.c_str(), s.mode) != 0)
            return SetLastErrorFromErrno();
        if (s.isDirectory && S_ISDIR(st.st_mode)) {
            int r = s.defaults && acl_entries(s.defaults) > 0
                        ? acl_set_file(at.c_str(), ACL_TYPE_DEFAULT, s.defaults)
                        : acl_delete_def_file(at.c_str());
            if (r != 0 && !IsNoAclSupport(errno))
                return SetLastErrorFromErrno();
        }
    }
    return Report(ERROR_SUCCESS);
}

void FileSecurity::Clear() {
    m_impl = std::make_unique<Impl>();
}

DWORD FileSecurity::Parts() const {
    return m_impl ? m_impl->parts : 0;
}

namespace {

constexpr char kAttributePrefix[] = "user.sorvane.";

// The directory of a named list, never through a link. 0 or the Windows code.
DWORD OpenListDirectory(std::wstring_view directory, std::wstring_view name, Fd* out) {
    if (name.empty() || name.find(L'\0') != std::wstring_view::npos ||
        name.find(kPathSeparator) != std::wstring_view::npos)
        return ERROR_INVALID_NAME;
    std::string p;
    if (DWORD r = OsPath(directory, &p); r != ERROR_SUCCESS)
        return r;
    *out = Fd(open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (out->Valid())
        return ERROR_SUCCESS;
    if (errno == ENOENT)
        return ERROR_PATH_NOT_FOUND;
    return errno == ENOTDIR || errno == ELOOP ? ERROR_DIRECTORY : ErrnoToWindows(errno);
}

// Errors that say the attribute cannot hold this list here, as opposed to real failures.
bool IsNoRoomForAttribute(int err) {
    return err == ENOTSUP || err == EOPNOTSUPP || err == E2BIG || err == ENOSPC || err == EPERM ||
           err == ERANGE || err == EDQUOT;
}

DWORD ReadListFile(int dirFd, const std::string& file, std::string* bytes) {
    Fd fd(openat(dirFd, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return errno == ENOENT                    ? ERROR_FILE_NOT_FOUND
               : errno == ELOOP || errno == ENXIO ? ERROR_ACCESS_DENIED
                                                  : ErrnoToWindows(errno);
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0)
        return ErrnoToWindows(errno);
    if (!S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.Get(), buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoToWindows(errno);
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    *bytes = std::move(content);
    return ERROR_SUCCESS;
}

DWORD WriteListFile(int dirFd, const std::string& file, std::string_view bytes) {
    Replacement list(dirFd);
    if (int err = list.CreateFile(0644); err != 0)
        return WriteFailure(err);
    if (int err = WriteAll(list.File(), bytes.data(), bytes.size()); err != 0)
        return WriteFailure(err);
    return list.Publish(file, false);
}

}  // namespace

std::wstring NamedStreamFile(std::wstring_view name) {
    return L".sorvane-" + std::wstring(name);
}

DWORD ReadNamedStream(std::wstring_view directory, std::wstring_view name, std::string* bytes) {
    Fd dir;
    if (DWORD r = OpenListDirectory(directory, name, &dir); r != ERROR_SUCCESS)
        return Report(r);
    const std::string attribute = kAttributePrefix + ToUtf8(name);
    for (;;) {
        ssize_t size = fgetxattr(dir.Get(), attribute.c_str(), nullptr, 0);
        if (size < 0)
            break;
        std::string content(static_cast<std::size_t>(size), '\0');
        ssize_t n = fgetxattr(dir.Get(), attribute.c_str(), content.data(), content.size());
        if (n < 0 && errno == ERANGE)
            continue;  // grew in between
        if (n < 0)
            break;
        content.resize(static_cast<std::size_t>(n));
        *bytes = std::move(content);
        return Report(ERROR_SUCCESS);
    }
    if (errno != ENODATA && !IsNoRoomForAttribute(errno))
        return SetLastErrorFromErrno();
    return Report(ReadListFile(dir.Get(), ToUtf8(NamedStreamFile(name)), bytes));
}

DWORD WriteNamedStream(std::wstring_view directory, std::wstring_view name,
                       std::string_view bytes) {
    Fd dir;
    if (DWORD r = OpenListDirectory(directory, name, &dir); r != ERROR_SUCCESS)
        return Report(r);
    const std::string attribute = kAttributePrefix + ToUtf8(name);
    const std::string file = ToUtf8(NamedStreamFile(name));
    if (fsetxattr(dir.Get(), attribute.c_str(), bytes.data(), bytes.size(), 0) == 0) {
        // The attribute is read first; an older file behind it is only clutter now.
        unlinkat(dir.Get(), file.c_str(), 0);
        return Report(ERROR_SUCCESS);
    }
    if (!IsNoRoomForAttribute(errno))
        return SetLastErrorFromErrno();
    if (DWORD r = WriteListFile(dir.Get(), file, bytes); r != ERROR_SUCCESS)
        return Report(r);
    // An older attribute would hide the new file from readers.
    if (fremovexattr(dir.Get(), attribute.c_str()) != 0 && errno != ENODATA &&
        !IsNoRoomForAttribute(errno))
        return SetLastErrorFromErrno();
    return Report(ERROR_SUCCESS);
}

}  // namespace platform
