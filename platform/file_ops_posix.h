// What the file operations share inside the layer: owned descriptors, the OS form of paths, the
// walk that reaches them without following a link (file_location_posix.cpp) and the Windows
// codes of their failures, the replacement that puts a new object in place in one rename, and
// carrying an object's owner, security and extended attributes over to its copy. Internal to
// platform/.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "file_status_posix.h"
#include "win_types.h"

namespace platform {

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
[[nodiscard]] DWORD OsPath(std::wstring_view path, std::string* out);
[[nodiscard]] bool IsClimb(const std::string& name);

// Where a path's last component lives: the directory that holds it, opened as a place (O_PATH)
// from the start of the path one piece after another without following a link (openat2 with
// RESOLVE_NO_SYMLINKS where the kernel has it, else openat with O_NOFOLLOW name by name), and
// the component's name. Every operation then runs on `dir` and `name` with the *at() calls,
// which never follow a link in the last component either. So nothing is ever reached through a
// link, also one swapped in for a directory meanwhile, and no call gets more than PATH_MAX bytes
// of the path: a path of any length is reached.
struct Location {
    Fd dir;
    std::string name;       // "." for the root
    std::string directory;  // the OS path of `dir`, where /proc cannot name it
    std::string path;       // the whole OS path
};
// ERROR_ACCESS_DENIED for a link on the way (nothing is reached through it), ERROR_PATH_NOT_FOUND
// for a directory on the way that is missing or no directory, ERROR_INVALID_NAME, ...
[[nodiscard]] DWORD Locate(std::wstring_view path, Location* out);
// The Windows code of a failed call on the last component of a located path: a missing one is
// ERROR_FILE_NOT_FOUND, as Windows tells it from a missing directory above it.
[[nodiscard]] DWORD LastComponentCode(int err);
// Status of the located object itself. 0 or the Windows code.
[[nodiscard]] DWORD StatusAt(const Location& at, EntryStatus* out);
// Locate, then StatusAt.
[[nodiscard]] DWORD LocateStatus(std::wstring_view path, Location* at, EntryStatus* status);
// Writing failures: a file too large for the target (or for the process's file-size limit)
// means, as a full disk does, that the target cannot take it.
[[nodiscard]] DWORD WriteFailure(int err);

[[nodiscard]] bool HasProcFd();
// A path that reaches exactly the object behind `fd`, even one opened with O_PATH.
[[nodiscard]] std::string ObjectPath(int fd, const std::string& fallback);
// chmod of an object known not to be a link, which never follows a link that took its place.
// 0 or errno.
[[nodiscard]] int ChangeMode(int dirFd, const char* name, mode_t mode);
// Writes all `size` bytes of `data` to `fd`. 0 or errno.
[[nodiscard]] int WriteAll(int fd, const char* data, std::size_t size);

// A new file, link or special file made beside its final name and put in place in one rename,
// so that nobody ever sees it half made, nor with the wrong owner or permissions. Dropped
// without a trace unless published; an unnamed file even vanishes with a process that is killed.
class Replacement {
  public:
    // `dirPath` reaches the directory `dirFd` where /proc is missing (Reach needs it then).
    explicit Replacement(int dirFd, std::string dirPath = {})
        : m_dirFd(dirFd), m_dirPath(std::move(dirPath)) {}
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();

    // A file open for writing. 0 or errno.
    [[nodiscard]] int CreateFile(mode_t mode);
    [[nodiscard]] int File() const { return m_file.Get(); }
    // A symbolic link with the target text `target`. 0 or errno.
    [[nodiscard]] int CreateLink(const std::string& target);
    // A FIFO or device node (`mode` holds the type) with the device number `device`. 0 or errno.
    [[nodiscard]] int CreateNode(mode_t mode, dev_t device);

    // A descriptor of the new object (O_PATH for a link or special file) and a path that
    // reaches exactly it. 0 or errno.
    [[nodiscard]] int Reach(int* fd, std::string* at);
    // Owner and group of a new link. 0 or errno.
    [[nodiscard]] int SetLinkOwner(uid_t owner, gid_t group);
    // Sets the last-write time; the access time stays. 0 or errno.
    [[nodiscard]] int SetLastWrite(const timespec& time);

    // Puts the new object in place as `name`; with `noReplace` an existing `name` stays and
    // the result is ERROR_FILE_EXISTS. 0 or the Windows code.
    [[nodiscard]] DWORD Publish(const std::string& name, bool noReplace);

  private:
    static DWORD RenameFailure(int err);

    int m_dirFd;
    std::string m_dirPath;
    Fd m_file;
    Fd m_object;             // O_PATH, of a link or special file once reached
    std::string m_tempName;  // the temporary name while there is one
};

// A privileged process (root) gives copies any owner, makes device nodes and writes the
// "security." and "trusted." extended attributes.
[[nodiscard]] bool IsPrivileged();
// Whether the process may give a copy the group `group`: when privileged or a member of it, as
// chown allows.
[[nodiscard]] bool MayKeepGroup(gid_t group);

// Carries over to the new object `to` what a copy keeps of `from` besides contents and time: of
// the security `parts` (OWNER_, GROUP_ and DACL_SECURITY_INFORMATION), owner and group as far
// as IsPrivileged and MayKeepGroup allow, and the permission bits with the access ACL (and a
// directory's default ACL); always the extended attributes of the "user." namespace (also the
// "security." and "trusted." ones when privileged). Each object is reached through a
// descriptor (O_PATH will do) and a path that reaches exactly it (ObjectPath); neither is ever
// opened for reading or writing. A file system that keeps no ACLs or no extended attributes
// takes the permission bits alone. 0 or the Windows code.
[[nodiscard]] DWORD CopyMetadata(int fromFd, const std::string& fromAt, int toFd,
                                 const std::string& toAt, DWORD parts);

}  // namespace platform
