// The kinds of a schedule slot and the choices inside the hourly and "other" kinds. A slot's kind
// is stored as decimal text ("0".."4", the `interval` key); the schedule editor's tab of the same
// index edits it.
//
//   int kind = ReadScheduleKind(entry.GetString(L"interval", i));   // -1: no tab shows it
#pragma once

#include <string_view>

enum SCHEDULE_KIND {
    SCHEDULE_KIND_MONTH = 0,     // given days of the chosen months, at one time of day
    SCHEDULE_KIND_WEEK = 1,      // chosen weekdays, at one time of day
    SCHEDULE_KIND_DAY = 2,       // every day at one time of day
    SCHEDULE_KIND_HOUR = 3,      // every minute, every n minutes, or given minutes of each hour
    SCHEDULE_KIND_FULLTIME = 4,  // always, never, or once when the engine starts
};

// The three choices of the hourly kind; the value is the first character of its editor state.
enum HOUR_CHOICE {
    HOUR_EVERY_MINUTE = 0,
    HOUR_EVERY_N_MINUTES = 1,
    HOUR_GIVEN_MINUTES = 2,
};

// The three choices of the "other" kind; the value is its one-letter schedule string.
enum FULLTIME_CHOICE {
    FULLTIME_ALWAYS = L'A',
    FULLTIME_NEVER = L'N',
    FULLTIME_AT_START = L'S',
};

// The kind stored as `interval`: 0..4, or -1 for anything else (null, empty, not one digit 0-4).
[[nodiscard]] int ReadScheduleKind(const wchar_t* interval);
[[nodiscard]] int ReadScheduleKind(std::wstring_view interval);
