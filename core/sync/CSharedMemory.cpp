/*
 * Fixed-size memory shared between processes. Create or Open attach a named mutex and a section
 * with the same base name; Lock waits on the mutex and returns the mapped view, and UnLock
 * releases it. The mutex is made before the section, so the process that created it is the one
 * that clears the bytes.
 */
#include "CSharedMemory.h"

#include <cstring>
#include <thread>

#include "CLock.h"
#include "last_error.h"

namespace {

constexpr int kWaits = 10;
constexpr std::chrono::milliseconds kWait(1000);

}  // namespace

CSharedMemory::CSharedMemory(const wchar_t* name, long size)
    : m_name(name ? name : L""), m_size(size) {}

CSharedMemory::~CSharedMemory() {
    Close();
}

int CSharedMemory::Create(std::optional<unsigned> owner) {
    Close();
    DWORD r = m_mutex.Create(MutexObjectName(m_name), owner);
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return static_cast<int>(r);
    bool newMutex = r == ERROR_SUCCESS;
    r = m_section.Create(SectionObjectName(m_name), static_cast<std::size_t>(m_size), owner);
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS) {
        // When the section fails, the mutex is closed as well, so the object never keeps one
        // without the other.
        m_mutex.Close();
        return static_cast<int>(r);
    }
    // Only the creator of the mutex clears the view; a later opener keeps what other processes
    // have already written.
    if (newMutex)
        std::memset(m_section.Address(), 0, static_cast<std::size_t>(m_size));
    return 0;
}

int CSharedMemory::Open() {
    Close();
    if (DWORD r = m_mutex.Open(MutexObjectName(m_name)); r != ERROR_SUCCESS)
        return static_cast<int>(r);
    if (DWORD r = m_section.Open(SectionObjectName(m_name), static_cast<std::size_t>(m_size));
        r != ERROR_SUCCESS) {
        m_mutex.Close();
        return static_cast<int>(r);
    }
    return 0;
}

void* CSharedMemory::Lock() {
    // Up to ten one-second waits; a missing or failed mutex ends the loop at once instead of
    // retrying.
    for (int i = 0; i < kWaits; ++i) {
        bool failed = false;
        if (void* address = Lock(kWait, &failed))
            return address;
        if (failed)
            return nullptr;
        std::this_thread::yield();
    }
    return nullptr;
}

void* CSharedMemory::Lock(std::chrono::milliseconds bound, bool* failed) {
    // `*failed` is set up front, so a missing mutex reads as a failure and a later timeout leaves
    // it false.
    if (failed != nullptr)
        *failed = !m_mutex.IsOpen();
    if (!m_mutex.IsOpen())
        return nullptr;
    switch (m_mutex.Wait(bound)) {
        case platform::WaitResult::ACQUIRED:
        case platform::WaitResult::ABANDONED:
            return m_section.Address();
        case platform::WaitResult::FAILED:
            if (failed != nullptr)
                *failed = true;
            return nullptr;
        case platform::WaitResult::TIMEOUT:
            break;
    }
    return nullptr;
}

int CSharedMemory::UnLock() {
    if (!m_mutex.IsOpen())
        return -1;
    DWORD r = m_mutex.Release();
    // A successful release gives 0; any other result is passed on as the Windows code.
    return r == ERROR_SUCCESS ? 0 : static_cast<int>(r);
}

int CSharedMemory::Close() {
    m_section.Close();
    m_mutex.Close();
    return 0;
}
