// CCheckLogic: the input checks of the schedule editor, the schedule name and the report mail
// page, with their exact Japanese messages. A check returns the message to show, or an empty
// text when the value is accepted; showing it (an error box captioned kCaption, owned by the
// dialog) is the settings application's business, so this class holds no window and no state.
// Thread-safe.
//
//   CCheckLogic check;
//   std::wstring message = check.CheckDaySchedule(timeText);
//   if (!message.empty())
//       ShowError(kCaption, message);      // and the value is refused
//
// The CheckXxxSchedule functions run a tab's checks in the order the editor runs them and give
// the first message that applies.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ScheduleKind.h"

class CCheckLogic {
  public:
    // The caption of every message box of the checks: the product name and "の設定".
    static constexpr wchar_t kCaption[] = L"Sorvaneの設定";

    // Refuses a text that is empty once leading white space (ASCII or ideographic) is removed.
    [[nodiscard]] std::wstring CheckRequired(std::wstring_view text, std::wstring_view label) const;
    // A time of day "H:MM" or "HH:MM" (TimeOfDay.h); the messages name no field.
    [[nodiscard]] std::wstring CheckTime(std::wstring_view text) const;
    // The silent reader: true, with hour and minute set, only for a time CheckTime accepts.
    [[nodiscard]] bool ParseTime(std::wstring_view text, int* hour, int* minute) const;
    // A whole number of ASCII digits between min and max; an empty text reads as 0 (the
    // required check comes first where the field is mandatory).
    [[nodiscard]] std::wstring CheckNumber(std::wstring_view text, std::wstring_view label, int min,
                                           int max) const;
    // A list of numbers and ranges ("5,10,25-31") whose numbers lie between min and max. A range
    // whose start is above its end ("31-25") is accepted; an empty text passes.
    [[nodiscard]] std::wstring CheckList(std::wstring_view text, std::wstring_view label, int min,
                                         int max) const;

    // Monthly tab: a month checked, the day list (1-31), the time. `*field` (may be null) gets
    // the refused field when there is a message: 0 the months, 1 the day list, 2 the time.
    [[nodiscard]] std::wstring CheckMonthSchedule(const std::array<bool, 12>& months,
                                                  std::wstring_view days, std::wstring_view time,
                                                  int* field = nullptr) const;
    // Weekly tab: a weekday checked, the time. `*field` as above: 0 the weekdays, 1 the time.
    [[nodiscard]] std::wstring CheckWeekSchedule(const std::array<bool, 7>& weekdays,
                                                 std::wstring_view time,
                                                 int* field = nullptr) const;
    // Daily tab: the time.
    [[nodiscard]] std::wstring CheckDaySchedule(std::wstring_view time) const;
    // Hourly tab: nothing for every minute; n (0-59) or the minute list (0-59) for the others.
    [[nodiscard]] std::wstring CheckHourSchedule(HOUR_CHOICE choice, std::wstring_view n,
                                                 std::wstring_view minutes) const;
    // A schedule's name must not be empty.
    [[nodiscard]] std::wstring CheckScheduleName(std::wstring_view name) const;
    // Mail page: the send time of day, or the minute (0-59) of sending every hour.
    [[nodiscard]] std::wstring CheckMailTime(std::wstring_view time) const;
    [[nodiscard]] std::wstring CheckMailMinute(std::wstring_view minute) const;
};
