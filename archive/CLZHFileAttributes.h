// CLZHFileAttributes: the record of one member of an LZH archive, as CLZHFileTracking delivers
// it. Root = the archive's path, relative path = the member's path inside it, so the long path
// names no real file. Attribute word, times and size are the record's own copy of what the
// archive says; nothing here ever asks the file system, and nothing in the archive is changed:
// Lock, UnLock and SetLastWrite do nothing. CopyTo brings the member's contents out.
// Ownership: the record owns its names and data; copies carry both. Threads: one thread at a time.
//
//   CLZHFileAttributes* member = ...;             // from CLZHFileTracking::GetNext
//   if (member->IsExists(0) && !member->IsDirectory())
//       if (!member->CopyTo(L"/mirror/docs/a.txt", 0)) Log(GetLastError());
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CFileAttributes.h"
#include "win_types.h"

class CLZHFileAttributes : public CFileAttributes {
  public:
    // The end record.
    CLZHFileAttributes() = default;
    // `archive` + `path` (a member's relative path, split at its last separator into directory
    // and name), with the member's data. `offset`: where its header begins in the archive; none
    // for a directory that only its members imply.
    CLZHFileAttributes(const std::wstring& archive, const std::wstring& path,
                       const WIN32_FILE_ATTRIBUTE_DATA& data, std::optional<std::uint64_t> offset);
    // Names and data: the data cannot be read again.
    CLZHFileAttributes(const CLZHFileAttributes& other);
    CLZHFileAttributes& operator=(const CLZHFileAttributes& other);
    ~CLZHFileAttributes() override;

    // "Lzh".
    const wchar_t* GetType() override;
    // A record for this member's path, a separator and `name`, in the same archive; names only.
    CFileAttributes GetChildEntry(const wchar_t* name) override;
    // 0, nothing changes.
    int SetLastWrite(FILETIME* time) override;
    // 1 when a time or the size is known (every member's are), else 0; never asks anything.
    int IsExists(unsigned char askFileSystem) override;
    // 0 with the member's time.
    DWORD GetLastWrite(FILETIME* time) override;
    DWORD GetCreation(FILETIME* time) override;
    // 0, nothing held.
    int Lock(DWORD shareMode) override;
    int UnLock() override;
    // 1 for the end record, else the directory bit.
    DWORD IsDirectory() override;
    // Extracts the member into `target` with its last-write time, through platform::WriteNewFile:
    // `target` is replaced only when the whole contents are out and match the archive's length
    // and CRC, else it stays as it was. 1, or 0 with the last error: ERROR_ACCESS_DENIED for a
    // directory, ERROR_FILE_NOT_FOUND when the archive no longer holds the member, ERROR_CRC for
    // damaged contents, the refusals of platform::WriteNewFile, ...
    int CopyTo(const wchar_t* target, BOOL failIfExists) override;

    // The member's size as the archive gives it (0 for a directory).
    [[nodiscard]] std::uint64_t GetFileSize() const {
        return (std::uint64_t{m_data.nFileSizeHigh} << 32) | m_data.nFileSizeLow;
    }

  private:
    std::wstring m_archive;
    std::optional<std::uint64_t> m_offset;
};
