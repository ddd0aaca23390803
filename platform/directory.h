// Reading the entries of one directory in the Windows find-data form, without ever following a
// symbolic link or opening an entry.
//
//   platform::DirectoryReader reader;
//   if (reader.Open(L"/data/sub") == ERROR_SUCCESS) {
//       WIN32_FIND_DATAW entry;
//       DWORD r;
//       while ((r = reader.Next(&entry)) == ERROR_SUCCESS) Use(entry);
//       // r: ERROR_NO_MORE_FILES at the end, else why reading stopped
//   }
//
// Ownership: the reader owns its open directory and closes it on Close, on a failed read and on
// destruction. Move-only. Threads: one thread at a time per reader.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "win_types.h"

namespace platform {

class DirectoryReader {
  public:
    DirectoryReader();
    DirectoryReader(DirectoryReader&& other) noexcept;
    DirectoryReader& operator=(DirectoryReader&& other) noexcept;
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    ~DirectoryReader();

    // Opens `path` for reading (trailing separators are ignored). A path whose last component is
    // a symbolic link is refused even when the link points to a directory, as is anything else
    // that is not a directory: ERROR_DIRECTORY. A missing directory or parent gives
    // ERROR_PATH_NOT_FOUND, no permission or a link above it (never passed through)
    // ERROR_ACCESS_DENIED. A path of any length is reached. 0 or the code, also left as the
    // thread's last error.
    [[nodiscard]] DWORD Open(std::wstring_view path);

    // The next entry, "." and ".." left out, in the order the file system gives them:
    //   attributes  directory 0x10 from the file type (a link to a directory is no directory);
    //               read-only 0x1 when the owner has no write permission; hidden 0x2 for a name
    //               beginning with "."; system 0x4 for sockets, FIFOs and device nodes; a
    //               symbolic link 0x400; a regular file with none of these 0x80;
    //   times       last write from the modification time, creation from the birth time where
    //               the file system keeps one, else the status-change time;
    //   size        regular files only, 0 for everything else.
    // An entry that vanishes while being read is passed over, as is one whose name is too long
    // for cFileName (SkippedNames counts these). A name that is not valid UTF-8 is kept with its
    // bytes escaped (see FromUtf8), so the wide name reaches the same entry again.
    // ERROR_SUCCESS with `*out` filled, ERROR_NO_MORE_FILES at the end, else the cause
    // (ERROR_ACCESS_DENIED when an entry's status cannot be read); the directory is closed after
    // the end or a failure. The result is also the thread's last error.
    [[nodiscard]] DWORD Next(WIN32_FIND_DATAW* out);

    // Names passed over since Open because they do not fit cFileName.
    [[nodiscard]] std::size_t SkippedNames() const;
    [[nodiscard]] bool IsOpen() const;
    void Close();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;  // null while closed
    std::size_t m_skipped = 0;
};

}  // namespace platform
