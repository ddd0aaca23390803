// Wall-clock local times as one number: seconds since 1970-01-01 00:00:00 of the local calendar,
// with no zone applied, so adding 86400 is "the same time tomorrow". The evaluator compares and
// searches in these. No state; thread-safe.
//
//   std::int64_t now = ToLocalSeconds(localTime);
//   SYSTEMTIME tomorrow = FromLocalSeconds(now + kSecondsPerDay);
#pragma once

#include <cstdint>

#include "win_types.h"

inline constexpr std::int64_t kSecondsPerDay = 86'400;

// Milliseconds and the day of week are ignored. A day past the end of its month counts on into
// the next month; month 0 counts as January.
[[nodiscard]] std::int64_t ToLocalSeconds(const SYSTEMTIME& time);
// With the day of week filled in and milliseconds 0.
[[nodiscard]] SYSTEMTIME FromLocalSeconds(std::int64_t seconds);
// The day a local time falls on, counted from 1970-01-01 (earlier days negative).
[[nodiscard]] std::int64_t DayNumberOf(std::int64_t seconds);
