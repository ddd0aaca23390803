// A worker thread: a subclass supplies run(), which polls GetEndFlag() and returns when it is
// set. End() sets the flag and waits about 30 s for the thread; one that does not end in time
// runs on by itself. A trigger wakes a thread that sleeps in WaitTrigger().
//
// Lock order: the handle lock, then the stop flag's lock.
//
//   class CWorker : public CThreading { void run() override { while (WaitTrigger()) Work(); } };
//   CWorker w; w.Start(); w.StartTriggerProc(); ... w.End();
#pragma once

#include <condition_variable>
#include <mutex>

#include "CEndControl.h"
#include "CSLock.h"
#include "thread.h"

class CThreading : public CEndControl {
  public:
    CThreading() = default;
    ~CThreading() override;
    CThreading(const CThreading&) = delete;
    CThreading& operator=(const CThreading&) = delete;

    // Ends any previous thread, then starts a new one (1 MB stack) running run(). 0 or a code.
    int Start();
    void End();
    // 1 while a thread exists and the stop flag is not set.
    int IsThreadRunning();
    // Windows priority (THREAD_PRIORITY_* numbers); 0 or a Windows code.
    int SetPriority(int priority);
    int SetName(const wchar_t* name);
    // Wakes WaitTrigger: 1, or 0 when there is no trigger.
    int StartTriggerProc();
    // Sleeps until triggered (1) or until the stop flag is set (0), looking every 100 ms.
    int WaitTrigger();

  protected:
    virtual void run() = 0;

  private:
    void ThreadFunc();

    CSLock m_handleLock;
    platform::Thread m_thread;  // guarded by m_handleLock
    std::mutex m_triggerMutex;
    std::condition_variable m_trigger;
    bool m_triggered = false;  // guarded by m_triggerMutex; auto-reset
};
