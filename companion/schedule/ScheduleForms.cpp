/*
 * Builds the stored form of each schedule kind: a six-field schedule string beginning with the
 * second, the kind digit, and the editor state that ScheduleState reads back. Times of day go
 * through SecondMinuteHour; the editor slots fall back to the every-minute string when a time
 * cannot be read, while the mail functions return none instead.
 */
#include "ScheduleForms.h"

#include "ScheduleText.h"
#include "TimeOfDay.h"

namespace {

std::wstring KindText(SCHEDULE_KIND kind) {
    // Kind values 0-4 give the digits "0".."4".
    return std::wstring(1, static_cast<wchar_t>(L'0' + kind));
}

// "0 <minute> <hour>" of a time of day, or none when the time cannot be read.
std::optional<std::wstring> SecondMinuteHour(std::wstring_view time) {
    STimeOfDay read;
    if (ReadTimeOfDay(time, &read) != TIME_OK)
        return std::nullopt;
    // Minute precedes hour and %d drops leading zeros: "9:05" gives "0 5 9".
    return FormatText(L"0 %d %d", read.minute, read.hour);
}

template <std::size_t N>
std::wstring CheckedList(const std::array<bool, N>& checked, int first) {
    std::wstring list;
    for (std::size_t i = 0; i < N; ++i) {
        if (!checked[i])
            continue;
        if (!list.empty())
            list += L',';
        // first shifts the index: months count from 1 and weekdays from 0, so January and March
        // give "1,3".
        list += std::to_wstring(first + static_cast<int>(i));
    }
    return list;
}

}  // namespace

SScheduleSlot NewSlot() {
    return {L"", KindText(SCHEDULE_KIND_DAY), L""};
}

SScheduleSlot MonthSlot(const std::array<bool, 12>& months, std::wstring_view days,
                        std::wstring_view time) {
    std::wstring monthList = CheckedList(months, 1);
    if (monthList.empty())
        monthList = L"*";
    SScheduleSlot slot;
    auto head = SecondMinuteHour(time);
    // Example: January only, days "1,15", time "9:05" give "0 5 9 1,15 1 *".
    slot.timer =
        head ? *head + L" " + std::wstring(days) + L" " + monthList + L" *" : kEveryMinuteSchedule;
    slot.interval = KindText(SCHEDULE_KIND_MONTH);
    slot.input = L"M" + monthList + L"\t" + std::wstring(days) + L"\t" + std::wstring(time);
    return slot;
}

SScheduleSlot WeekSlot(const std::array<bool, 7>& weekdays, std::wstring_view time) {
    SScheduleSlot slot;
    auto head = SecondMinuteHour(time);
    slot.timer = head ? *head + L" * * " + CheckedList(weekdays, 0) : kEveryMinuteSchedule;
    slot.interval = KindText(SCHEDULE_KIND_WEEK);
    // The "0" after the time is a placeholder field; ReadWeekState reads Sunday from the third
    // field.
    slot.input = std::wstring(time) + L"\t0";
    for (bool day : weekdays)
        slot.input += day ? L"\t1" : L"\t0";
    return slot;
}

SScheduleSlot DaySlot(std::wstring_view time) {
    auto head = SecondMinuteHour(time);
    return {head ? *head + L" * * *" : kEveryMinuteSchedule, KindText(SCHEDULE_KIND_DAY),
            std::wstring(time)};
}

SScheduleSlot EveryMinuteSlot() {
    return {kEveryMinuteSchedule, KindText(SCHEDULE_KIND_HOUR), L"0\t0\t"};
}

SScheduleSlot EveryNMinutesSlot(std::wstring_view n) {
    SScheduleSlot slot{kEveryMinuteSchedule, KindText(SCHEDULE_KIND_HOUR),
                       L"1\tT" + std::wstring(n) + L"\t"};
    if (!IsAllDigits(n))
        return slot;
    // Example: "15" gives minutes "0,15,30,45"; any step of 60 or more gives just "0".
    const unsigned step = LeadingNumber(n);
    // A zero step would never advance the loop, so the every-minute string is kept.
    if (step == 0)
        return slot;
    std::wstring minutes;
    for (unsigned minute = 0; minute < 60; minute += step) {
        if (!minutes.empty())
            minutes += L',';
        minutes += std::to_wstring(minute);
    }
    slot.timer = L"0 " + minutes + L" * * * *";
    return slot;
}

SScheduleSlot GivenMinutesSlot(std::wstring_view minutes) {
    // The minute list goes in unchecked and as typed.
    return {L"0 " + std::wstring(minutes) + L" * * * *", KindText(SCHEDULE_KIND_HOUR),
            L"2\t0\t" + std::wstring(minutes)};
}

SScheduleSlot FulltimeSlot(FULLTIME_CHOICE choice) {
    // The enum's value is the letter itself.
    const std::wstring letter(1, static_cast<wchar_t>(choice));
    return {letter, KindText(SCHEDULE_KIND_FULLTIME), letter};
}

std::optional<std::wstring> MailDailySchedule(std::wstring_view time) {
    auto head = SecondMinuteHour(time);
    if (!head)
        return std::nullopt;
    return *head + L" * * *";
}

std::optional<std::wstring> MailHourlySchedule(std::wstring_view minute) {
    // Example: "30" gives "0 30 * * * *"; "60" or "3a" gives none.
    if (!IsAllDigits(minute) || LeadingNumber(minute) > 59)
        return std::nullopt;
    return L"0 " + std::wstring(minute) + L" * * * *";
}
