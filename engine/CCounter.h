// CCounter: what one entry's worker did since the last report, as nine counters (indices 0-8;
// the file operations write 0-5, the daily report reads them). The worker counts on its thread
// while the statistics thread reads and clears: each counter is atomic on its own.
// Ownership: holds its values. Copying copies the nine values.
//
//   counter.Increment(1);               // a file was copied
//   report += counter.GetValue(1);
//   counter.Subtract(1, reported);   // what the report counted; later counts stay
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class CCounter {
  public:
    static constexpr int kCounters = 9;
    // What Increment and GetValue give for an index outside 0-8.
    static constexpr std::uint64_t kNoCounter = UINT64_MAX;

    CCounter();
    CCounter(const CCounter& other);
    CCounter& operator=(const CCounter& other);
    virtual ~CCounter();

    // Adds 1 and returns the new value.
    std::uint64_t Increment(int index);
    [[nodiscard]] std::uint64_t GetValue(int index) const;
    // Every counter back to 0.
    void Clear();
    // Takes `value` off counter `index` in one step (what a report has counted), so counts made
    // since it was read stay for the next report. Never below 0.
    void Subtract(int index, std::uint64_t value);
    // Everything counted at `index` since the counter was made, whatever reports took off: what a
    // run compares before and after itself, while a report may come in between.
    [[nodiscard]] std::uint64_t GetTotal(int index) const;

  private:
    static bool IsCounter(int index) { return index >= 0 && index < kCounters; }

    std::array<std::atomic<std::uint64_t>, kCounters> m_values{};
    std::array<std::atomic<std::uint64_t>, kCounters> m_totals{};
};
