// Files and folders as the system needs them. Paths are wide texts, handed to the OS as UTF-8.
// Failures return a Windows code (or false) and leave it as the thread's last error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win_types.h"

namespace platform {

// The path separator ("\" on Windows). Code uses this, never a literal.
inline constexpr wchar_t kPathSeparator = L'/';

// Whether `path` exists (a symbolic link counts as itself, never followed, nor one on the way, as
// the file operations reach paths: file_ops.h), and if so whether it is a directory.
[[nodiscard]] bool PathExists(std::wstring_view path, bool* isDirectory = nullptr);

// Creates `path` (mode 0600, like every file CreatePrivateFile makes) or truncates it to zero
// length, refusing while another holder has it locked for exclusive use
// (ERROR_SHARING_VIOLATION). 0 or a Windows code.
[[nodiscard]] DWORD TruncateFileExclusive(std::wstring_view path);

// Creates `path` as an empty file that only its owner may read and write (0600, whatever the
// umask), unless something exists there already: that stays as it is (a link is not followed).
// For files that name the user's files (file lists, logs) before a library that would create
// them readable by all opens them. 0 or a Windows code.
[[nodiscard]] DWORD CreatePrivateFile(std::wstring_view path);

// Creates one directory level, reached as the file operations reach paths (file_ops.h): 0,
// ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED for a link on the way, ...
[[nodiscard]] DWORD CreateOneDirectory(std::wstring_view path);

// Creates every missing directory of `path` from the root down, for configured roots and the
// system's own folders: a link to a directory serves as a level. 0 or a Windows code.
[[nodiscard]] DWORD CreateDirectoryChain(std::wstring_view path);

// `path` with every symbolic link in it resolved (the real location of a configured root): the
// longest part of it that exists, followed by the rest as written (a folder still to be made).
// `path` unchanged when nothing of it can be resolved.
[[nodiscard]] std::wstring ResolveLinks(std::wstring_view path);

// Whether the directory `inner` is the directory `outer` or lies below it, told by the device
// and inode of `inner` and of each directory up its real path, so that a bind mount or a link
// that shows one directory under two paths is seen through. False when either cannot be
// examined (it does not exist, say).
[[nodiscard]] bool IsSameOrBelow(std::wstring_view inner, std::wstring_view outer);

// Gives `from` the name `to` in one step, refusing when `to` exists (ERROR_ALREADY_EXISTS);
// a link is moved as itself, and both paths are reached as the file operations reach them
// (file_ops.h). 0 or a Windows code.
[[nodiscard]] DWORD MoveWithoutReplace(std::wstring_view from, std::wstring_view to);

// Makes everything written to the file system that holds `path` durable (syncfs): one call
// covers every copy and rename made there so far. 0 or a Windows code.
[[nodiscard]] DWORD SyncFileSystem(std::wstring_view path);

// The directory part of `path` (without the trailing separator); empty when it has none.
[[nodiscard]] std::wstring ParentPath(std::wstring_view path);

// Makes a new, empty directory that only its owner may enter (0700) in the system's temporary
// folder ($TMPDIR, else /tmp), named from `prefix` and random letters; `*path` gets its path
// (on failure the name it was to have). The caller removes it. 0 or a Windows code.
[[nodiscard]] DWORD MakeTemporaryDirectory(std::wstring_view prefix, std::wstring* path);

// A file opened for appending whole records; each Append is one write, so records written by
// several threads or processes never interleave. Move-only.
class AppendFile {
  public:
    AppendFile() = default;
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Opens (creating with mode 0600 when missing: logs name the user's files). 0 or a Windows
    // code.
    [[nodiscard]] DWORD Open(std::wstring_view path);
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    // Appends `length` bytes in one write. 0 or a Windows code (ERROR_DISK_FULL, ...).
    [[nodiscard]] DWORD Append(const void* data, std::size_t length);
    // As Append, but when the file is empty at that moment `header` (a byte-order mark, say) goes
    // in front of `data`, in the same write. The emptiness test and the write happen under an
    // exclusive advisory lock on the file, so writers in other processes that also use
    // AppendFirst agree on which of them finds the file empty: the header is written once, first.
    // 0 or a Windows code.
    [[nodiscard]] DWORD AppendFirst(const void* header, std::size_t headerLength, const void* data,
                                    std::size_t length);
    // Current size in bytes; 0 when it cannot be read.
    [[nodiscard]] std::size_t Size() const;
    void Close();

  private:
    int m_fd = -1;
};

}  // namespace platform
