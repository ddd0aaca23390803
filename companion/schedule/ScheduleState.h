// Reading the editor states back into what the schedule editor's tabs show. Each reader is for a
// slot of its own kind; a default-constructed state is what a tab shows for a slot of another
// kind. No state; thread-safe.
//
//   SMonthState month = kind == SCHEDULE_KIND_MONTH ? ReadMonthState(input) : SMonthState{};
//   if (auto hour = ReadHourState(input)) ...   // none: the state begins otherwise; keep the tab
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ScheduleKind.h"

struct SMonthState {
    std::array<bool, 12> months{true, true, true, true, true, true,
                                true, true, true, true, true, true};  // [0] January
    std::wstring days;
    std::wstring time = L"00:00";
};

struct SWeekState {
    std::wstring time = L"00:00";
    std::array<bool, 7> weekdays{true, true, true, true, true, true, true};  // [0] Sunday
};

struct SHourState {
    HOUR_CHOICE choice = HOUR_EVERY_MINUTE;
    std::wstring n;        // every n minutes: n as typed (empty for the other choices)
    std::wstring minutes;  // given minutes: the list as typed (empty for the other choices)
};

// "M" + months + TAB + days + TAB + time. In the month list numbers 1-12 check their month and
// anything else is passed over ("*" checks none). The older form without "M" (days + TAB + time)
// checks all twelve months.
[[nodiscard]] SMonthState ReadMonthState(std::wstring_view input);

// time + TAB + "0" + TAB + seven flags, Sunday first; a flag checks its day when it is "1".
[[nodiscard]] SWeekState ReadWeekState(std::wstring_view input);

// By the first character: "0" every minute; "1" every n minutes, n after "1\tT" up to the next
// TAB, or the older one-digit form "1\t<d>" with d = 0, 1, 2, 3 meaning 2, 5, 10, 30 (any other
// digit leaves n empty); "2" given minutes, the text after the second TAB. None for a state that
// begins otherwise: the tab stays as it is.
[[nodiscard]] std::optional<SHourState> ReadHourState(std::wstring_view input);

// The "other" kind's choice from the first character of its schedule string: "N" never, "S" at
// start, anything else always.
[[nodiscard]] FULLTIME_CHOICE ReadFulltimeChoice(std::wstring_view timer);
