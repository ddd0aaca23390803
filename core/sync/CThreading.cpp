/*
 * Runs one worker thread per object: Start ends any earlier thread and launches ThreadFunc, which
 * calls the subclass's run(). End raises the stop flag, wakes WaitTrigger and waits for the
 * thread, then clears the flag so that Start can run again. m_triggered is an auto-reset wake-up
 * guarded by m_triggerMutex.
 */
#include "CThreading.h"

#include <chrono>
#include <new>
#include <thread>

#include "CMirroringException.h"
#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "last_error.h"

namespace {

constexpr std::size_t kStackBytes = 1 << 20;
constexpr int kEndPolls = 3000;
constexpr std::chrono::milliseconds kEndPoll(10);
constexpr std::chrono::milliseconds kTriggerPoll(100);

// The code is read first so that logging cannot change it; a code of 0 logs no message text.
void ReportThreadFailure(DWORD eventId) {
    DWORD code = GetLastError();
    LogErrorEvent(eventId, L"ThreadFunc", code != 0 ? CSVJournal::GetMessageW(code) : nullptr);
}

}  // namespace

CThreading::~CThreading() {
    End();
}

int CThreading::Start() {
    End();
    CSLockGuard guard(m_handleLock);
    DWORD r = m_thread.Start([this] { ThreadFunc(); }, kStackBytes);
    if (r != ERROR_SUCCESS)
        return static_cast<int>(r);
    return 0;
}

void CThreading::ThreadFunc() {
    try {
        run();
    } catch (const std::bad_alloc&) {
        // Allocation failures log EVENT_THREAD_FAILED and anything else logs
        // EVENT_OPERATION_FAILED; the thread then returns.
        ReportThreadFailure(EVENT_THREAD_FAILED);
    } catch (const CMirroringException&) {
        ReportThreadFailure(EVENT_THREAD_FAILED);
    } catch (...) {
        ReportThreadFailure(EVENT_OPERATION_FAILED);
    }
}

void CThreading::End() {
    CSLockGuard guard(m_handleLock);
    if (!m_thread.Exists())
        return;
    SetEndFlag(1);
    {
        // Notifying under the trigger mutex keeps a WaitTrigger sleeper from missing the flag
        // between its predicate check and its wait.
        std::lock_guard lock(m_triggerMutex);
        m_trigger.notify_all();
    }
    // At most 3000 rounds of 10 ms, about 30 s; a thread still running after that is detached.
    for (int i = 0; i < kEndPolls && !m_thread.HasEnded(); ++i) {
        std::this_thread::yield();
        std::this_thread::sleep_for(kEndPoll);
    }
    if (m_thread.HasEnded()) {
        m_thread.Join();
    } else {
        m_thread.Detach();
    }
    // Cleared so that IsThreadRunning and a later Start see a stopped object.
    SetEndFlag(0);
}

int CThreading::IsThreadRunning() {
    CSLockGuard guard(m_handleLock);
    return m_thread.Exists() && GetEndFlag() == 0 ? 1 : 0;
}

int CThreading::SetPriority(int priority) {
    CSLockGuard guard(m_handleLock);
    return static_cast<int>(m_thread.SetPriority(priority));
}

int CThreading::SetName(const wchar_t* name) {
    CSLockGuard guard(m_handleLock);
    if (name != nullptr)
        m_thread.SetName(std::wstring_view(name).substr(0, 63));
    return 0;
}

int CThreading::StartTriggerProc() {
    std::lock_guard lock(m_triggerMutex);
    m_triggered = true;
    m_trigger.notify_all();
    return 1;
}

int CThreading::WaitTrigger() {
    std::unique_lock lock(m_triggerMutex);
    while (GetEndFlag() == 0) {
        // End() wakes the wait too, so that a stop is seen at once, not at the next poll.
        if (m_trigger.wait_for(lock, kTriggerPoll,
                               [this] { return m_triggered || GetEndFlag() != 0; }) &&
            m_triggered) {
            m_triggered = false;
            return 1;
        }
    }
    return 0;
}
