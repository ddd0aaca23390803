// File and directory operations with Windows results: what CW2000, the folder records, the file
// lists and the history list need from the OS. Paths are wide texts (UTF-8 to the OS). No
// function ever follows a symbolic link: a link is an object of its own (copied as a link,
// deleted as a link, its own times), and a link anywhere on a path, also one swapped in for a
// directory meanwhile, is never passed through: each path is reached one directory after another
// from its start, and a link on the way is refused with ERROR_ACCESS_DENIED (so the links of a
// configured root are resolved once by its caller, ResolveLinks). Paths of any length are
// reached; only each name is bounded. Special files (FIFOs, sockets, devices) are never opened.
// Each function returns 0 or a Windows code and leaves that code as the thread's last error
// (unless said otherwise). Trailing separators are ignored (so a link in the last component is
// still not followed). Threads: any; FileHold and FileSecurity one thread at a time per object.
//
//   WIN32_FILE_ATTRIBUTE_DATA data;
//   if (platform::GetFileAttributeData(L"/data/a.txt", &data) == 0) Use(data.ftLastWriteTime);
//   platform::CopyFile(L"/data/a.txt", L"/backup/a.txt", false);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "win_types.h"

namespace platform {

// Attribute word, times and size of `path` (of a link itself), with the attribute rules of the
// directory listing (directory 0x10, read-only 0x1, hidden 0x2, system 0x4, link 0x400, else
// 0x80). ERROR_FILE_NOT_FOUND when the last component is missing, ERROR_PATH_NOT_FOUND when a
// directory above it is (or is no directory), ERROR_ACCESS_DENIED, ...
[[nodiscard]] DWORD GetFileAttributeData(std::wstring_view path, WIN32_FILE_ATTRIBUTE_DATA* out);

// Applies the read-only bit (0x1) of `attributes`: set removes the owner's write permission,
// clear gives it back. The other bits come from names and file types here and are ignored. A
// link has no permissions of its own: nothing to do.
[[nodiscard]] DWORD SetFileAttributes(std::wstring_view path, DWORD attributes);

// Copies a regular file's contents (kernel fast paths first: reflink, then copy_file_range of
// each extent that holds data, then read/write; the holes of a sparse file stay holes), its
// permission bits and POSIX ACL, its owner and group as far as the process may set them (any
// owner when privileged, i.e. root; a group the process belongs to), its extended attributes of
// the "user." namespace (also "security." and "trusted." ones when privileged) and its
// last-write time (to the nanosecond, as it was when the copy began, so a source changed
// meanwhile is copied again next time); or a symbolic link as a link with the same target text,
// owner and time; or a FIFO, and when privileged a device node, made anew with the same type,
// device number, owner, security and time (a special file is never opened). A file system that
// keeps no ACLs or extended attributes gets the permission bits alone. The copy is made as an
// unnamed file in the target's directory (a hidden ".sorvane-tmp-" name where the file system
// has no unnamed files, and for links and special files), gets all of the above, and is put in
// place of `to` in one rename only then, so the target's name never shows a half-made copy or
// one with the wrong owner or rights, and a failure (a full disk, a vanished source, an owner
// that cannot be set, the process killed) leaves the old target intact and no stray file;
// another name hard-linked to the old target keeps the old contents. `failIfExists`:
// ERROR_FILE_EXISTS when `to` exists, also when it appears during the copy.
// Refused with ERROR_NOT_SUPPORTED: what cannot be made anew (a socket; a device node when not
// privileged; see IsCopyable). Refused with ERROR_ACCESS_DENIED: a directory as source; a
// directory or a read-only regular file (owner without write permission) as target, as on
// Windows; a file in use: a source held exclusively (FileHold with share mode 0 or
// FILE_SHARE_DELETE alone), a target held against writers (FileHold without FILE_SHARE_WRITE).
// Windows reports a file in use that cannot be replaced (a running program) as access denied
// too, which the retry policy of CW2000 treats as passing. A missing source: ERROR_FILE_NOT_FOUND
// (or ERROR_PATH_NOT_FOUND). No room: ERROR_DISK_FULL, also when the target's file system or the
// process's file-size limit cannot take a file this large (EFBIG): to the caller both mean the
// target cannot take the file.
[[nodiscard]] DWORD CopyFile(std::wstring_view from, std::wstring_view to, bool failIfExists);
// False when CopyFile would refuse `path` with ERROR_NOT_SUPPORTED: a socket (a listening
// process makes one, there are no contents to copy), or a device node while the process is not
// privileged. True for anything else, also when `path` cannot be examined (CopyFile answers
// then). Nothing is opened; the last error stays.
[[nodiscard]] bool IsCopyable(std::wstring_view path);
// Whether `name` is one a copy gives its file before renaming it into place. A process killed
// in that last step leaves such a file behind: a whole copy, never the user's, which no run
// mirrors or removes.
[[nodiscard]] bool IsCopyTemporaryName(std::wstring_view name);

// Writes a new regular file `to` from the bytes `read` hands out, with the last-write time
// `lastWrite` and the default permissions (0666 less the umask), in place of `to` in one rename
// only when complete, exactly as CopyFile puts a copy in place: the same refusals of the target,
// the same `failIfExists`, and a failure leaves the old target intact and no stray file. `read`
// fills up to `capacity` bytes of `buffer` and returns 0 with `*got` (0 at the end), or a Windows
// code that ends the write with that result.
[[nodiscard]] DWORD WriteNewFile(
    std::wstring_view to, bool failIfExists,
    const std::function<DWORD(void* buffer, std::size_t capacity, std::size_t* got)>& read,
    const FILETIME& lastWrite);

// Removes a file, link or special file; a directory gives ERROR_ACCESS_DENIED, a read-only file
// (owner without write permission) ERROR_ACCESS_DENIED as on Windows. Holds are not asked.
[[nodiscard]] DWORD DeleteFile(std::wstring_view path);
// Removes an empty directory: ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a non-directory,
// ERROR_ACCESS_DENIED for a read-only directory, ...
[[nodiscard]] DWORD RemoveDirectory(std::wstring_view path);
// One directory (mode 0777 less the umask): ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND, ...
[[nodiscard]] DWORD CreateDirectory(std::wstring_view path);
// One directory with the permission bits, the owner and group (as far as the process may set
// them, as CopyFile does) and the extended attributes of `templateDirectory` (a directory, never
// reached through a link: ERROR_DIRECTORY otherwise). The owner keeps read, write and search: a
// read-only folder on Windows still takes new entries, and the mirror fills it right after. A
// failure leaves no directory behind.
[[nodiscard]] DWORD CreateDirectoryFrom(std::wstring_view templateDirectory,
                                        std::wstring_view path);
// A hard link `newName` to the file `existing` (a link itself when it is one; a directory gives
// ERROR_ACCESS_DENIED): ERROR_ALREADY_EXISTS, ERROR_FILE_NOT_FOUND, ERROR_NOT_SAME_DEVICE,
// ERROR_TOO_MANY_LINKS, ...
[[nodiscard]] DWORD CreateHardLink(std::wstring_view newName, std::wstring_view existing);
// Removes a file, link or whole directory tree permanently (the shell's delete without undo),
// never following a link: a link inside the tree is removed, what it points to stays. Read-only
// files go too, and directories are given their owner's rights as far as emptying them needs.
// Stops at the first failure. A missing path is ERROR_FILE_NOT_FOUND; the root or a path ending
// in "." or ".." is refused with ERROR_ACCESS_DENIED.
[[nodiscard]] DWORD DeleteTree(std::wstring_view path);

// Sets only the last-write time of `path` (a link itself), exactly (100-ns ticks); the access
// time is kept. A regular file whose owner has no write permission is refused with
// ERROR_ACCESS_DENIED, as Windows refuses to open a read-only file for writing.
[[nodiscard]] DWORD SetLastWriteTime(std::wstring_view path, const FILETIME& time);

// Share modes for FileHold, as Windows gives them.
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD FILE_SHARE_WRITE = 2;
inline constexpr DWORD FILE_SHARE_DELETE = 4;

// A file held open so that cooperating programs keep off it while it is compared, copied or
// read, with an advisory lock (flock) that stands for the share mode:
//   FILE_SHARE_WRITE in it          no lock: others may read and write;
//   FILE_SHARE_READ, but no WRITE   shared: others may read, CopyFile will not replace it;
//   neither READ nor WRITE          exclusive ("held exclusively"): others may not even read.
// Open fails with ERROR_SHARING_VIOLATION while someone holds the file exclusively, and an
// exclusive hold also while a shared one exists.
// Directories, links and special files are never opened: Open refuses them with
// ERROR_ACCESS_DENIED. Move-only.
class FileHold {
  public:
    FileHold() = default;
    FileHold(FileHold&& other) noexcept;
    FileHold& operator=(FileHold&& other) noexcept;
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    ~FileHold();

