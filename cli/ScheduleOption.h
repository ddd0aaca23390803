// Schedules given on the command line, read into the slots the settings application's schedule
// editor stores (kind, schedule string, editor state), after the editor's checks and messages.
// No state; thread-safe.
//
//   --daily [NAME=]H:MM                    every day                 "0 5 9 * * *"
//   --weekly [NAME=]DAYS@H:MM              mon,fri or 1,5 or mon-fri "0 30 22 * * 1,5"
//   --monthly [NAME=][MONTHS:]DAYS@H:MM    1,7:5,10,25-31@3:00       "0 0 3 5,10,25-31 1,7 *"
//   --every [NAME=]N                       every N minutes           "0 0,20,40 * * * *"
//   --hourly [NAME=]MINUTES                at these minutes          "0 5,35 * * * *"
//   --schedule [NAME=]STRING               a schedule string as the evaluator reads it,
//                                          or A (always), N (never), S (at the engine's start)
//
//   SScheduleOption schedule;
//   if (auto message = ReadScheduleOption(L"daily", L"朝=9:05", 1, &schedule); !message.empty())
//       return Refuse(message);
//   entry.SetTimerAt(i, schedule.name.c_str(), schedule.slot.timer.c_str(), ...);
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ScheduleForms.h"

struct SScheduleOption {
    std::wstring name;
    SScheduleSlot slot;
};

// The options (without "--") that give a schedule.
inline constexpr std::array<std::wstring_view, 6> kScheduleOptions = {
    L"schedule", L"daily", L"weekly", L"monthly", L"every", L"hourly"};

// The name a schedule gets when none is given: "スケジュール" and its number in full-width digits,
// as the settings application names a new entry's first schedule ("スケジュール１").
[[nodiscard]] std::wstring DefaultScheduleName(int number);

// Reads the value of schedule option `option`; `number` (1-based) names a schedule given without
// a name. The message of the first check that fails, or empty with `*out` filled.
[[nodiscard]] std::wstring ReadScheduleOption(std::wstring_view option, std::wstring_view value,
                                              int number, SScheduleOption* out);
