/*
 * Turns a schedule option's value into a name and a slot. ReadScheduleOption splits off an
 * optional NAME= prefix and checks the name. It then runs the option's CCheckLogic check and
 * builds the slot with the ScheduleForms helpers only if that check passes. The weekly and monthly
 * forms are split at their last '@', and their day or month lists are read into bool arrays
 * through ReadNameList and ReadName. The raw form takes a fulltime letter, the every-minute
 * string, or anything CScheduleRule::Parse accepts. A failure returns a message, with out->name
 * possibly already written but the slot untouched.
 */
#include "ScheduleOption.h"

#include <cwctype>
#include <optional>
#include <vector>

#include "CCheckLogic.h"
#include "CScheduleRule.h"
#include "ScheduleText.h"
#include "Translate.h"

namespace {

constexpr std::array<std::wstring_view, 7> kWeekdayNames = {L"sun", L"mon", L"tue", L"wed",
                                                            L"thu", L"fri", L"sat"};
// Index 0 is January; months are read with `first` 1, so month number n lands at index n-1.
constexpr std::array<std::wstring_view, 12> kMonthNames = {
    L"jan", L"feb", L"mar", L"apr", L"may", L"jun", L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};

// Lowers each code unit on its own, which is enough for comparing against the ASCII names.
std::wstring Lower(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower;
}

// One day or month: its name (any case) or its number, as the index into `names`; numbers run
// from `first`.
template <std::size_t N>
std::optional<std::size_t> ReadName(std::wstring_view token,
                                    const std::array<std::wstring_view, N>& names, unsigned first) {
    // Names match in any case ("MON" gives 1). Numbers are limited to two digits, so "007" is
    // refused. For months with `first` 1, "12" gives index 11 and "0" or "13" fails the range
    // test.
    const std::wstring lower = Lower(token);
    for (std::size_t i = 0; i < N; ++i) {
        if (lower == names[i])
            return i;
    }
    if (IsAllDigits(token) && token.size() <= 2) {
        const unsigned number = LeadingNumber(token);
        if (number >= first && number < first + N)
            return number - first;
    }
    return std::nullopt;
}

// A list of names or numbers and ranges of them ("mon-fri,sun") into `checked`; false with the
// token that is neither in `*bad`.
template <std::size_t N>
bool ReadNameList(std::wstring_view list, const std::array<std::wstring_view, N>& names,
                  unsigned first, std::array<bool, N>* checked, std::wstring* bad) {
    // Cleared first, so the monthly reader's all-months prefill is replaced by exactly the listed
    // items once a month list is given.
    checked->fill(false);
    for (std::wstring_view item : SplitFields(list, L',')) {
        // Empty items, as in "mon,,fri" or a trailing comma, are skipped; a list with none leaves
        // every flag false.
        if (item.empty())
            continue;
        // Only the first '-' splits, so in "mon-wed-fri" the end "wed-fri" is no name and the
        // whole item is reported as bad.
        const std::size_t dash = item.find(L'-');
        const std::wstring_view from = item.substr(0, dash);
        const std::wstring_view to = dash == std::wstring_view::npos ? from : item.substr(dash + 1);
        const auto a = ReadName(from, names, first);
        const auto b = ReadName(to, names, first);
        if (!a || !b) {
            *bad = std::wstring(item);
            return false;
        }
        // A range whose start is above its end runs round the end ("fri-mon").
        for (std::size_t i = *a;; i = (i + 1) % N) {
            (*checked)[i] = true;
            // The end test follows the set, so the end itself is marked: "fri-mon" marks 5, 6, 0,
            // 1, and a lone name marks just itself.
            if (i == *b)
                break;
        }
    }
    return true;
}

// "LEFT@TIME" of the weekly and monthly forms.
bool SplitAtTime(std::wstring_view value, std::wstring_view* left, std::wstring_view* time) {
    // The last '@' is taken, so any earlier '@' stays in the left part, where the list readers
    // refuse it.
    const std::size_t at = value.rfind(L'@');
    if (at == std::wstring_view::npos)
        return false;
    *left = value.substr(0, at);
    *time = value.substr(at + 1);
    return true;
}

std::wstring ReadRaw(std::wstring_view text, SScheduleSlot* slot) {
    // The letter itself is cast to FULLTIME_CHOICE for the slot.
    if (text == L"A" || text == L"N" || text == L"S") {
        *slot = FulltimeSlot(static_cast<FULLTIME_CHOICE>(text[0]));
        return {};
    }
    // Tested before the general parse so this string gets the editor's every-minute slot rather
    // than a kindless raw one.
    if (text == kEveryMinuteSchedule) {
        *slot = EveryMinuteSlot();
        return {};
    }
    if (!CScheduleRule::Parse(text))
        return FormatMessage(
            "スケジュール文字列[%s]の書式が正しくありません。"
            "「秒 分 時 日 月 "
            "曜日」の6項目か、A（常に）・N（しない）・S（起動時）で指定して下さい。",
            std::wstring(text).c_str());
    // A string that none of the editor's forms makes: no kind, so the settings application shows
    // it in none of its tabs and keeps it as it is.
    *slot = {std::wstring(text), L"", L""};
    return {};
}

}  // namespace

