// CW2000: the file-system calls of the system behind one retry policy (files being mirrored are
// often busy in other programs or lie on network shares), plus directory chains, tree removal,
// hard links, the shell's delete and small path helpers. Stateless; any thread.
// Results: 1 success, 0 failure with the cause in the thread's last error, unless said.
//
//   if (!CW2000::CopyFileW(from.c_str(), to.c_str(), FALSE)) Log(GetLastError());
//   CW2000::CreateDirectoryReEnt(L"/backup/2026/12");
//   std::wstring dir = L"/data";
//   CW2000::AddBackslash(dir);   // "/data/"
#pragma once

#include <string>

#include "win_types.h"

class CW2000 {
  public:
    virtual ~CW2000() = default;

    // Platform copy under the retry policy; a read-only target is made writable after an
    // ERROR_ACCESS_DENIED. The copy replaces the target only once it is complete.
    static int CopyFileW(const wchar_t* existing, const wchar_t* target, BOOL failIfExists);
    // Under the retry policy; a read-only file is made writable after ERROR_ACCESS_DENIED.
    static int DeleteFileW(const wchar_t* path);
    // An empty directory, under the retry policy; made writable after ERROR_ACCESS_DENIED.
    static int RemoveDirectoryW(const wchar_t* path);
    static int CreateDirectoryW(const wchar_t* path, SECURITY_ATTRIBUTES* attributes);
    // A directory with the permission bits of `templateDirectory`.
    static int CreateDirectoryExW(const wchar_t* templateDirectory, const wchar_t* path,
                                  SECURITY_ATTRIBUTES* attributes);
    // Removes a file or whole tree permanently, never following a link. 1 or 0.
    static long TrushFile(const wchar_t* path);
    // Hard link `newName` to the file `existing`, under the retry policy.
    static int CreateLink(const wchar_t* newName, const wchar_t* existing);
    // `path` and every missing directory above it.
    static int CreateDirectoryReEnt(const wchar_t* path);
    // The directory `path` with everything in it; a missing directory is success with last
    // error 0.
    static int DeleteDirectoryReEnt(const wchar_t* path);
    // RemoveDirectoryW(path) only when the attributes of `path` cannot be read: 0 when that
    // removal succeeded, else -1.
    static long RemoveFileEntry(const wchar_t* path);
    // 1 exists, 0 ERROR_FILE_NOT_FOUND, -1 any other error (ERROR_PATH_NOT_FOUND included).
    static int FileExists(const wchar_t* path);

    // Appends the path separator unless `text` already ends with one. An empty text gets one
    // too: it then names the root. Callers that join parts and have nothing before the
    // separator leave it out themselves.
    static void AddBackslash(std::wstring& text);
    // Removes one trailing separator, if there is one.
    static void DelBackslash(std::wstring& text);

  private:
    static int IsRetry(DWORD error);
    static int SetReadableFile(const wchar_t* path);
};
