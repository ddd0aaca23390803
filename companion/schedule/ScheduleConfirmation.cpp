/*
 * Builds the confirmation page's description of one schedule from its kind and editor state.
 * Sentence dispatches on the kind to a per-kind builder that reads the state with the
 * ScheduleState readers; ConfirmationLine appends the line break, and ConfirmationText adds the
 * name and heading lines.
 */
#include "ScheduleConfirmation.h"

#include "ScheduleKind.h"
#include "ScheduleState.h"
#include "ScheduleText.h"

namespace {

std::wstring MonthLine(std::wstring_view input) {
    const SMonthState state = ReadMonthState(input);
    return FormatMessage("毎月[%s]日の[%s]にミラーリングを実行します。", state.days.c_str(),
                         state.time.c_str());
}

std::wstring WeekLine(std::wstring_view input) {
    static constexpr const char* kDayNames[] = {N_("日"), N_("月"), N_("火"), N_("水"),
                                                N_("木"), N_("金"), N_("土")};
    const SWeekState state = ReadWeekState(input);
    std::wstring days;
    // Days are joined in array order from Sunday, matching kDayNames, with the translated list
    // separator between them; no checked day gives an empty bracket.
    for (std::size_t day = 0; day < state.weekdays.size(); ++day) {
        if (!state.weekdays[day])
            continue;
        if (!days.empty())
            days += Translate("、");
        days += Translate(kDayNames[day]);
    }
    return FormatMessage("毎週[%s]曜日の[%s]にミラーリングを実行します。", days.c_str(),
                         state.time.c_str());
}

std::wstring HourLine(std::wstring_view input) {
    const auto state = ReadHourState(input);
    // An hourly state that ReadHourState cannot read yields no sentence.
    if (!state)
        return {};
    switch (state->choice) {
        case HOUR_EVERY_MINUTE:
            return Translate("毎分ミラーリングを実行します。");
        case HOUR_EVERY_N_MINUTES:
            return FormatMessage("[%s]分毎にミラーリングを実行します。", state->n.c_str());
        case HOUR_GIVEN_MINUTES:
            return FormatMessage("毎時、[%s]分にミラーリングを実行します。",
                                 state->minutes.c_str());
    }
    return {};
}

// Any input other than "A" or "N", including an empty one, gets the start-up sentence.
std::wstring FulltimeLine(std::wstring_view input) {
    if (input == L"A")
        return Translate("常にミラーリングを実行します。");
    if (input == L"N")
        return Translate("ミラーリングを行いません。");
    return Translate("Windows起動時にミラーリングを行います。");
}

// The sentence for one schedule, without its line break.
std::wstring Sentence(int kind, std::wstring_view input) {
    switch (kind) {
        case SCHEDULE_KIND_MONTH:
            return MonthLine(input);
        case SCHEDULE_KIND_WEEK:
            return WeekLine(input);
        case SCHEDULE_KIND_DAY:
            // The daily state is the time itself, shown as stored.
            return FormatMessage("毎日[%s]にミラーリングを実行します。",
                                 std::wstring(input).c_str());
        case SCHEDULE_KIND_HOUR:
            return HourLine(input);
        case SCHEDULE_KIND_FULLTIME:
            return FulltimeLine(input);
        default:
            return {};
    }
}

}  // namespace

std::wstring ConfirmationLine(int kind, std::wstring_view input) {
    const std::wstring sentence = Sentence(kind, input);
    // An empty sentence stays empty instead of becoming a bare line break.
    return sentence.empty() ? sentence : sentence + L"\r\n";
}

std::wstring ConfirmationText(std::wstring_view name, int kind, std::wstring_view input) {
    // The name and heading lines are written even when the schedule line is empty.
    return FormatMessage("スケジュール名　　：%s", std::wstring(name).c_str()) + L"\r\n" +
           Translate("スケジュール設定　：") + ConfirmationLine(kind, input);
}