// Each ASCII digit is shifted into the full-width digit block, so 12 becomes "１２" and the name
// "スケジュール１２".
std::wstring DefaultScheduleName(int number) {
    std::wstring digits = std::to_wstring(number);
    for (wchar_t& c : digits)
        c = static_cast<wchar_t>(c - L'0' + L'０');
    return L"スケジュール" + digits;
}

std::wstring ReadScheduleOption(std::wstring_view option, std::wstring_view value, int number,
                                SScheduleOption* out) {
    const CCheckLogic check;
    // Schedule strings and the forms never hold "=", names may.
    const std::size_t equals = value.rfind(L'=');
    // Without '=' the whole value is the schedule and the name comes from `number`. "朝=9:05" gives
    // the name "朝" and the text "9:05", and "a=b=9:05" gives the name "a=b".
    out->name = equals == std::wstring_view::npos ? DefaultScheduleName(number)
                                                  : std::wstring(value.substr(0, equals));
    // The name, default or given, is checked before the option, so a bad name is the message
    // reported even when the schedule is also bad.
    if (auto message = check.CheckScheduleName(out->name); !message.empty())
        return message;
    const std::wstring_view text =
        equals == std::wstring_view::npos ? value : value.substr(equals + 1);

    // Any option not matched here or below is read as monthly, so callers must pass one of
    // kScheduleOptions.
    if (option == L"schedule")
        return ReadRaw(text, &out->slot);
    if (option == L"daily") {
        if (auto message = check.CheckDaySchedule(text); !message.empty())
            return message;
        out->slot = DaySlot(text);
        return {};
    }
    if (option == L"every") {
        // The N of --every fills the hour check's first text argument and the minute list of
        // --hourly its second, each with the other empty.
        if (auto message = check.CheckHourSchedule(HOUR_EVERY_N_MINUTES, text, L"");
            !message.empty())
            return message;
        out->slot = EveryNMinutesSlot(text);
        return {};
    }
    if (option == L"hourly") {
        if (auto message = check.CheckHourSchedule(HOUR_GIVEN_MINUTES, L"", text); !message.empty())
            return message;
        out->slot = GivenMinutesSlot(text);
        return {};
    }

    std::wstring_view left, time;
    std::wstring bad;
    if (option == L"weekly") {
        if (!SplitAtTime(text, &left, &time))
            return Translate(
                "週単位のスケジュールは「曜日@時刻」の形で指定して下さい（例: "
                "mon,fri@22:30）。");
        // Weekday numbers start at 0, so "1,5@22:30" means Monday and Friday.
        std::array<bool, 7> weekdays{};
        if (!ReadNameList(left, kWeekdayNames, 0, &weekdays, &bad))
            return FormatMessage(
                "曜日[%s]が正しくありません。sun mon tue wed thu fri sat か 0～6 "
                "で指定して下さい。",
                bad.c_str());
        if (auto message = check.CheckWeekSchedule(weekdays, time); !message.empty())
            return message;
        out->slot = WeekSlot(weekdays, time);
        return {};
    }
    // monthly
    if (!SplitAtTime(text, &left, &time))
        return Translate(
            "月単位のスケジュールは「[月:]日@時刻」の形で指定して下さい（例: "
            "1,7:5,10,25-31@3:00）。");
    std::array<bool, 12> months{};
    // All months stay set when no "MONTHS:" prefix is given, so "5,10@3:00" runs in every month.
    months.fill(true);
    std::wstring_view days = left;
    // The first ':' splits months from days, so "1,7:5,10,25-31@3:00" gives months 1 and 7 and
    // days "5,10,25-31". The time's own ':' was already cut off at '@', so it is never seen here.
    if (const std::size_t colon = left.find(L':'); colon != std::wstring_view::npos) {
        if (!ReadNameList(left.substr(0, colon), kMonthNames, 1, &months, &bad))
            return FormatMessage("月[%s]が正しくありません。1～12 か jan～dec で指定して下さい。",
                                 bad.c_str());
        days = left.substr(colon + 1);
    }
    // The day list is passed on as text; only the month list is read into flags here.
    if (auto message = check.CheckMonthSchedule(months, days, time); !message.empty())
        return message;
    out->slot = MonthSlot(months, days, time);
    return {};
}
