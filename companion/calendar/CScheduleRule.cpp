/*
 * Parses six-field schedule strings (seconds, minutes, hours, days, months, weekdays) into one
 * 64-bit mask per field and finds the next matching second. Parse splits on single spaces and
 * builds each mask through Field. NextAfter walks day by day from the second after `after` and
 * tests each day with AllowsDay, where month, day of month and weekday must all match. For the
 * first day that matches, it asks FirstTimeOfDay for the earliest allowed time. Only the first day
 * is searched from mid-day; later days start at second zero.
 */
#include "CScheduleRule.h"

#include <bit>
#include <chrono>
#include <vector>

#include "LocalSeconds.h"

namespace {

using namespace std::chrono;

// The Gregorian calendar repeats after this many days (a whole number of weeks too).
constexpr std::int64_t kDaysPerCycle = 146'097;
// Above every field's range; a longer number stays here instead of overflowing.
constexpr int kNumberCap = 1000;

// Bits(3, 5) is 0b111000, and `from` above `to` gives 0. Callers keep values below 60, well inside
// the 64 bits.
std::uint64_t Bits(int from, int to) {
    std::uint64_t bits = 0;
    for (int v = from; v <= to; ++v)
        bits |= std::uint64_t{1} << v;
    return bits;
}

// Empty parts are kept: "a,,b" gives three parts and "" one empty part, so a doubled space makes
// Parse see more than six fields.
std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::wstring_view::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<int> Number(std::wstring_view text, int low, int high) {
    if (text.empty())
        return std::nullopt;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        // Digits past the cap are still checked but no longer added, so "12345" stops at 1234 and
        // then fails the range test. Leading zeros add nothing, so "007" reads as 7.
        if (value < kNumberCap)
            value = value * 10 + (c - L'0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// "*", or a list of numbers and ranges within low..high; an empty field allows nothing.
std::optional<std::uint64_t> Field(std::wstring_view text, int low, int high) {
    // "*" covers exactly the field's range, so for months bits 1..12 are set and bit 0 stays
    // clear.
    if (text == L"*")
        return Bits(low, high);
    std::uint64_t bits = 0;
    if (text.empty())
        return bits;
    for (std::wstring_view item : Split(text, L',')) {
        const auto ends = Split(item, L'-');
        // "1-2-3" has three ends and is refused; an item without '-' has one end, so first and
        // last are the same value.
        if (ends.size() > 2)
            return std::nullopt;
        const auto first = Number(ends.front(), low, high);
        const auto last = Number(ends.back(), low, high);
        if (!first || !last)
            return std::nullopt;
        // A reversed range wraps past the top, so "22-2" for hours sets 22, 23, 0, 1 and 2.
        if (*first <= *last)
            bits |= Bits(*first, *last);
        else
            bits |= Bits(*first, high) | Bits(low, *last);
    }
    return bits;
}

// The lowest set bit at or above `from`, or -1.
int NextBit(std::uint64_t bits, std::int64_t from) {
    // Shifting a 64-bit value by 64 or more is undefined, hence the guard.
    if (from >= 64)
        return -1;
    const std::uint64_t rest = bits >> from;
    return rest == 0 ? -1 : static_cast<int>(from) + std::countr_zero(rest);
}

}  // namespace

std::optional<CScheduleRule> CScheduleRule::Parse(std::wstring_view text) {
    const auto fields = Split(text, L' ');
    if (fields.size() != 6)
        return std::nullopt;
    CScheduleRule rule;
    const struct {
        std::uint64_t* bits;
        int low;
        int high;
    } kinds[] = {
        {&rule.m_seconds, 0, 59}, {&rule.m_minutes, 0, 59}, {&rule.m_hours, 0, 23},
        {&rule.m_days, 1, 31},    {&rule.m_months, 1, 12},  {&rule.m_weekdays, 0, 6},
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto bits = Field(fields[i], kinds[i].low, kinds[i].high);
        if (!bits)
            return std::nullopt;
        *kinds[i].bits = *bits;
    }
    return rule;
}

std::optional<std::int64_t> CScheduleRule::NextAfter(std::int64_t after) const {
    // A field with no bits, such as an empty one, can never match, so there is no answer and no
    // scan.
    if (m_seconds == 0 || m_minutes == 0 || m_hours == 0 || m_days == 0 || m_months == 0 ||
        m_weekdays == 0)
        return std::nullopt;
    // The search starts one second after `after`, so a time equal to `after` is never returned
    // again.
    const std::int64_t start = after + 1;
    std::int64_t dayNumber = DayNumberOf(start);
    std::int64_t secondOfDay = start - dayNumber * kSecondsPerDay;
    // The Gregorian calendar repeats month, day and weekday after kDaysPerCycle days, so if no day
    // in this span matches, none ever will, as with "0 0 0 30 2 *".
    for (std::int64_t i = 0; i <= kDaysPerCycle; ++i, ++dayNumber, secondOfDay = 0) {
        if (!AllowsDay(dayNumber))
            continue;
        if (const auto time = FirstTimeOfDay(secondOfDay))
            return dayNumber * kSecondsPerDay + *time;
    }
    return std::nullopt;
}

bool CScheduleRule::AllowsDay(std::int64_t dayNumber) const {
    // Day numbers count from the sys_days epoch. c_encoding gives 0 for Sunday, matching the
    // weekday field's 0..6.
    const sys_days date{sys_days::duration{dayNumber}};
    const year_month_day ymd(date);
    const auto bit = [](std::uint64_t bits, unsigned value) { return (bits >> value) & 1u; };
    return bit(m_months, static_cast<unsigned>(ymd.month())) &&
           bit(m_days, static_cast<unsigned>(ymd.day())) &&
           bit(m_weekdays, weekday(date).c_encoding());
}

std::optional<std::int64_t> CScheduleRule::FirstTimeOfDay(std::int64_t secondOfDay) const {
    // A secondOfDay of 3725 is 01:02:05. Only in hour 1 does the minute search start at 2, and
    // only in that minute does the second search start at 5; later hours and minutes start from 0.
    const std::int64_t hour0 = secondOfDay / 3600;
    const std::int64_t minute0 = secondOfDay / 60 % 60;
    const std::int64_t second0 = secondOfDay % 60;
    // The < 24 and < 60 limits end the loops once NextBit returns -1.
    for (int hour = NextBit(m_hours, hour0); hour >= 0 && hour < 24;
         hour = NextBit(m_hours, hour + 1)) {
        const bool firstHour = hour == hour0;
        for (int minute = NextBit(m_minutes, firstHour ? minute0 : 0); minute >= 0 && minute < 60;
             minute = NextBit(m_minutes, minute + 1)) {
            const bool firstMinute = firstHour && minute == minute0;
            const int second = NextBit(m_seconds, firstMinute ? second0 : 0);
            if (second >= 0 && second < 60)
                return hour * 3600 + minute * 60 + second;
        }
    }
    return std::nullopt;
}
