// A file read and written in place at given offsets (the older list file's 4096-byte blocks):
// opened for reading and writing, created empty (mode 0600: a list names the user's files) when
// missing. Only a regular file is opened; a symbolic link is never followed. Move-only; closed on
// destruction. Threads: one thread at a time.
//
//   platform::BlockFile file;
//   if (file.Open(L"/data/list.lst") == 0 && file.ReadAt(4096, block, 4096, &got) == 0) Use(got);
//   file.WriteAt(4096, block, 4096);  file.Flush();  file.Close();
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "win_types.h"

namespace platform {

class BlockFile {
  public:
    BlockFile() = default;
    BlockFile(BlockFile&& other) noexcept;
    BlockFile& operator=(BlockFile&& other) noexcept;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile();

    // 0 or a Windows code: ERROR_PATH_NOT_FOUND (a directory above it is missing),
    // ERROR_ACCESS_DENIED (not a regular file, a link, no permission), ...
    [[nodiscard]] DWORD Open(std::wstring_view path);
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    // Reads `size` bytes at `offset`, fewer only at the end of the file (`*read` says how many).
    [[nodiscard]] DWORD ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                               std::size_t* read);
    // Writes all `size` bytes at `offset` (the file grows as needed). 0 or a Windows code
    // (ERROR_DISK_FULL, ...); after a failure part of it may be written.
    [[nodiscard]] DWORD WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Cuts (or extends) the file to `size` bytes.
    [[nodiscard]] DWORD Truncate(std::uint64_t size);
    // Makes what was written durable.
    [[nodiscard]] DWORD Flush();
    [[nodiscard]] DWORD Size(std::uint64_t* size) const;
    // 0, or the code of a failed close (the data may not have reached the disk).
    DWORD Close();

  private:
    int m_fd = -1;
};

}  // namespace platform
