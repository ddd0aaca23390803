// An in-process lock that records which thread holds it. Re-entrant for its holder; a release
// from a thread that does not hold it leaves the lock held and writes a trace, so such a fault
// shows up in the traces instead of corrupting what the lock guards.
//
//   CSLock lock;
//   lock.Lock(); ...; lock.UnLock();      // or CSLockGuard guard(lock);
#pragma once

#include <atomic>
#include <mutex>

class CSLock {
  public:
    CSLock() = default;
    virtual ~CSLock() = default;
    CSLock(const CSLock&) = delete;
    CSLock& operator=(const CSLock&) = delete;

    int Lock();
    int UnLock();

  private:
    std::recursive_mutex m_section;
    std::atomic<long> m_holder{0};    // thread that took it; 0 when free
    std::atomic<long> m_releaser{0};  // thread that last released it
    int m_depth = 0;                  // guarded by m_section
};

// Holds a CSLock for a scope.
class CSLockGuard {
  public:
    explicit CSLockGuard(CSLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CSLockGuard() { m_lock.UnLock(); }
    CSLockGuard(const CSLockGuard&) = delete;
    CSLockGuard& operator=(const CSLockGuard&) = delete;

  private:
    CSLock& m_lock;
};

// The one process-wide CSLock. Made on first use and never destroyed; the first use must come
// before threads compete for it.
class CSingletonLock {
  public:
    static CSLock* getInstance();
};
