/*
 * Validates the schedule editor's and mail page's text fields, returning the first error message
 * that applies or an empty text. The field checks (CheckRequired, CheckTime, CheckNumber,
 * CheckList) each test one value; the tab checks chain them through FirstOf, so a later check runs
 * only when the earlier ones gave nothing and CheckTime never sees a blank time. Messages come
 * from Translate and FormatMessage; the class holds no state.
 */
#include "CCheckLogic.h"

#include <cstdint>

#include "ScheduleText.h"
#include "TimeOfDay.h"

namespace {

// Includes U+3000, the ideographic space, so a field of only full-width spaces still counts as
// blank.
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r' ||
           c == L'\u3000';
}

bool IsListCharacter(wchar_t c) {
    return IsAsciiDigit(c) || c == L',' || c == L'-';
}

// The first non-empty message of several checks run in order.
template <class... Messages>
std::wstring FirstOf(Messages&&... messages) {
    // The comma fold calls each lambda in order and skips the call once first holds a message, so
    // later checks are not evaluated at all.
    std::wstring first;
    ((first.empty() ? void(first = messages()) : void()), ...);
    return first;
}

// Empty when a box is checked, else `message` in the user's language.
template <std::size_t N>
std::wstring AnyChecked(const std::array<bool, N>& boxes, const char* message) {
    // Any checked box accepts; the message is translated only when none is.
    for (bool box : boxes) {
        if (box)
            return {};
    }
    return Translate(message);
}

}  // namespace

std::wstring CCheckLogic::CheckRequired(std::wstring_view text, std::wstring_view label) const {
    // A single non-blank character anywhere accepts the text.
    for (wchar_t c : text) {
        if (!IsBlank(c))
            return {};
    }
    return FormatMessage("%sは必ず入力して下さい。", TranslateLabel(label).c_str());
}

std::wstring CCheckLogic::CheckTime(std::wstring_view text) const {
    // Passing null asks ReadTimeOfDay only for the verdict; the return after the switch covers any
    // result value not listed.
    switch (ReadTimeOfDay(text, nullptr)) {
        case TIME_OK:
            return {};
        case TIME_MALFORMED:
            return Translate("時刻の書式が不正です。正しく入力して下さい。");
        case TIME_NO_SEPARATOR:
            return Translate("区切り文字\":\"が必要です。");
        case TIME_HOUR_TOO_LARGE:
            return Translate("２４時以上は入力出来ません。正しく入力して下さい。");
        case TIME_MINUTE_TOO_LARGE:
            return Translate("６０分以上は入力出来ません。正しく入力して下さい。");
        case TIME_TRAILING:
            return Translate("末尾に不正な文字があります。正しく入力して下さい。");
    }
    return Translate("時刻の書式が不正です。正しく入力して下さい。");
}

bool CCheckLogic::ParseTime(std::wstring_view text, int* hour, int* minute) const {
    STimeOfDay time;
    if (ReadTimeOfDay(text, &time) != TIME_OK)
        return false;
    if (hour != nullptr)
        *hour = time.hour;
    if (minute != nullptr)
        *minute = time.minute;
    return true;
}

std::wstring CCheckLogic::CheckNumber(std::wstring_view text, std::wstring_view label, int min,
                                      int max) const {
    const std::wstring name = TranslateLabel(label);
    // Any non-digit, including a sign or a blank, gives the range message, so "-5" is refused
    // before its value is read.
    for (wchar_t c : text) {
        if (!IsAsciiDigit(c))
            return FormatMessage("%sは%dから%dまでの数値で入力して下さい。", name.c_str(), min,
                                 max);
    }
    // Example with min 0 and max 59: "75" reads as 75 and gets the too-large message naming 59.
    const std::int64_t value = LeadingNumber(text);
    if (value < min)
        return FormatMessage("%sは数値が小さすぎます。%d以上の数値で入力して下さい。", name.c_str(),
                             min);
    if (value > max)
        return FormatMessage("%sは数値が大きすぎます。%d以下の数値で入力して下さい。", name.c_str(),
                             max);
    return {};
}

