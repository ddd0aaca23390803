/*
 * Writes error events with line breaks stripped from both texts, and keeps a process-wide atomic
 * count of them that reports read, clear or reduce.
 */
#include "ErrorEvent.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "CutEnterCode.h"
#include "DebugTrace.h"
#include "event_log.h"

namespace {

std::atomic<long> g_eventCounter{0};

// A one-line copy of `text`; null stays null.
struct OneLine {
    // present keeps null apart from empty so that WriteEvent still gets null for a missing text;
    // CutEnterCode shortens the text in place, so the size is cut back to the new terminator.
    explicit OneLine(const wchar_t* text) : present(text != nullptr), value(text ? text : L"") {
        CutEnterCode(value.data());
        value.resize(std::char_traits<wchar_t>::length(value.c_str()));
    }
    const wchar_t* get() const { return present ? value.c_str() : nullptr; }
    bool present;
    std::wstring value;
};

}  // namespace

void LogErrorEvent(DWORD eventId, const wchar_t* where, const wchar_t* detail) {
    OneLine w(where);
    OneLine d(detail);
    platform::WriteEvent(eventId, w.get(), d.get());
    g_eventCounter.fetch_add(1, std::memory_order_relaxed);
    CPutDebugMessage(__FILE__, __LINE__)(L"event 0x%08X [%s] [%s]", "ERRO", eventId,
                                         w.value.c_str(), d.value.c_str());
}

long GetEventCounter() {
    return g_eventCounter.load(std::memory_order_relaxed);
}

void ClearEventCounter() {
    g_eventCounter.store(0, std::memory_order_relaxed);
}

void ReduceEventCounter(long counted) {
    long current = g_eventCounter.load(std::memory_order_relaxed);
    // Subtracts at most the current value: current 3 and counted 5 gives 0. An increment from
    // another thread makes the exchange fail, and it retries with the new value.
    while (!g_eventCounter.compare_exchange_weak(current, current - std::min(current, counted),
                                                 std::memory_order_relaxed)) {
    }
}
