// A named shared section ("Global\SV-ShareMem-<name>") of a fixed size, guarded by the named
// mutex of the same name ("Global\SV-Mutex-<name>", the mutex a CLock of that name also uses).
// The process that creates the mutex clears the section.
//
// Every read or write of the bytes goes between Lock (which returns the address) and UnLock.
// Waits are bounded (10 × 1 s); a mutex whose holder died is taken over.
//
//   CSharedMemory row(objectId, 1968);
//   if (row.Create() == 0) { if (auto* p = row.Lock()) { ...; row.UnLock(); } }
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "named_mutex.h"

class CSharedMemory {
  public:
    CSharedMemory(const wchar_t* name, long size);
    virtual ~CSharedMemory();
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // Opens or creates mutex and section and maps the view: 0 or a Windows code. A new section
    // and its mutex are given to `owner` when the caller may do so (the service making a
    // user's objects).
    int Create(std::optional<unsigned> owner = {});
    // Opens the existing mutex and section: 0, ERROR_FILE_NOT_FOUND, or another Windows code.
    int Open();
    // Takes the mutex and returns the view's address; null when it cannot be taken.
    void* Lock();
    // The same with one wait of at most `bound` (a window's thread cannot wait for long); null
    // also when the bound passed, and `*failed` (when given) says whether the mutex failed.
    void* Lock(std::chrono::milliseconds bound, bool* failed = nullptr);
    // 0; -1 when there is no mutex; else a Windows code.
    int UnLock();
    // The view without locking; null before Create/Open.
    void* GetAddress() const { return m_section.Address(); }
    int Close();

  private:
    std::wstring m_name;
    long m_size;
    platform::NamedMutex m_mutex;
    platform::SharedSection m_section;
};