std::wstring CCheckLogic::CheckList(std::wstring_view text, std::wstring_view label, int min,
                                    int max) const {
    const std::wstring name = TranslateLabel(label);
    // The character pass names the first offending character, e.g. "1;2" reports ';'.
    for (wchar_t c : text) {
        if (!IsListCharacter(c))
            return FormatMessage("%sに指定外の文字[%c]があります。", name.c_str(), c);
    }
    static constexpr struct {
        std::wstring_view pair;
        const char* message;
    } kBadPairs[] = {
        {L",,", N_("%sの書式[,,]が間違っています。")},
        {L"--", N_("%sの書式[--]が間違っています。")},
        {L",-", N_("%sの書式[,-]が間違っています。")},
        {L"-,", N_("%sの書式[-,]が間違っています。")},
    };
    // Refusing adjacent separators here means every separator in the scan below follows a digit,
    // so number there is always a complete item.
    for (const auto& bad : kBadPairs) {
        if (text.find(bad.pair) != std::wstring_view::npos)
            return FormatMessage(bad.message, name.c_str());
    }

    auto outside = [&](std::int64_t value) { return value < min || value > max; };
    // On an empty text last wraps around, but the loop never runs and the text passes.
    const std::size_t last = text.size() - 1;
    std::int64_t number = 0;
    bool haveNumber = false;
    int hyphens = 0;  // within the current item
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (IsAsciiDigit(c)) {
            // Digits stop accumulating once number reaches kNumberCap, so a long run cannot keep
            // growing.
            if (number < kNumberCap)
                number = number * 10 + (c - L'0');
            haveNumber = true;
            continue;
        }
        if (c == L',') {
            if (i == 0)
                return FormatMessage("%sがカンマから始まっています。", name.c_str());
            if (i == last)
                return FormatMessage("%sがカンマで終わっています。", name.c_str());
            if (outside(number))
                return FormatMessage("%sに範囲外の数値が含まれています。", name.c_str());
            // Only a comma resets the hyphen count, so each item may hold a single range.
            hyphens = 0;
        } else {
            if (i == 0)
                return FormatMessage("%sがハイフンから始まっています。", name.c_str());
            if (i == last)
                return FormatMessage("%sがハイフンで終わっています。", name.c_str());
            if (outside(number))
                return FormatMessage("%sに範囲外の数値が含まれています。", name.c_str());
            // Example: "1-2-3" reaches its second hyphen with hyphens already 1 and is refused,
            // while "1-2,3-4" passes.
            if (++hyphens > 1)
                return FormatMessage("%sにハイフンが連続している箇所が含まれています。",
                                     name.c_str());
        }
        number = 0;
        haveNumber = false;
    }
    // The last item has no separator after it, so it is range-checked here. Traced with 1..31:
    // "5,10,25-31" checks 5, 10 and 25 at separators and 31 here, and passes.
    if (haveNumber && outside(number))
        return FormatMessage("%sに範囲外の数値が含まれています。", name.c_str());
    return {};
}

std::wstring CCheckLogic::CheckMonthSchedule(const std::array<bool, 12>& months,
                                             std::wstring_view days, std::wstring_view time,
                                             int* field) const {
    std::wstring message = AnyChecked(months, "実行する月が指定されていません。");
    // which is set before each group runs, so it names the group that gave the message; when
    // everything passes *field still receives 2.
    int which = 0;
    if (message.empty()) {
        which = 1;
        message = FirstOf([&] { return CheckRequired(days, L"実行日"); },
                          [&] { return CheckList(days, L"実行日", 1, 31); });
    }
    if (message.empty()) {
        which = 2;
        message = FirstOf([&] { return CheckRequired(time, L"実行時間"); },
                          [&] { return CheckTime(time); });
    }
    if (field != nullptr)
        *field = which;
    return message;
}

std::wstring CCheckLogic::CheckWeekSchedule(const std::array<bool, 7>& weekdays,
                                            std::wstring_view time, int* field) const {
    std::wstring message = AnyChecked(weekdays, "実行する曜日が指定されていません。");
    // Same scheme as the monthly check: 0 for the weekdays, 1 for the time.
    int which = 0;
    if (message.empty()) {
        which = 1;
        message = FirstOf([&] { return CheckRequired(time, L"実行時間"); },
                          [&] { return CheckTime(time); });
    }
    if (field != nullptr)
        *field = which;
    return message;
}

std::wstring CCheckLogic::CheckDaySchedule(std::wstring_view time) const {
    return FirstOf([&] { return CheckRequired(time, L"時刻"); }, [&] { return CheckTime(time); });
}

std::wstring CCheckLogic::CheckHourSchedule(HOUR_CHOICE choice, std::wstring_view n,
                                            std::wstring_view minutes) const {
    // Every minute needs no input; n may be 0, which EveryNMinutesSlot stores as every minute; an
    // unlisted choice passes.
    switch (choice) {
        case HOUR_EVERY_MINUTE:
            return {};
        case HOUR_EVERY_N_MINUTES:
            return FirstOf([&] { return CheckRequired(n, L"実行間隔"); },
                           [&] { return CheckNumber(n, L"実行間隔", 0, 59); });
        case HOUR_GIVEN_MINUTES:
            return FirstOf([&] { return CheckRequired(minutes, L"毎時実行する分"); },
                           [&] { return CheckList(minutes, L"毎時実行する分", 0, 59); });
    }
    return {};
}

std::wstring CCheckLogic::CheckScheduleName(std::wstring_view name) const {
    // Only an empty name is refused; unlike CheckRequired, a name of blanks passes.
    return name.empty() ? Translate("スケジュール名は必ず入力して下さい。") : std::wstring();
}

std::wstring CCheckLogic::CheckMailTime(std::wstring_view time) const {
    return FirstOf([&] { return CheckRequired(time, L"送信時刻"); },
                   [&] { return CheckTime(time); });
}

// Reuses the send-time label, with the minute checked as a number 0-59.
std::wstring CCheckLogic::CheckMailMinute(std::wstring_view minute) const {
    return FirstOf([&] { return CheckRequired(minute, L"送信時刻"); },
                   [&] { return CheckNumber(minute, L"送信時刻", 0, 59); });
}
