// CDirectoryList: the entries of one directory, one by one, in the order the file system gives
// them ("." and ".." left out; see platform::DirectoryReader for the attributes and times). The
// directory itself is never reached through a symbolic link.
// Callers tell an empty directory from an unreadable one by the thread's last error once
// GetNext returns null: 0 at the normal end, else the cause.
// Ownership: the list owns its search and its current entry; the entry stays valid until the
// next call. Reusable: Open again at any time. Threads: one thread at a time.
//
//   CDirectoryList list;
//   list.Open(record.GetLongPath());
//   while (WIN32_FIND_DATAW* e = list.GetNext()) Use(*e);
//   if (GetLastError() != 0) Fail();
#pragma once

#include "CFileNameInfo.h"
#include "directory.h"
#include "win_types.h"

class CDirectoryList {
  public:
    CDirectoryList() = default;
    CDirectoryList(const CDirectoryList&) = delete;
    CDirectoryList& operator=(const CDirectoryList&) = delete;
    virtual ~CDirectoryList();

    // Prepares a search of `directory` without starting it; 0, or ERROR_FILENAME_EXCED_RANGE
    // for a path too long to hold (GetNext then fails with it).
    int Open(const wchar_t* directory);
    // The next entry; the first call starts the search. Null at the end (last error 0) or on
    // failure (last error the cause: ERROR_PATH_NOT_FOUND for a missing directory,
    // ERROR_DIRECTORY for a link or a file, ERROR_ACCESS_DENIED, ...); the search is then
    // closed and further calls give null with the same last error. For an entry the last error
    // is 0.
    WIN32_FIND_DATAW* GetNext();
    // Ends the search; 0.
    int Close();

  private:
    enum class State { NONE, READY, SEARCHING, DONE };

    WIN32_FIND_DATAW* Finish(DWORD code);

    platform::DirectoryReader m_search;
    WIN32_FIND_DATAW m_findData{};
    // The directory with "*" as name: its directory path is what is read.
    CFileNameInfo m_pattern;
    State m_state = State::NONE;
    DWORD m_result = ERROR_INVALID_HANDLE;  // what GetNext reports when there is no search
};
