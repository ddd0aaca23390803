// A named mutex shared by every process of the machine ("Global\SV-Mutex-<name>"), held by this
// object between Lock and UnLock. Waits are bounded (3 × 1 s) so that a crashed peer cannot block
// a caller for ever; a mutex whose holder died is taken over.
//
// Copies share the one mutex handle; it is closed when the last copy goes. One object is used by
// one thread at a time.
//
//   CLock lock(sid, L"-IniAccess");
//   if (lock.Create() == 0 || ...) { if (lock.Lock() == 0) { ...; lock.UnLock(); } }
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "named_mutex.h"

class CLock {
  public:
    explicit CLock(const wchar_t* name);
    CLock(const wchar_t* part1, const wchar_t* part2);
    virtual ~CLock();
    CLock(const CLock&) = default;
    CLock& operator=(const CLock&) = default;

    // Opens the mutex, creating it when missing: 0 when an existing one was opened,
    // ERROR_FILE_NOT_FOUND (2) when it was created, else a Windows code. A new mutex is given to
    // `owner` when the caller may do so (root making a user's object).
    int Create(std::optional<unsigned> owner = {});
    // Opens an existing mutex only: 0 or a Windows code.
    int Open();
    // 0 when taken (also when its last holder died), -1 after three timeouts or a failed wait.
    int Lock();
    // 0; -1 when there is no handle or this object does not hold it; else a Windows code.
    int UnLock();
    int Close();

    const std::wstring& GetName() const { return m_name; }

  private:
    std::shared_ptr<platform::NamedMutex> m_mutex;
    std::wstring m_name;
    bool m_held = false;
};

// The full name of a named object: "Global\SV-Mutex-%s" or "Global\SV-ShareMem-%s".
std::wstring MutexObjectName(const std::wstring& name);
std::wstring SectionObjectName(const std::wstring& name);
