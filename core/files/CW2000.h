// CW2000: the file-system calls of the system behind one retry policy (files being mirrored are
// often busy in other programs or lie on network shares), plus directory chains, tree removal,
// hard links, the shell's delete and small path helpers. Stateless; any thread. No ownership.
// Results: 1 success, 0 failure with the cause in the thread's last error, unless said.
// Retry policy: at most 10 attempts; ERROR_ACCESS_DENIED is tried again at once (after the
// operation's repair, if it has one), ERROR_NETNAME_DELETED after a second, any other error ends
// it. Each failed attempt leaves an "INFO" trace; the thread yields between attempts.
//
//   if (!CW2000::CopyFileW(from.c_str(), to.c_str(), FALSE)) Log(GetLastError());
//   CW2000::CreateDirectoryReEnt(L"/backup/2026/12");
//   std::wstring dir = L"/data";
//   CW2000::AddBackslash(dir);   // "/data/"
#pragma once

#include <functional>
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
    // Removes a file or whole tree permanently (read-only parts too), never following a link,
    // under the retry policy. 1 or 0.
    static long TrushFile(const wchar_t* path);
    // Hard link `newName` to the file `existing`, under the retry policy.
    static int CreateLink(const wchar_t* newName, const wchar_t* existing);
    // `path` and every missing directory above it. 0 when a level cannot be examined or
    // created, or when the path ends in something that is no directory; a link among the levels
    // is never passed (ERROR_ACCESS_DENIED), so the caller resolves a configured root's links.
    static int CreateDirectoryReEnt(const wchar_t* path);
    // The directory `path` with everything in it, read-only files and folders included; a link
    // inside is removed as a file, never entered. A missing directory is success with last
    // error 0; the first failure ends the removal.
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
    // 1 when `error` is worth another attempt (after the wait it asks for), else 0.
    static int IsRetry(DWORD error);
    // Clears read-only: 0 or the Windows code of reading or setting the attributes.
    static int SetReadableFile(const wchar_t* path);
    // Runs `attempt` (0 or a Windows code) under the retry policy, `repair` before each further
    // attempt after ERROR_ACCESS_DENIED. `what` names the object in traces.
    static int Retry(const wchar_t* what, const std::function<DWORD()>& attempt,
                     const std::function<void()>& repair = {});
};
