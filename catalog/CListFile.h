// CListFile: the list file of the older block format (4096-byte blocks, block 0 the header:
// "SV", two zero bytes, the format version as a 32-bit little-endian number). The engine keeps
// no lists in it any more; it only recognises such a file at an entry's `dic` path, so that the
// database list replaces it.
// Ownership: none. Threads: any.
//
//   int rebuild = CListFile::IsFileList(dic.c_str()) ? 1 : recreate;   // may throw (int)
#pragma once

class CListFile {
  public:
    CListFile() = delete;

    // True when `path` holds a list file of version 1 (its first block read whole). A missing
    // file is created empty (false). Throws the Windows error code as an `int` when the file
    // cannot be opened (event 0xC000012D) or read (event 0xC000012F).
    static bool IsFileList(const wchar_t* path);
};
