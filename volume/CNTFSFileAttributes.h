// CNTFSFileAttributes: the record of one file or directory under a folder root, as the folder
// trackers deliver it and as the engine names paths under a root. Its attribute data (attribute
// word, creation, access and last-write times, size) comes from the directory listing (word and
// last-write time only) or is read from the file system the first time a question needs more;
// a failed read leaves the data all zero. A record can hold its file open (Lock) so that
// cooperating programs keep off it while it is copied, and can set the file's last-write time.
// Nothing here follows a symbolic link: a link is a record of its own (attribute 0x400).
// Ownership: the record owns its names, data and held file; copies never share the held file.
// Threads: one thread at a time.
//
//   CNTFSFileAttributes record(L"/data", L"docs/a.txt");   // names, then one read of the data
//   if (record.IsExists(0) && record.Lock(platform::FILE_SHARE_READ) == 0) { Copy(); }
//   record.UnLock();
//   FILETIME t = ...; if (target.SetLastWrite(&t) <= 0) Fail();
#pragma once

#include <cstdint>

#include "CFileAttributes.h"
#include "file_ops.h"
#include "win_types.h"

class CNTFSFileAttributes : public CFileAttributes {
  public:
    // The end record: end marker set, no data, nothing held.
    CNTFSFileAttributes() = default;
    // root + relDir + name; the data is read at once.
    CNTFSFileAttributes(const wchar_t* root, const wchar_t* relDir, const wchar_t* name);
    // root + relPath, split at its last separator into directory and name; the data is read.
    CNTFSFileAttributes(const wchar_t* root, const wchar_t* relPath);
    // root + relDir + the listed name, with the listing's attribute word and times; no read.
    CNTFSFileAttributes(const wchar_t* root, const wchar_t* relDir,
                        const WIN32_FIND_DATAW* findData);
    // The names only: the copy reads its data again when asked.
    CNTFSFileAttributes(const CNTFSFileAttributes& other);
    // Names and data; the target lets go of a file it held.
    CNTFSFileAttributes& operator=(const CNTFSFileAttributes& other);
    // The same, the names moved (the record moved from is an end marker that still holds what
    // it held, as the original of a copy does).
    CNTFSFileAttributes& operator=(CNTFSFileAttributes&& other) noexcept;
    ~CNTFSFileAttributes() override;

    // Lets go of a held file, forgets the data and sets the names (CFileNameInfo::SetNameBuff).
    int SetNameBuff(const wchar_t* root, const wchar_t* relDir, const wchar_t* name);

    // "Folder".
    const wchar_t* GetType() override;
    // Sets only the last-write time of the file and reads it back: a positive value when it
    // holds, -2 when the file system kept another time, 0 when it cannot be read back, -1 when
    // it cannot be set (a read-only file, a vanished one). Lets go of a held file first; the
    // record's own last-write time stays as it was.
    int SetLastWrite(FILETIME* time) override;
    // askFileSystem != 0: CW2000::FileExists (1, 0 not found, -1 other error). Otherwise from
    // the data: 1 when a time or the size is known.
    int IsExists(unsigned char askFileSystem) override;
    // 0, with the time read from the file system first when the record does not know it.
    DWORD GetLastWrite(FILETIME* time) override;
    DWORD GetCreation(FILETIME* time) override;
    // Holds the file open with `shareMode` (platform::FileHold): 0, or -1 when it cannot be
    // opened. A directory, a symbolic link or a special file is never held: 0.
    int Lock(DWORD shareMode) override;
    int UnLock() override;
    // Reads the data again from the file system.
    void Refresh() override;
    DWORD GetAttribute() override;
    // 1 for the end record, without any file-system call.
    DWORD IsDirectory() override;
    int IsHiddenFile() override;
    int IsSystemFile() override;

    // With `refresh`, reads the size from the file system (nothing is opened) into the record.
    // The size the record holds.
    std::uint64_t GetFileSize(int refresh);

  private:
    // Reads the whole attribute data; all zero when that fails.
    void Fetch();
    // When neither the creation time nor the attribute word is known.
    void FetchWhenUnknown();

    platform::FileHold m_hold;
};