    [[nodiscard]] DWORD Open(std::wstring_view path, DWORD shareMode);
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    // Reads up to `capacity` bytes at the current position; `*got` is 0 only at the end.
    [[nodiscard]] DWORD Read(void* buffer, std::size_t capacity, std::size_t* got);
    // Moves the position to `offset` from the start (past the end is allowed: reads give 0).
    [[nodiscard]] DWORD Seek(std::uint64_t offset);
    // The file's size now.
    [[nodiscard]] DWORD Size(std::uint64_t* size) const;
    void Close();

  private:
    int m_fd = -1;
};

// The size of the file at `path` (0 for anything that is not a regular file); nothing read.
[[nodiscard]] DWORD GetFileSize(std::wstring_view path, std::uint64_t* size);

// Security parts, as Windows names them.
inline constexpr DWORD OWNER_SECURITY_INFORMATION = 0x1;
inline constexpr DWORD GROUP_SECURITY_INFORMATION = 0x2;
inline constexpr DWORD DACL_SECURITY_INFORMATION = 0x4;
inline constexpr DWORD SACL_SECURITY_INFORMATION = 0x8;

// The security of one file-system object: owner and group, and as its DACL the permission bits
// with the POSIX access ACL (and, for a directory, its default ACL). No SACL exists here: asking
// for it reads and applies nothing. On a file system without ACLs the permission bits alone
// stand for the DACL, when reading and when applying. The object itself is never opened for
// reading or writing (special files included).
class FileSecurity {
  public:
    FileSecurity();
    FileSecurity(FileSecurity&&) noexcept;
    FileSecurity& operator=(FileSecurity&&) noexcept;
    ~FileSecurity();

