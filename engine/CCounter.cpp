/*
 * Holds kCounters pairs of atomic counters: a value that Clear resets and Subtract lowers, and a
 * total that only Increment raises. Every access uses relaxed ordering, so each counter stays
 * consistent on its own, but no order holds between counters. An index outside the range returns
 * kNoCounter or changes nothing.
 */
#include "CCounter.h"

#include <algorithm>

CCounter::CCounter() {
    Clear();
}

// Copying goes through assignment, which reads each counter in turn, so a copy taken while other
// threads increment is not a snapshot.
CCounter::CCounter(const CCounter& other) {
    *this = other;
}

CCounter& CCounter::operator=(const CCounter& other) {
    for (int i = 0; i < kCounters; ++i) {
        m_values[i].store(other.GetValue(i), std::memory_order_relaxed);
        m_totals[i].store(other.GetTotal(i), std::memory_order_relaxed);
    }
    return *this;
}

CCounter::~CCounter() = default;

std::uint64_t CCounter::Increment(int index) {
    if (!IsCounter(index))
        return kNoCounter;
    m_totals[index].fetch_add(1, std::memory_order_relaxed);
    // Returns the new value: fetch_add yields the old value, and one is added to it.
    return m_values[index].fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t CCounter::GetValue(int index) const {
    if (!IsCounter(index))
        return kNoCounter;
    return m_values[index].load(std::memory_order_relaxed);
}

void CCounter::Clear() {
    for (auto& value : m_values)
        value.store(0, std::memory_order_relaxed);
}

void CCounter::Subtract(int index, std::uint64_t value) {
    if (!IsCounter(index))
        return;
    std::uint64_t current = m_values[index].load(std::memory_order_relaxed);
    // Retries until no other thread has changed the value in between; the min stops the result at
    // zero instead of wrapping, so 3 minus 5 gives 0. The total is not touched.
    while (!m_values[index].compare_exchange_weak(current, current - std::min(current, value),
                                                  std::memory_order_relaxed)) {
    }
}

std::uint64_t CCounter::GetTotal(int index) const {
    if (!IsCounter(index))
        return kNoCounter;
    return m_totals[index].load(std::memory_order_relaxed);
}
