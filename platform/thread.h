// Threads with the knobs the system needs: stack size, a name for debuggers and process lists,
// and a priority. Move-only; a thread that is neither joined nor detached is joined on destruction.
//
//   platform::Thread t;
//   if (t.Start([&] { Work(); }, 1 << 20) == 0) { t.SetName(L"worker"); ...; t.Join(); }
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "win_types.h"

namespace platform {

class Thread {
  public:
    Thread() = default;
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Starts `body` on a new thread with a stack of `stackBytes`. 0 or a Windows code.
    [[nodiscard]] DWORD Start(std::function<void()> body, std::size_t stackBytes);
    [[nodiscard]] bool Exists() const { return m_state != nullptr; }
    // True once `body` has returned.
    [[nodiscard]] bool HasEnded() const;
    // The kernel's identifier of the thread; 0 before it started running.
    [[nodiscard]] long Id() const;
    void Join();
    // Lets a thread that does not end run on by itself.
    void Detach();
    // First 15 bytes of the UTF-8 name (the kernel's limit).
    void SetName(std::wstring_view name);
    // Windows priority (-15 … 15; THREAD_PRIORITY_NORMAL 0) mapped onto the thread's nice value.
    // 0 or a Windows code (lowering needs no right; raising may be refused).
    [[nodiscard]] DWORD SetPriority(int priority);

    struct State;  // shared with the running thread

  private:
    std::shared_ptr<State> m_state;
};

// The kernel's identifier of the calling thread; never 0.
[[nodiscard]] long CurrentThreadId();

}  // namespace platform
