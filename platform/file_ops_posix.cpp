// File operations other than copies (file_copy_posix.cpp) and security
// (file_security_posix.cpp): attributes, removal, directories, hard links, times, holds and
// named lists.
#include "file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "file_ops_posix.h"
#include "file_system.h"
#include "last_error.h"
#include "text.h"

namespace platform {

// EFBIG (a file beyond the size limit) maps to ERROR_DISK_FULL, because either way the target
// cannot take the data; every other errno goes through ErrnoToWindows.
DWORD WriteFailure(int err) {
    return err == EFBIG ? ERROR_DISK_FULL : ErrnoToWindows(err);
}

bool HasProcFd() {
    // The check runs once, in the first call; every later call reuses that answer for the life of
    // the process.
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string ObjectPath(int fd, const std::string& fallback) {
    // With /proc, fd 7 gives "/proc/self/fd/7", which reaches the open object even if its path was
    // replaced meanwhile; without /proc the caller's fallback path is returned as given.
    return HasProcFd() ? "/proc/self/fd/" + std::to_string(fd) : fallback;
}

int ChangeMode(int dirFd, const char* name, mode_t mode) {
    if (fchmodat(dirFd, name, mode, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    // Without /proc the C library cannot refuse to follow; the status was read just before.
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // Only the unsupported case is retried, this time letting the call follow a link. The result
    // is 0 or the errno of this second call.
    return fchmodat(dirFd, name, mode, 0) == 0 ? 0 : errno;
}

int WriteAll(int fd, const char* data, std::size_t size) {
    // write may take fewer bytes than asked, so the loop continues from `done`: 10000 bytes taken
    // as 8192 and then 1808 ends with done == size. EINTR retries without progress.
    for (std::size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already written stay in the file; the caller only gets the errno.
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

namespace {

// Opens the directory `name` in `parentFd` for emptying it; its owner gets the rights that
// needs first (the shell deletes read-only folders too).
int OpenForEmptying(int parentFd, const char* name, Fd* out) {
    // O_NOFOLLOW refuses a link put in place of the directory, and O_DIRECTORY fails if the entry
    // is no longer a directory.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    *out = Fd(openat(parentFd, name, kFlags));
    // Only EACCES leads to a retry. The entry is checked again to be a directory, then the owner
    // gets rwx on top of its other bits (e.g. 0555 becomes 0755) before opening once more.
    if (!out->Valid() && errno == EACCES) {
        struct stat st {};
        if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            ChangeMode(parentFd, name, (st.st_mode & 07777) | S_IRWXU) == 0)
            *out = Fd(openat(parentFd, name, kFlags));
    }
    if (!out->Valid())
        return errno;
    struct stat st {};
    // Even an open directory needs the owner's write and search bits before its entries can be
    // unlinked, so a mode such as 0500 is raised to 0700.
    if (fstat(out->Get(), &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) {
        // Refused for a folder of someone else: the removal below then says why.
        [[maybe_unused]] int ignored = fchmod(out->Get(), (st.st_mode & 07777) | S_IRWXU);
    }
    return 0;
}

// Reads through a dup of dirFd, so closedir closes only the copy and the caller's descriptor stays
// open. Skips "." and "..". *err ends as 0 after a clean end, or as the errno of the failing call.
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
        // readdir returns null both at the end and on an error, so errno is cleared first; 0
        // afterwards means the end.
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
    // The entry itself is examined, so a link is unlinked as a link and never followed into.
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(parentFd, name.c_str(), 0) == 0 ? 0 : errno;
    Fd dir;
    if (int err = OpenForEmptying(parentFd, name.c_str(), &dir); err != 0)
        return err;
    int err = 0;
    // All names are read before any is removed, so removals do not disturb the directory stream.
    // Each child goes relative to the open descriptor, one recursion level and one descriptor per
    // subdirectory depth. A child's ENOENT is skipped; the first other error stops the walk and
    // leaves the rest in place.
    for (const std::string& entry : EntryNames(dir.Get(), &err)) {
        if (int r = RemoveAt(dir.Get(), entry); r != 0 && r != ENOENT)
            return r;
    }
    // A read error is reported only after the names already read have been removed.
    if (err != 0)
        return err;
    // The descriptor is closed before the now empty directory itself is removed.
    dir.Reset();
    return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

DWORD GetFileAttributeData(std::wstring_view path, WIN32_FILE_ATTRIBUTE_DATA* out) {
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS)
        return Report(r);
    *out = WIN32_FILE_ATTRIBUTE_DATA{};
    // For a name IsClimb accepts, an empty name goes to AttributesOf instead of the component.
    out->dwFileAttributes = AttributesOf(status.mode, IsClimb(at.name) ? std::string() : at.name);
    out->ftCreationTime = ToFileTime(status.creation);
    out->ftLastAccessTime = ToFileTime(status.lastAccess);
    out->ftLastWriteTime = ToFileTime(status.lastWrite);
    // Only regular files get a size; others keep the zero from the reset. The 64-bit size is split
    // into halves: 0x140000000 (5 GiB) gives high 1 and low 0x40000000.
    if (S_ISREG(status.mode)) {
        auto size = static_cast<std::uint64_t>(status.size);
        out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        out->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    return Report(ERROR_SUCCESS);
}

DWORD SetFileAttributes(std::wstring_view path, DWORD attributes) {
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS)
        return Report(r);
    // A link's mode is left alone and the call still reports success.
    if (S_ISLNK(status.mode))
        return Report(ERROR_SUCCESS);
    mode_t mode = status.mode & 07777;
    // Only the owner's write bit carries the read-only attribute: 0644 with
    // FILE_ATTRIBUTE_READONLY becomes 0444, and 0444 without it becomes 0644. The group and other
    // write bits are left as they are.
    mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~S_IWUSR : mode | S_IWUSR;
    if (wanted == mode)
        return Report(ERROR_SUCCESS);
    int err = ChangeMode(at.dir.Get(), at.name.c_str(), wanted);
    return Report(err == 0 ? ERROR_SUCCESS : LastComponentCode(err));
}

DWORD DeleteFile(std::wstring_view path) {
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS)
        return Report(r);
    // unlink on POSIX ignores the file's own write bits, so a read-only entry (by IsReadOnlyMode)
    // is refused here, as is a directory.
    if (S_ISDIR(status.mode) || IsReadOnlyMode(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    if (unlinkat(at.dir.Get(), at.name.c_str(), 0) != 0)
        return Report(LastComponentCode(errno));
    return Report(ERROR_SUCCESS);
}

DWORD RemoveDirectory(std::wstring_view path) {
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (!S_ISDIR(status.mode))
        return Report(ERROR_DIRECTORY);
    if (IsReadOnlyMode(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    if (unlinkat(at.dir.Get(), at.name.c_str(), AT_REMOVEDIR) != 0) {
        int err = errno;
        // POSIX lets rmdir of a non-empty directory fail with ENOTEMPTY or EEXIST, so both map to
        // ERROR_DIR_NOT_EMPTY.
        return Report(err == ENOTEMPTY || err == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                        : LastComponentCode(err));
    }
    return Report(ERROR_SUCCESS);
}

DWORD CreateDirectory(std::wstring_view path) {
    return CreateOneDirectory(path);
}

DWORD CreateDirectoryFrom(std::wstring_view templateDirectory, std::wstring_view path) {
    Location from, to;
    EntryStatus model;
    if (DWORD r = LocateStatus(templateDirectory, &from, &model); r != ERROR_SUCCESS)
        return Report(r);
    if (!S_ISDIR(model.mode))
        return Report(ERROR_DIRECTORY);
    // The template is opened as a place without following a link, so its metadata comes from a
    // directory, not from a link put in place of one; ENOTDIR or ELOOP means something other than
    // a directory stands there now.
    Fd modelDir(
        openat(from.dir.Get(), from.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!modelDir.Valid())
        return Report(errno == ENOTDIR || errno == ELOOP ? ERROR_DIRECTORY
                                                         : LastComponentCode(errno));
    if (DWORD r = Locate(path, &to); r != ERROR_SUCCESS)
        return Report(r);
    // The new directory starts at 0700, so only the owner reaches it until the template's bits are
    // applied.
    if (mkdirat(to.dir.Get(), to.name.c_str(), S_IRWXU) != 0)
        return SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
    // Owner and group before the permission bits: a new owner clears the set-group-ID bit.
    Fd made(openat(to.dir.Get(), to.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Only owner and group are carried over here; the permission bits follow below. Both objects
    // are named by ObjectPath of their O_PATH descriptors.
    DWORD r = made.Valid() ? CopyMetadata(modelDir.Get(), ObjectPath(modelDir.Get(), from.path),
                                          made.Get(), ObjectPath(made.Get(), to.path),
                                          OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION)
                           : ErrnoToWindows(errno);
    if (r == ERROR_SUCCESS) {
        // The template's bits plus the owner's rwx, e.g. a template of 0555 gives 0755.
        if (int err = ChangeMode(to.dir.Get(), to.name.c_str(), (model.mode & 07777) | S_IRWXU);
            err != 0)
            r = ErrnoToWindows(err);
    }
    // On any failure after mkdirat, an attempt is made to remove the new directory so that no
    // half-made copy stays behind; the result of that removal is not checked.
    if (r != ERROR_SUCCESS)
        unlinkat(to.dir.Get(), to.name.c_str(), AT_REMOVEDIR);
    return Report(r);
}

DWORD CreateHardLink(std::wstring_view newName, std::wstring_view existing) {
    Location link, target;
    EntryStatus status;
    if (DWORD r = LocateStatus(existing, &target, &status); r != ERROR_SUCCESS)
        return Report(r);
    // Directories are refused before linkat is tried.
    if (S_ISDIR(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    if (DWORD r = Locate(newName, &link); r != ERROR_SUCCESS)
        return Report(r);
    // Without AT_SYMLINK_FOLLOW, linkat gives a second name to a link itself rather than to its
    // target.
    if (linkat(target.dir.Get(), target.name.c_str(), link.dir.Get(), link.name.c_str(), 0) == 0)
        return Report(ERROR_SUCCESS);
    switch (errno) {
        case EXDEV:
            return Report(ERROR_NOT_SAME_DEVICE);
        case EMLINK:
            return Report(ERROR_TOO_MANY_LINKS);
        case ENOENT:
        case ENOTDIR:
            // Both folders are open: the file went meanwhile.
            return Report(LastComponentCode(errno));
        default:
            return SetLastErrorFromErrno();
    }
}

DWORD DeleteTree(std::wstring_view path) {
    Location at;
    if (DWORD r = Locate(path, &at); r != ERROR_SUCCESS)
        return Report(r);
    if (IsClimb(at.name))
        return Report(ERROR_ACCESS_DENIED);
    // RemoveAt takes files and directories alike; a missing entry comes back as ENOENT from its
    // fstatat and reaches LastComponentCode.
    int err = RemoveAt(at.dir.Get(), at.name);
    if (err == 0)
        return Report(ERROR_SUCCESS);
    if (err == ENOTEMPTY || err == EEXIST)
        return Report(ERROR_DIR_NOT_EMPTY);
    return Report(LastComponentCode(err));
}

DWORD SetLastWriteTime(std::wstring_view path, const FILETIME& time) {
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS)
        return Report(r);
    // Only a read-only regular file refuses a new time; directories and other objects still take
    // it.
    if (S_ISREG(status.mode) && IsReadOnlyMode(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    // The first entry is the access time, which UTIME_OMIT leaves unchanged; the second sets the
    // last-write time. With AT_SYMLINK_NOFOLLOW a link gets its own time changed.
    const timespec times[2] = {{0, UTIME_OMIT}, ToTimespec(time)};
    if (utimensat(at.dir.Get(), at.name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return Report(LastComponentCode(errno));
    return Report(ERROR_SUCCESS);
}

FileHold::FileHold(FileHold&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
    if (this != &other) {
        // The held descriptor is closed before the other's is taken, and the other is left at -1,
        // so each descriptor is closed once.
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileHold::~FileHold() {
    Close();
}

DWORD FileHold::Open(std::wstring_view path, DWORD shareMode) {
    // Closing first means a failed Open leaves the hold empty.
    Close();
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS)
        return Report(r);
    if (!S_ISREG(status.mode))
        return Report(ERROR_ACCESS_DENIED);
    // O_NONBLOCK keeps open from waiting on a FIFO put in place after the status check. O_NOFOLLOW
    // gives ELOOP for a link; ELOOP and ENXIO both become ERROR_ACCESS_DENIED.
    Fd fd(openat(at.dir.Get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return Report(errno == ELOOP || errno == ENXIO ? ERROR_ACCESS_DENIED
                                                       : LastComponentCode(errno));
    struct stat st {};
    // The open object is checked again because the entry may have been replaced between the status
    // read and openat.
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Report(ERROR_ACCESS_DENIED);
    const bool othersWrite = (shareMode & FILE_SHARE_WRITE) != 0;
    const bool othersRead = (shareMode & FILE_SHARE_READ) != 0;
    // Sharing read or write takes a shared flock, sharing nothing an exclusive one:
    // FILE_SHARE_READ coexists with other shared holders but not with an exclusive one. LOCK_NB
    // turns a busy lock into EWOULDBLOCK and so into ERROR_SHARING_VIOLATION instead of waiting.
    const int lock = othersRead || othersWrite ? LOCK_SH : LOCK_EX;
    if (flock(fd.Get(), lock | LOCK_NB) != 0)
        return Report(errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrnoToWindows(errno));
    // A hold that lets others write only had to see that nobody holds the file exclusively.
    if (othersWrite)
        flock(fd.Get(), LOCK_UN);
    // The descriptor passes to the hold; any lock still taken lasts until Close, because closing
    // the descriptor releases the flock.
    m_fd = fd.Release();
    return Report(ERROR_SUCCESS);
}

DWORD FileHold::Read(void* buffer, std::size_t capacity, std::size_t* got) {
    *got = 0;
    if (m_fd < 0)
        return Report(ERROR_INVALID_HANDLE);
    for (;;) {
        // A single read: *got may be less than capacity, and 0 means the end of the file. EINTR is
        // retried.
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
    // off_t is signed, so a larger offset would turn negative; it is refused before lseek.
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
    // The size comes from the open descriptor, so it stays that of the held file even if its name
    // was moved meanwhile.
    if (fstat(m_fd, &st) != 0)
        return SetLastErrorFromErrno();
    *size = static_cast<std::uint64_t>(st.st_size);
    return Report(ERROR_SUCCESS);
}

void FileHold::Close() {
    // Close may be called any number of times; after the first call it does nothing.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

DWORD GetFileSize(std::wstring_view path, std::uint64_t* size) {
    Location at;
    EntryStatus status;
    if (DWORD r = LocateStatus(path, &at, &status); r != ERROR_SUCCESS)
        return Report(r);
    *size = S_ISREG(status.mode) ? static_cast<std::uint64_t>(status.size) : 0;
    return Report(ERROR_SUCCESS);
}
namespace {

constexpr char kAttributePrefix[] = "user.sorvane.";

// The directory of a named list, never through a link. 0 or the Windows code.
DWORD OpenListDirectory(std::wstring_view directory, std::wstring_view name, Fd* out) {
    // The list name becomes part of an attribute name and of a file name, so an empty name, an
    // embedded NUL or a separator is rejected first.
    if (name.empty() || name.find(L'\0') != std::wstring_view::npos ||
        name.find(kPathSeparator) != std::wstring_view::npos)
        return ERROR_INVALID_NAME;
    Location at;
    if (DWORD r = Locate(directory, &at); r != ERROR_SUCCESS)
        return r;
    *out = Fd(openat(at.dir.Get(), at.name.c_str(),
                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (out->Valid())
        return ERROR_SUCCESS;
    if (errno == ENOENT)
        return ERROR_PATH_NOT_FOUND;
    return errno == ENOTDIR || errno == ELOOP ? ERROR_DIRECTORY : ErrnoToWindows(errno);
}

// Errors that say the attribute cannot hold this list here, as opposed to real failures.
bool IsNoRoomForAttribute(int err) {
    // These errno values make the callers fall back to the list file instead of failing.
    return err == ENOTSUP || err == EOPNOTSUPP || err == E2BIG || err == ENOSPC || err == EPERM ||
           err == ERANGE || err == EDQUOT;
}

DWORD ReadListFile(int dirFd, const std::string& file, std::string* bytes) {
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open; the fstat check below
    // then refuses it.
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
    // Reads in 64 KiB pieces until the end. *bytes is replaced only on success, so a failure
    // leaves the caller's string unchanged.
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
    // The list is written under a temporary name and put in place by one rename, so readers see
    // the old list or the new one, whole. An early return drops the Replacement, and with it the
    // partial file.
    Replacement list(dirFd);
    if (int err = list.CreateFile(0644); err != 0)
        return WriteFailure(err);
    if (int err = WriteAll(list.File(), bytes.data(), bytes.size()); err != 0)
        return WriteFailure(err);
    return list.Publish(file, false);
}

}  // namespace

std::wstring NamedStreamFile(std::wstring_view name) {
    // The file fallback for a list: the list L"recent" lives in the file ".sorvane-recent".
    return L".sorvane-" + std::wstring(name);
}

DWORD ReadNamedStream(std::wstring_view directory, std::wstring_view name, std::string* bytes) {
    Fd dir;
    if (DWORD r = OpenListDirectory(directory, name, &dir); r != ERROR_SUCCESS)
        return Report(r);
    const std::string attribute = kAttributePrefix + ToUtf8(name);
    for (;;) {
        // A null buffer asks only for the size. If the value grew before the second call, ERANGE
        // starts over; if it shrank, the resize keeps only what was read.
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
    // errno is still the failing fgetxattr's: no attribute (ENODATA) or one of the no-room errors
    // falls through to the file, and anything else is reported. With neither present, ReadListFile
    // gives ERROR_FILE_NOT_FOUND.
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
    // Flags 0 create the attribute or replace an existing one.
    if (fsetxattr(dir.Get(), attribute.c_str(), bytes.data(), bytes.size(), 0) == 0) {
        // The attribute is read first; an older file behind it is only clutter now.
        unlinkat(dir.Get(), file.c_str(), 0);
        return Report(ERROR_SUCCESS);
    }
    // Only a no-room error switches to the file; any other failure is reported with nothing
    // written.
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
