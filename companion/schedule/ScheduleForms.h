// The schedule strings and editor states the settings application writes, one function per kind
// and choice. The engine's evaluator reads only the schedule string; the editor state and kind
// are read back by the settings application (ScheduleState.h, ScheduleConfirmation.h).
// No state; thread-safe.
//
//   SScheduleSlot slot = DaySlot(L"9:05");      // "0 5 9 * * *", "2", "9:05"
//   entry.SetTimerAt(i, name, slot.timer.c_str(), slot.input.c_str(), slot.interval.c_str());
//
// Saving never checks (CCheckLogic does that before the wizard moves on), so each form is defined
// for any input: a time of day that cannot be read gives the every-minute form, lists are stored
// as typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ScheduleKind.h"

// Every minute, at second 0: also the form stored when a time of day cannot be read.
inline constexpr wchar_t kEveryMinuteSchedule[] = L"0 * * * * *";

// What one schedule slot stores besides its name.
struct SScheduleSlot {
    std::wstring timer;     // the schedule string
    std::wstring interval;  // the kind as decimal text "0".."4"
    std::wstring input;     // the editor state
};

// A schedule just added: kind "2", empty schedule string and editor state until the editor saves.
[[nodiscard]] SScheduleSlot NewSlot();

// Kind 0. `months[0]` is January; with none checked the month field and the state say "*".
[[nodiscard]] SScheduleSlot MonthSlot(const std::array<bool, 12>& months, std::wstring_view days,
                                      std::wstring_view time);
// Kind 1. `weekdays[0]` is Sunday; with none checked nothing follows the schedule's final space.
[[nodiscard]] SScheduleSlot WeekSlot(const std::array<bool, 7>& weekdays, std::wstring_view time);
// Kind 2.
[[nodiscard]] SScheduleSlot DaySlot(std::wstring_view time);

// Kind 3, every minute.
[[nodiscard]] SScheduleSlot EveryMinuteSlot();
// Kind 3, every n minutes: minute field the multiples of n below 60. n = 0 counts as every
// minute ("0 * * * * *"), since no multiple of 0 spaces runs apart. An n that is not a whole
// number also stores the every-minute form (the check refuses it before the wizard moves on).
// The editor state keeps n as typed: "1\tT<n>\t".
[[nodiscard]] SScheduleSlot EveryNMinutesSlot(std::wstring_view n);
// Kind 3, at the given minutes of every hour (list as typed).
[[nodiscard]] SScheduleSlot GivenMinutesSlot(std::wstring_view minutes);

// Kind 4: "A", "N" or "S" as both schedule string and editor state.
[[nodiscard]] SScheduleSlot FulltimeSlot(FULLTIME_CHOICE choice);

// Report mail, once a day at `time`; none when the time cannot be read. Unlike the editor tabs
// there is no every-minute fallback: a report every minute is never what a mistyped time meant.
[[nodiscard]] std::optional<std::wstring> MailDailySchedule(std::wstring_view time);
// Report mail, every hour at `minute` as typed; none unless it is a whole number 0-59.
[[nodiscard]] std::optional<std::wstring> MailHourlySchedule(std::wstring_view minute);
