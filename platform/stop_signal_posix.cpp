/*
 * Blocks SIGINT and SIGTERM on the calling thread and takes them with sigtimedwait on a watcher
 * thread that inherits that mask. The destructor sets stop, wakes the watcher with a SIGTERM of
 * its own, joins it and restores the saved mask.
 */
#include "stop_signal.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#include <thread>

#include "last_error.h"

namespace platform {

struct StopSignals::State {
    sigset_t watched{};
    sigset_t previous{};
    bool masked = false;
    std::atomic<bool> stop{false};
    std::thread watcher;
};

StopSignals::StopSignals() : m_state(std::make_unique<State>()) {}

StopSignals::~StopSignals() {
    m_state->stop = true;
    if (m_state->watcher.joinable()) {
        // Wakes the watcher at once; it sees the stop and passes this one by.
        pthread_kill(m_state->watcher.native_handle(), SIGTERM);
        m_state->watcher.join();
    }
    if (m_state->masked)
        pthread_sigmask(SIG_SETMASK, &m_state->previous, nullptr);
}

DWORD StopSignals::Start(std::function<void(int count)> onSignal) {
    if (m_state->masked)
        return ERROR_ALREADY_EXISTS;
    State& state = *m_state;
    sigemptyset(&state.watched);
    sigaddset(&state.watched, SIGINT);
    sigaddset(&state.watched, SIGTERM);
    if (const int r = pthread_sigmask(SIG_BLOCK, &state.watched, &state.previous); r != 0)
        return SetLastErrorFromErrno(r);
    state.masked = true;
    try {
        // The watcher captures state by reference, and the destructor joins it before State is
        // freed, so that reference stays valid.
        state.watcher = std::thread([&state, onSignal = std::move(onSignal)] {
            int count = 0;
            // The destructor wakes the wait; the timeout is only a safety net.
            const timespec step{1, 0};
            while (!state.stop) {
                if (sigtimedwait(&state.watched, nullptr, &step) > 0 && !state.stop)
                    onSignal(++count);
            }
        });
    } catch (const std::system_error& e) {
        // masked is already true when the thread cannot be made, so the destructor still restores
        // the mask.
        return SetLastErrorFromErrno(e.code().value());
    }
    return ERROR_SUCCESS;
}

}  // namespace platform
