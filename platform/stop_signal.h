// Interrupt and termination requests (Ctrl-C, SIGTERM from `kill` or a service manager) handed to
// a callback on an ordinary thread, so the callback may lock, allocate and print, which a signal
// handler may not.
// Ownership: owns the watching thread. Threads: Start and the destructor on the thread that
// made the object, before any other thread exists: threads made later inherit the blocked
// requests, so the watcher is the only one that receives them.
//
//   platform::StopSignals signals;
//   if (signals.Start([&](int count) { worker.SetEndFlag(1); }) != 0) ...;
//   ...                      // the requests end up in the callback, not in a default action
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "win_types.h"

namespace platform {

class StopSignals {
  public:
    StopSignals();
    // Stops watching and gives the calling thread its previous signal mask back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // From now on each request runs `onSignal` on the watcher with the number of requests so
    // far (1 for the first). 0 or a Windows code.
    [[nodiscard]] DWORD Start(std::function<void(int count)> onSignal);

    struct State;

  private:
    std::unique_ptr<State> m_state;
};

}  // namespace platform
