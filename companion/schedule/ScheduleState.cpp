/*
 * Parses the editor states written by the slot builders back into fields for the tabs and the
 * confirmation page. Each reader splits on TABs: the monthly state may lead with an M-prefixed
 * month list, the weekly one holds the time and then day flags, and the hourly one starts with its
 * choice digit.
 */
#include "ScheduleState.h"

#include "ScheduleText.h"

namespace {

// The text of the one-digit form of an n-minute state, or empty for an unknown digit.
std::wstring_view OlderIntervalMinutes(std::wstring_view digit) {
    // Maps digit 0-3 to these minute counts, so "1\t2" reads as n "10".
    static constexpr std::wstring_view kMinutes[] = {L"2", L"5", L"10", L"30"};
    if (digit.size() != 1 || digit[0] < L'0' || digit[0] > L'3')
        return {};
    return kMinutes[digit[0] - L'0'];
}

// What follows a given prefix up to the next TAB.
std::wstring_view FieldAfter(std::wstring_view text, std::size_t from) {
    if (from >= text.size())
        return {};
    // With no further TAB, find gives npos and substr takes the rest of the text.
    return text.substr(from, text.find(L'\t', from) - from);
}

}  // namespace

SMonthState ReadMonthState(std::wstring_view input) {
    SMonthState state;
    if (!input.empty() && input[0] == L'M') {
        state.months.fill(false);
        const std::size_t tab = input.find(L'\t');
        // Example: "M1,3\t5,20\t9:05" marks January and March and leaves "5,20\t9:05" for days and
        // time; non-numeric items and months outside 1-12 are skipped.
        for (std::wstring_view item : SplitFields(input.substr(1, tab - 1), L',')) {
            if (!IsAllDigits(item))
                continue;
            const unsigned month = LeadingNumber(item);
            if (month >= 1 && month <= 12)
                state.months[month - 1] = true;
        }
        input = tab == std::wstring_view::npos ? std::wstring_view{} : input.substr(tab + 1);
    }
    // Without a leading M the months stay as SMonthState initialises them.
    const std::size_t tab = input.find(L'\t');
    state.days = input.substr(0, tab);
    state.time = tab == std::wstring_view::npos ? std::wstring_view{} : input.substr(tab + 1);
    return state;
}

SWeekState ReadWeekState(std::wstring_view input) {
    SWeekState state;
    const auto fields = SplitFields(input, L'\t');
    state.time = fields[0];
    for (std::size_t day = 0; day < state.weekdays.size(); ++day) {
        // Field 1 is the placeholder written after the time, so day flags start at field 2;
        // missing fields read as unchecked.
        const std::size_t at = day + 2;
        state.weekdays[day] = at < fields.size() && fields[at] == L"1";
    }
    return state;
}

std::optional<SHourState> ReadHourState(std::wstring_view input) {
    if (input.empty())
        return std::nullopt;
    SHourState state;
    switch (input[0]) {
        case L'0':
            state.choice = HOUR_EVERY_MINUTE;
            return state;
        case L'1':
            state.choice = HOUR_EVERY_N_MINUTES;
            // The T form is tested first because it also starts with "1\t"; a "1" with neither
            // prefix leaves n empty.
            if (input.starts_with(L"1\tT"))
                state.n = FieldAfter(input, 3);
            else if (input.starts_with(L"1\t"))
                state.n = OlderIntervalMinutes(FieldAfter(input, 2));
            return state;
        case L'2': {
            state.choice = HOUR_GIVEN_MINUTES;
            const std::size_t first = input.find(L'\t');
            const std::size_t second =
                first == std::wstring_view::npos ? first : input.find(L'\t', first + 1);
            // The minute list is everything after the second TAB, as in "2\t0\t5,35".
            if (second != std::wstring_view::npos)
                state.minutes = input.substr(second + 1);
            return state;
        }
        default:
            return std::nullopt;
    }
}

FULLTIME_CHOICE ReadFulltimeChoice(std::wstring_view timer) {
    // Anything not starting with N or S, including an empty text, reads as always.
    if (timer.starts_with(L"N"))
        return FULLTIME_NEVER;
    if (timer.starts_with(L"S"))
        return FULLTIME_AT_START;
    return FULLTIME_ALWAYS;
}
