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

// Whether `path` exists (a symbolic link counts as itself, never followed), and if so whether it
// is a directory.
[[nodiscard]] bool PathExists(std::wstring_view path, bool* isDirectory = nullptr);

// Creates `path` or truncates it to zero length, refusing while another holder has it locked
// for exclusive use (ERROR_SHARING_VIOLATION). 0 or a Windows code.
[[nodiscard]] DWORD TruncateFileExclusive(std::wstring_view path);

// Creates one directory level. 0, ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND, ...
[[nodiscard]] DWORD CreateOneDirectory(std::wstring_view path);

// Creates every missing directory of `path` from the root down. 0 or a Windows code.
[[nodiscard]] DWORD CreateDirectoryChain(std::wstring_view path);

// `path` with every symbolic link in it resolved (the real location of a configured root), or
// `path` unchanged when it cannot be resolved (it does not exist, say).
[[nodiscard]] std::wstring ResolveLinks(std::wstring_view path);

// The directory part of `path` (without the trailing separator); empty when it has none.
[[nodiscard]] std::wstring ParentPath(std::wstring_view path);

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

    // Opens (creating with mode 0644 when missing). 0 or a Windows code.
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
