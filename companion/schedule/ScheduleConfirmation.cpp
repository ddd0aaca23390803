#include "ScheduleConfirmation.h"

#include "ScheduleKind.h"
#include "ScheduleState.h"
#include "ScheduleText.h"

namespace {

std::wstring MonthLine(std::wstring_view input) {
    const SMonthState state = ReadMonthState(input);
    return FormatText(L"毎月[%s]日の[%s]にミラーリングを実行します。\r\n", state.days.c_str(),
                      state.time.c_str());
}

std::wstring WeekLine(std::wstring_view input) {
    static constexpr const wchar_t* kDayNames[] = {L"日", L"月", L"火", L"水", L"木", L"金", L"土"};
    const SWeekState state = ReadWeekState(input);
    std::wstring days;
    for (std::size_t day = 0; day < state.weekdays.size(); ++day) {
        if (!state.weekdays[day])
            continue;
        if (!days.empty())
            days += L"、";
        days += kDayNames[day];
    }
    return FormatText(L"毎週[%s]曜日の[%s]にミラーリングを実行します。\r\n", days.c_str(),
                      state.time.c_str());
}

std::wstring HourLine(std::wstring_view input) {
    const auto state = ReadHourState(input);
    if (!state)
        return {};
    switch (state->choice) {
        case HOUR_EVERY_MINUTE:
            return L"毎分ミラーリングを実行します。\r\n";
        case HOUR_EVERY_N_MINUTES:
            return FormatText(L"[%s]分毎にミラーリングを実行します。\r\n", state->n.c_str());
        case HOUR_GIVEN_MINUTES:
            return FormatText(L"毎時、[%s]分にミラーリングを実行します。\r\n",
                              state->minutes.c_str());
    }
    return {};
}

std::wstring FulltimeLine(std::wstring_view input) {
    if (input == L"A")
        return L"常にミラーリングを実行します。\r\n";
    if (input == L"N")
        return L"ミラーリングを行いません。\r\n";
    return L"Windows起動時にミラーリングを行います。\r\n";
}

}  // namespace

std::wstring ConfirmationLine(int kind, std::wstring_view input) {
    switch (kind) {
        case SCHEDULE_KIND_MONTH:
            return MonthLine(input);
        case SCHEDULE_KIND_WEEK:
            return WeekLine(input);
        case SCHEDULE_KIND_DAY:
            return FormatText(L"毎日[%s]にミラーリングを実行します。\r\n",
                              std::wstring(input).c_str());
        case SCHEDULE_KIND_HOUR:
            return HourLine(input);
        case SCHEDULE_KIND_FULLTIME:
            return FulltimeLine(input);
        default:
            return {};
    }
}

std::wstring ConfirmationText(std::wstring_view name, int kind, std::wstring_view input) {
    return FormatText(L"スケジュール名　　：%s\r\n", std::wstring(name).c_str()) +
           L"スケジュール設定　：" + ConfirmationLine(kind, input);
}
