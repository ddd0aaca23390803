// Named mutexes and sections shared by every process of the machine, each a small file of the
// runtime folder. A mutex is robust, recursive and process-shared: a holder that dies leaves it
// abandoned; the next waiter gets it and is told so. An object lives while any process has a
// handle on it; when the last handle closes (or its process dies) the object is gone, and the
// next Create makes a new, zeroed one.
//
//   platform::NamedMutex m;
//   if (m.Create(L"Global\\SV-Mutex-x") == 0 || == ERROR_ALREADY_EXISTS) {
//       if (m.Wait(1000ms) != WaitResult::TIMEOUT) { ...; m.Release(); } }
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "win_types.h"

namespace platform {

enum class WaitResult { ACQUIRED, ABANDONED, TIMEOUT, FAILED };

// Joining an existing object that another user made (anyone but root and the user it is made
// for: `owner` when root creates it for them, else this process's user) is refused with
// ERROR_ACCESS_DENIED and an event: every user may write into the runtime folder.
//
// The runtime-folder file that stands for a named object ("Global\" prefixes dropped; characters
// other than letters, digits, '-', '.' and '_' escaped so that a name never leaves the folder).
[[nodiscard]] std::string NamedObjectFile(std::wstring_view name, const char* kind);

// One handle on a named mutex; move-only. Closing does not release a held mutex; the mutex then
// counts as abandoned once the process ends.
class NamedMutex {
  public:
    NamedMutex() = default;
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    // Opens the mutex, creating it when missing: 0 when it was created, ERROR_ALREADY_EXISTS
    // when an existing one was opened, else a Windows code. A created mutex's file is mode 0600
    // and, with `owner`, given to that user (only root can).
    [[nodiscard]] DWORD Create(std::wstring_view name, std::optional<unsigned> owner = {});
    // Opens an existing mutex: 0 or ERROR_FILE_NOT_FOUND / another Windows code.
    [[nodiscard]] DWORD Open(std::wstring_view name);
    [[nodiscard]] bool IsOpen() const { return m_shared != nullptr; }

    [[nodiscard]] WaitResult Wait(std::chrono::milliseconds timeout);
    // 0, or ERROR_NOT_OWNER when the calling thread does not hold it.
    [[nodiscard]] DWORD Release();
    void Close();

  private:
    struct Shared;
    DWORD Adopt(const std::string& file, int fd);

    Shared* m_shared = nullptr;
    int m_fd = -1;  // keeps the object alive; the last handle closed removes it
    std::string m_file;
};

// A named shared section: a file of the runtime folder mapped into memory, zero-filled when new.
class SharedSection {
  public:
    SharedSection() = default;
    SharedSection(SharedSection&& other) noexcept;
    SharedSection& operator=(SharedSection&& other) noexcept;
    SharedSection(const SharedSection&) = delete;
    SharedSection& operator=(const SharedSection&) = delete;
    ~SharedSection();

    // Opens the section, creating it with `size` zero bytes when missing: 0 when created,
    // ERROR_ALREADY_EXISTS when opened, else a Windows code. Mode 0600; `owner` as for mutexes.
    [[nodiscard]] DWORD Create(std::wstring_view name, std::size_t size,
                               std::optional<unsigned> owner = {});
    // Maps an existing section of at least `size` bytes: 0 or ERROR_FILE_NOT_FOUND / a code.
    [[nodiscard]] DWORD Open(std::wstring_view name, std::size_t size);
    [[nodiscard]] void* Address() const { return m_address; }
    [[nodiscard]] std::size_t Size() const { return m_size; }
    void Close();

  private:
    DWORD Adopt(const std::string& file, int fd, std::size_t size);

    void* m_address = nullptr;
    std::size_t m_size = 0;
    int m_fd = -1;
    std::string m_file;
};

}  // namespace platform
