/*
 * Single-instance guard: a named mutex serializes access to a 4-byte named section. The first
 * instance writes its window handle there, and a later instance reads that handle, passes it to
 * the activator and is told to quit.
 */
#include "CDuplex.h"

#include <cstdint>
#include <cstring>

namespace {

// A first instance that hangs while holding the mutex must not hang the next one for ever.
constexpr std::chrono::seconds kWait(10);

}  // namespace

CDuplex::CDuplex(Activator activate) : m_activate(std::move(activate)) {}

CDuplex::~CDuplex() = default;

int CDuplex::Create(HWND* window, const wchar_t* sectionName, const wchar_t* mutexName) {
    if (sectionName == nullptr || mutexName == nullptr)
        return -1;
    if (DWORD r = m_mutex.Create(mutexName); r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return -1;
    const DWORD r = m_section.Create(sectionName, sizeof(DWORD));
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return -1;
    // A section that already existed means another instance got there first.
    const bool existed = r == ERROR_ALREADY_EXISTS;
    const platform::WaitResult wait = m_mutex.Wait(kWait);
    const bool held =
        wait == platform::WaitResult::ACQUIRED || wait == platform::WaitResult::ABANDONED;
    auto* slot = static_cast<unsigned char*>(m_section.Address());
    int result = 0;
    if (existed) {
        DWORD first = 0;
        // Copies the 4 stored bytes out without assuming the view is aligned for a DWORD.
        std::memcpy(&first, slot, sizeof(first));
        if (m_activate)
            m_activate(first);
        m_section.Close();
        result = -1;
    } else {
        // Only the low 32 bits of the handle fit the slot; a null `window` pointer stores 0.
        const auto value = static_cast<DWORD>(
            reinterpret_cast<std::uintptr_t>(window != nullptr ? *window : nullptr));
        std::memcpy(slot, &value, sizeof(value));
    }
    // Released only when the wait actually took the mutex, since a timed-out wait holds nothing.
    if (held)
        (void)m_mutex.Release();
    return result;
}

int CDuplex::Release() {
    const platform::WaitResult wait = m_mutex.Wait(kWait);
    m_section.Close();
    if (wait == platform::WaitResult::ACQUIRED || wait == platform::WaitResult::ABANDONED)
        (void)m_mutex.Release();
    m_mutex.Close();
    return 0;
}
