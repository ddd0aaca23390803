/*
 * Cross-process lock on a machine-wide named mutex. The constructor builds the name, Create or
 * Open attach a shared handle, Lock and UnLock take and give the mutex, and Close drops both the
 * hold and this object's share of the handle.
 */
#include "CLock.h"

#include <boost/format.hpp>
#include <thread>

#include "last_error.h"

namespace {

constexpr int kWaits = 3;
constexpr std::chrono::milliseconds kWait(1000);

}  // namespace

std::wstring MutexObjectName(const std::wstring& name) {
    return (boost::wformat(L"Global\\SV-Mutex-%s") % name).str();
}

std::wstring SectionObjectName(const std::wstring& name) {
    return (boost::wformat(L"Global\\SV-ShareMem-%s") % name).str();
}

// A null name gives the bare prefix "Global\SV-Mutex-".
CLock::CLock(const wchar_t* name) : m_name(MutexObjectName(name ? name : L"")) {}

// The two parts are joined with no separator; null parts count as empty.
CLock::CLock(const wchar_t* part1, const wchar_t* part2)
    : m_name(
          (boost::wformat(L"Global\\SV-Mutex-%s%s") % (part1 ? part1 : L"") % (part2 ? part2 : L""))
              .str()) {}

CLock::~CLock() {
    Close();
}

int CLock::Create(std::optional<unsigned> owner) {
    // Any earlier handle, and any hold on it, is given up first, so the object is attached to only
    // one mutex at a time.
    Close();
    auto mutex = std::make_shared<platform::NamedMutex>();
    DWORD r = mutex->Create(m_name, owner);
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return static_cast<int>(r);
    m_mutex = std::move(mutex);
    // Whether the mutex is new is reported by the code: ERROR_FILE_NOT_FOUND (2) when this call
    // made it, 0 when it already existed.
    return r == ERROR_SUCCESS ? static_cast<int>(ERROR_FILE_NOT_FOUND) : 0;
}

int CLock::Open() {
    Close();
    auto mutex = std::make_shared<platform::NamedMutex>();
    if (DWORD r = mutex->Open(m_name); r != ERROR_SUCCESS)
        return static_cast<int>(r);
    m_mutex = std::move(mutex);
    return 0;
}

int CLock::Lock() {
    if (!m_mutex)
        return -1;
    // Up to three one-second waits: a timeout yields and retries, and a failed wait stops at once.
    for (int i = 0; i < kWaits; ++i) {
        switch (m_mutex->Wait(kWait)) {
            case platform::WaitResult::ACQUIRED:
            case platform::WaitResult::ABANDONED:
                // An abandoned mutex now belongs to this thread, so it counts as taken.
                m_held = true;
                return 0;
            case platform::WaitResult::FAILED:
                return -1;
            case platform::WaitResult::TIMEOUT:
                std::this_thread::yield();
                break;
        }
    }
    return -1;
}

int CLock::UnLock() {
    if (!m_mutex || !m_held)
        return -1;
    DWORD r = m_mutex->Release();
    if (r != ERROR_SUCCESS)
        return static_cast<int>(r);
    m_held = false;
    return 0;
}

int CLock::Close() {
    if (m_held)
        (void)UnLock();
    m_held = false;
    // Resetting drops only this copy's share; the handle closes when the last copy lets go.
    m_mutex.reset();
    return 0;
}
