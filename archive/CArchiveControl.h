// CArchiveControl: one LZH archive opened for reading (liblhasa decodes it), member after member
// in the archive's own order, and the contents of the member just read on request. It tells a
// sound archive from a damaged one, and names members the way the tree shows them.
// The archive is held with FILE_SHARE_READ (platform::FileHold): a regular file, never reached
// through a link, that the mirror does not replace while it is read.
// Member names are the stored bytes (UTF-8 where they are valid UTF-8, else CP932, as Windows
// archivers write them), cut at "/", "\" and 0xFF; see MemberPath for what is refused.
// Ownership: owns the open file and liblhasa's stream and reader. Threads: one thread at a time.
//
//   CArchiveControl archive;
//   if (archive.Open(L"/data/a.lzh") != 0) Fail(GetLastError());
//   SLZHMember member;
//   DWORD r;
//   while ((r = archive.Next(&member)) == ERROR_SUCCESS) Use(member);
//   // r: ERROR_NO_MORE_ITEMS at a sound end, else why the archive cannot be read
//   archive.Seek(offset);                     // a member's header, as Next reported it
//   archive.Next(&member);
//   archive.Read(buffer, sizeof buffer, &got); // its contents; checked at the end
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "win_types.h"

enum LZH_MEMBER_KIND {
    LZH_MEMBER_FILE,
    LZH_MEMBER_DIRECTORY,
    LZH_MEMBER_LINK,  // a symbolic link stored by a Unix archiver
};

struct SLZHMember {
    LZH_MEMBER_KIND Kind = LZH_MEMBER_FILE;
    // The name as stored (decoded), for messages.
    std::wstring StoredName;
    // The relative path it takes in the tree (separator platform::kPathSeparator); empty when
    // the name is refused.
    std::wstring Path;
    FILETIME LastWrite{};
    FILETIME Creation{};
    FILETIME LastAccess{};
    std::uint64_t Size = 0;
    // Where its header begins in the archive file.
    std::uint64_t Offset = 0;
};

class CArchiveControl {
  public:
    CArchiveControl();
    CArchiveControl(const CArchiveControl&) = delete;
    CArchiveControl& operator=(const CArchiveControl&) = delete;
    ~CArchiveControl();

    // Opens the archive at `path` and stands before its first member. 0 or the Windows code
    // (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED for a link or anything but a regular file, ...).
    [[nodiscard]] DWORD Open(const std::wstring& path);
    // The next member: 0 with `*member` filled; ERROR_NO_MORE_ITEMS after the last one of a
    // sound archive; ERROR_INVALID_DATA when the archive is damaged (truncated, a broken header,
    // no LZH data at all); a read failure's code. Every code is also the thread's last error.
    [[nodiscard]] DWORD Next(SLZHMember* member);
    // Stands before the header at `offset` (a member's Offset), for Next.
    [[nodiscard]] DWORD Seek(std::uint64_t offset);
    // Up to `capacity` bytes of the contents of the member Next returned last; `*got` is 0 at the
    // end, which comes only when the contents are complete and their length and CRC match the
    // header. 0 or ERROR_CRC (damaged contents), ERROR_NOT_SUPPORTED (a compression method
    // liblhasa does not know), ERROR_DIRECTORY (no file), a read failure's code.
    [[nodiscard]] DWORD Read(void* buffer, std::size_t capacity, std::size_t* got);
    void Close();

    // The relative path for a stored name: cut at "/" and "\", without empty and "." pieces,
    // joined with platform::kPathSeparator. false for a name that is absolute, has a ".." piece
    // or has nothing left: such a member would land outside the tree, or nowhere.
    [[nodiscard]] static bool MemberPath(std::wstring_view stored, std::wstring* path);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
