#include "thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "last_error.h"
#include "text.h"

namespace platform {

struct Thread::State {
    pthread_t handle{};
    std::function<void()> body;
    std::atomic<bool> ended{false};
    std::atomic<long> tid{0};
};

namespace {

void* Entry(void* arg) {
    // The thread keeps its state alive until it ends, even when detached and forgotten.
    auto state = *static_cast<std::shared_ptr<Thread::State>*>(arg);
    delete static_cast<std::shared_ptr<Thread::State>*>(arg);
    state->tid = CurrentThreadId();
    state->body();
    state->body = nullptr;
    state->ended = true;
    return nullptr;
}

}  // namespace

long CurrentThreadId() {
    // Asked for on every lock of a thread-recording lock: ask the kernel once per thread.
    thread_local const long id = static_cast<long>(syscall(SYS_gettid));
    return id;
}

Thread::Thread(Thread&& other) noexcept : m_state(std::move(other.m_state)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Join();
        m_state = std::move(other.m_state);
    }
    return *this;
}

Thread::~Thread() {
    Join();
}

DWORD Thread::Start(std::function<void()> body, std::size_t stackBytes) {
    Join();
    auto state = std::make_shared<State>();
    state->body = std::move(body);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
    auto* arg = new std::shared_ptr<State>(state);  // handed to the thread, which frees it
    int err = pthread_create(&state->handle, &attr, Entry, arg);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        delete arg;
        return SetLastErrorFromErrno(err);
    }
    // Wait for the thread to publish its identifier, so that a priority set at once applies.
    while (state->tid == 0 && !state->ended)
        std::this_thread::yield();
    m_state = std::move(state);
    return ERROR_SUCCESS;
}

bool Thread::HasEnded() const {
    return !m_state || m_state->ended;
}

long Thread::Id() const {
    return m_state ? m_state->tid.load() : 0;
}

void Thread::Join() {
    if (!m_state)
        return;
    pthread_join(m_state->handle, nullptr);
    m_state.reset();
}

void Thread::Detach() {
    if (!m_state)
        return;
    pthread_detach(m_state->handle);
    m_state.reset();
}

void Thread::SetName(std::wstring_view name) {
    if (!m_state)
        return;
    std::string n = ToUtf8(name).substr(0, 15);
    pthread_setname_np(m_state->handle, n.c_str());
}

DWORD Thread::SetPriority(int priority) {
    if (!m_state || m_state->tid == 0)
        return ERROR_SUCCESS;
    // Windows' higher number is the kernel's lower nice value.
    int nice = std::clamp(-priority * 2, -20, 19);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(m_state->tid.load()), nice) != 0)
        return SetLastErrorFromErrno();
    return ERROR_SUCCESS;
}

}  // namespace platform