    // Reads the `parts` of `path` (a link itself is never asked: ERROR_ACCESS_DENIED for a link).
    [[nodiscard]] DWORD Read(std::wstring_view path, DWORD parts);
    // Applies the parts read (limited to `parts`) to `path`. Owner and group need privileges;
    // refused changes give ERROR_ACCESS_DENIED (ERROR_PRIVILEGE_NOT_HELD would say the same).
    [[nodiscard]] DWORD Apply(std::wstring_view path, DWORD parts) const;
    void Clear();
    [[nodiscard]] DWORD Parts() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A small named list stored with a directory (the history list): the extended attribute
// "user.sorvane.<name>" of the directory where the file system takes it and the bytes fit (the
// kernel takes at most 64 KiB, many file systems only what one block holds), else a hidden file
// in the directory, ".sorvane-" followed by the name (see NamedStreamFile), replaced in one
// rename. Whichever holds the list, the other is removed after the write, so a reader (attribute
// first, then the file) sees the old or the new content, never a mix. The directory is never
// reached through a link (ERROR_DIRECTORY); a missing one is ERROR_PATH_NOT_FOUND; a name with a
// separator ERROR_INVALID_NAME. ERROR_FILE_NOT_FOUND when there is no such list.
[[nodiscard]] DWORD ReadNamedStream(std::wstring_view directory, std::wstring_view name,
                                    std::string* bytes);
[[nodiscard]] DWORD WriteNamedStream(std::wstring_view directory, std::wstring_view name,
                                     std::string_view bytes);
// The hidden file's name (no directory) that holds the named list when an attribute cannot.
[[nodiscard]] std::wstring NamedStreamFile(std::wstring_view name);

}  // namespace platform
