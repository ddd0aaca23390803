// A file opened for reading only, created empty when it does not exist (as the list-file test
// opens the file it looks at). Only regular files are read: a directory, FIFO, socket or device
// is refused with ERROR_ACCESS_DENIED without being read (reading a FIFO would block), and so is
// a symbolic link, which is never followed (creating through a dangling link would make a file
// elsewhere). Move-only; closed on destruction. Threads: one thread at a time.
//
//   platform::FileReader file;
//   std::size_t got = 0;
//   if (file.Open(L"/data/list.lst", true) == 0 && file.Read(buffer, 4096, &got) == 0) Use(got);
#pragma once

#include <cstddef>
#include <string_view>

#include "win_types.h"

namespace platform {

class FileReader {
  public:
    FileReader() = default;
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // With `createIfMissing` a missing file is made empty, mode 0600 (a file list names the
    // user's files). 0 or a Windows code: ERROR_FILE_NOT_FOUND (missing, `createIfMissing` false),
    // ERROR_PATH_NOT_FOUND (a directory above it is missing), ERROR_ACCESS_DENIED, ...
    [[nodiscard]] DWORD Open(std::wstring_view path, bool createIfMissing);
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    // Reads `size` bytes into `buffer`, fewer only at the end of the file; `*read` says how
    // many. 0 or a Windows code.
    [[nodiscard]] DWORD Read(void* buffer, std::size_t size, std::size_t* read);
    void Close();

  private:
    int m_fd = -1;
};

}  // namespace platform
