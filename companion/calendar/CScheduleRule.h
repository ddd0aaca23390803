// CScheduleRule: one six-field schedule string ("second minute hour day month weekday") read
// into the sets of values it allows, and the search for the next time it allows. Owned by value
// by CScheduler; no shared state.
//
//   auto rule = CScheduleRule::Parse(L"0 5 9 * * *");
//   if (rule) next = rule->NextAfter(ToLocalSeconds(now));   // 9:05:00 today or tomorrow
//
// Meaning: a time is allowed when every field allows it, day of month and weekday included
// (both restricted: both must hold). Each field is "*" or a list of numbers and ranges "a-b".
// A range whose start is above its end runs round the end of the field: minutes "50-10" are
// 50..59 and 0..10, days "31-25" are 31 and 1..25. An empty field allows nothing (the weekly
// form with no weekday checked). Fields are separated by exactly one space.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class CScheduleRule {
  public:
    // None for a text that is not six fields of the grammar, or names a value out of its field's
    // range (second and minute 0-59, hour 0-23, day 1-31, month 1-12, weekday 0-6, 0 = Sunday).
    [[nodiscard]] static std::optional<CScheduleRule> Parse(std::wstring_view text);

    // The first allowed second strictly after `after` (LocalSeconds.h); none when the rule
    // allows no time at all, such as 31 February. The calendar repeats every 400 years, so the
    // search ends after that span at the latest.
    [[nodiscard]] std::optional<std::int64_t> NextAfter(std::int64_t after) const;

  private:
    CScheduleRule() = default;

    [[nodiscard]] bool AllowsDay(std::int64_t dayNumber) const;
    // The first allowed second of a day at or after `secondOfDay`, if any.
    [[nodiscard]] std::optional<std::int64_t> FirstTimeOfDay(std::int64_t secondOfDay) const;

    // Bit v set: value v allowed.
    std::uint64_t m_seconds = 0;
    std::uint64_t m_minutes = 0;
    std::uint64_t m_hours = 0;
    std::uint64_t m_days = 0;
    std::uint64_t m_months = 0;
    std::uint64_t m_weekdays = 0;
};
