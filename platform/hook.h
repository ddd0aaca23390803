// A function a program puts in place of a library's default behaviour (how a message is shown,
// who else sees an event), replaced on one thread while others call it.
//
//   Hook<Observer> g_observer;
//   g_observer.Set(observer);
//   if (auto call = g_observer.Get()) (*call)(...);
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace platform {

template <class Function>
class Hook {
  public:
    // Replaces the function; an empty one removes it. Threads: any.
    void Set(Function function) {
        auto held = function ? std::make_shared<const Function>(std::move(function)) : nullptr;
        std::lock_guard lock(m_mutex);
        m_function = std::move(held);
    }

    // The function in place, or null. A call through it stays sound when another thread
    // replaces it meanwhile. Threads: any.
    [[nodiscard]] std::shared_ptr<const Function> Get() const {
        std::lock_guard lock(m_mutex);
        return m_function;
    }

  private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const Function> m_function;  // guarded by m_mutex
};

}  // namespace platform
