// The input checks of the schedule editor, the schedule name and the mail page: which message a
// value gets, when several rules apply the first in the order the user is told.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "CCheckLogic.h"
#include "text.h"

namespace {

// Converts wide text to UTF-8, because SCOPED_TRACE and the gtest stream messages below show
// narrow strings.
std::string Narrow(std::wstring_view text) {
    return platform::ToUtf8(text);
}

// One shared instance serves every test in this file; each check is called through a const object,
// so no test sees state left by another.
const CCheckLogic kCheck;

// The time-of-day messages are kept as constants so that the per-value test and the per-tab test
// below expect the very same text.
constexpr const wchar_t* kMalformed = L"時刻の書式が不正です。正しく入力して下さい。";
constexpr const wchar_t* kNoSeparator = L"区切り文字\":\"が必要です。";
constexpr const wchar_t* kHour24 = L"２４時以上は入力出来ません。正しく入力して下さい。";
constexpr const wchar_t* kMinute60 = L"６０分以上は入力出来ません。正しく入力して下さい。";
constexpr const wchar_t* kTrailing = L"末尾に不正な文字があります。正しく入力して下さい。";

// The cases show this order of rules. A value that does not start with an ASCII digit gets
// kMalformed. One or two digits not followed by ':' get kNoSeparator, as with "930", "9a:00" and
// "123:00". Fewer than two minute digits give kMalformed, even with junk after them ("9:5x"). Then
// comes the hour limit, then the minute limit, and only then trailing text.
TEST(CCheckLogic, TimeOfDayMessagesInTheirOrder) {
    struct Case {
        const wchar_t* text;
        const wchar_t* message;  // empty: accepted
    };
    // Ordered as the accepted values first, then one group per message. "99:99" shows that the
    // hour limit is reported before the minute limit.
    const Case cases[] = {
        {L"9:05", L""},
        {L"09:05", L""},
        {L"0:00", L""},
        {L"23:59", L""},
        {L"10:300", kMinute60},  // the whole number from the minute on, not trailing text
        {L"7:5", kMalformed},
        {L"24:00", kHour24},
        {L"99:99", kHour24},
        {L"12:60", kMinute60},
        {L"9:05x", kTrailing},
        {L"9:05 ", kTrailing},
        {L"9:5x", kMalformed},
        {L"9:", kMalformed},
        {L"", kMalformed},
        {L" 9:05", kMalformed},
        {L"a9:05", kMalformed},
        {L"９:05", kMalformed},  // only ASCII digits
        {L"930", kNoSeparator},
        {L"9.30", kNoSeparator},
        {L"123:00", kNoSeparator},
        {L"9a:00", kNoSeparator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(kCheck.CheckTime(c.text), c.message);
        int hour = -1;
        int minute = -1;
        // ParseTime must succeed exactly when CheckTime returns an empty message; `*c.message ==
        // 0` tests for that empty string.
        EXPECT_EQ(kCheck.ParseTime(c.text, &hour, &minute), *c.message == 0);
    }
    // On success the hour and minute come back as numbers, so the leading zero of "09" is dropped.
    int hour = -1;
    int minute = -1;
    ASSERT_TRUE(kCheck.ParseTime(L"09:05", &hour, &minute));
    EXPECT_EQ(hour, 9);
    EXPECT_EQ(minute, 5);
}

// Values made only of spaces, tabs, line breaks or the ideographic space U+3000 count as missing.
// The message is the field label followed by a fixed suffix.
TEST(CCheckLogic, RequiredIgnoresLeadingWhiteSpace) {
    for (const wchar_t* blank : {L"", L" ", L"\t \r\n", L"\u3000"})
        EXPECT_EQ(kCheck.CheckRequired(blank, L"時刻"), L"時刻は必ず入力して下さい。")
            << Narrow(blank);
    // Any non-blank character after leading blanks is enough, including a digit after U+3000.
    for (const wchar_t* text : {L"x", L"  9:05", L"\u30009"})
        EXPECT_EQ(kCheck.CheckRequired(text, L"時刻"), L"") << Narrow(text);
}

// Characters other than ASCII digits come first and get the "from min to max" message; a leading
// minus or space counts as such a character. Then the upper limit is checked, then the lower one.
// Leading zeros are allowed.
TEST(CCheckLogic, WholeNumberMessages) {
    struct Case {
        const wchar_t* text;
        int min;
        int max;
        const wchar_t* message;
    };
    // A 20-digit value still reports "too large" rather than wrapping around to some smaller
    // number.
    const Case cases[] = {
        {L"0", 0, 59, L""},
        {L"59", 0, 59, L""},
        {L"007", 0, 59, L""},
        {L"", 0, 59, L""},  // reads as 0; the required check comes first
        {L"60", 0, 59, L"実行間隔は数値が大きすぎます。59以下の数値で入力して下さい。"},
        {L"99999999999999999999", 0, 59,
         L"実行間隔は数値が大きすぎます。59以下の数値で入力して下さい。"},
        {L"0", 1, 30, L"実行間隔は数値が小さすぎます。1以上の数値で入力して下さい。"},
        {L"5a", 0, 59, L"実行間隔は0から59までの数値で入力して下さい。"},
        {L"-1", 0, 59, L"実行間隔は0から59までの数値で入力して下さい。"},
        {L" 5", 0, 59, L"実行間隔は0から59までの数値で入力して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(kCheck.CheckNumber(c.text, L"実行間隔", c.min, c.max), c.message);
    }
}

// Characters other than digits, ',' and '-' are reported first, each named in brackets (",,x"
// gives [x], not [,,]). Next come doubled separators, which outrank the chained-hyphen message
// ("5--6"). Then comes a leading or trailing comma or hyphen; a lone "," counts as leading. The
// list is read left to right, so "1-99-5" fails on 99 before its second hyphen is reached.
TEST(CCheckLogic, ListMessagesInTheirOrder) {
    struct Case {
        const wchar_t* text;
        const wchar_t* message;
    };
    // A range may run from high to low, and an empty list passes because emptiness is the required
    // check's job.
    const Case cases[] = {
        {L"5,10,25-31", L""},
        {L"31-25", L""},  // a range may run backwards
        {L"1", L""},
        {L"", L""},
        {L"1-3-5", L"実行日にハイフンが連続している箇所が含まれています。"},
        {L"5,,6", L"実行日の書式[,,]が間違っています。"},
        {L"5--6", L"実行日の書式[--]が間違っています。"},
        {L"5,-6", L"実行日の書式[,-]が間違っています。"},
        {L"5-,6", L"実行日の書式[-,]が間違っています。"},
        {L"5,,-6", L"実行日の書式[,,]が間違っています。"},
        {L",5", L"実行日がカンマから始まっています。"},
        {L"5,", L"実行日がカンマで終わっています。"},
        {L",", L"実行日がカンマから始まっています。"},
        {L"-5", L"実行日がハイフンから始まっています。"},
        {L"5-", L"実行日がハイフンで終わっています。"},
        {L"0,32", L"実行日に範囲外の数値が含まれています。"},
        {L"32", L"実行日に範囲外の数値が含まれています。"},
        {L"1-32", L"実行日に範囲外の数値が含まれています。"},
        {L"0-5", L"実行日に範囲外の数値が含まれています。"},
        {L"1-99-5", L"実行日に範囲外の数値が含まれています。"},  // range before second hyphen
        {L"1,99999999999999999999", L"実行日に範囲外の数値が含まれています。"},
        {L"5a", L"実行日に指定外の文字[a]があります。"},
        {L"5 ,6", L"実行日に指定外の文字[ ]があります。"},
        {L",,x", L"実行日に指定外の文字[x]があります。"},  // characters before pairs
        {L"５", L"実行日に指定外の文字[５]があります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(kCheck.CheckList(c.text, L"実行日", 1, 31), c.message);
    }
    // The same check serves the hourly minutes with the bounds 0 to 59, so here 0 is accepted.
    EXPECT_EQ(kCheck.CheckList(L"0,59", L"毎時実行する分", 0, 59), L"");
}

// Each tab checks its fields in screen order and returns the first failure. For the hour tab, the
// selected choice decides which one field is checked; "x" in the unused field never surfaces.
TEST(CCheckLogic, EachTabReportsItsFirstFailingField) {
    // A single true entry is enough to pass the "nothing selected" rule; all-false arrays trigger
    // it.
    const std::array<bool, 12> noMonth{};
    std::array<bool, 12> january{};
    january[0] = true;
    const std::array<bool, 7> noDay{};
    std::array<bool, 7> monday{};
    monday[1] = true;

    struct Case {
        const char* what;
        std::wstring message;
        const wchar_t* expected;
    };
    // The checks run while the table is built, and their results are kept as std::wstring; the
    // loop below only compares them.
    const Case cases[] = {
        {"month: no month", kCheck.CheckMonthSchedule(noMonth, L"x", L"x"),
         L"実行する月が指定されていません。"},
        {"month: no days", kCheck.CheckMonthSchedule(january, L" ", L""),
         L"実行日は必ず入力して下さい。"},
        {"month: day out of range", kCheck.CheckMonthSchedule(january, L"0", L""),
         L"実行日に範囲外の数値が含まれています。"},
        {"month: no time", kCheck.CheckMonthSchedule(january, L"5", L""),
         L"実行時間は必ず入力して下さい。"},
        {"month: bad time", kCheck.CheckMonthSchedule(january, L"5", L"24:00"), kHour24},
        {"month: accepted", kCheck.CheckMonthSchedule(january, L"5,10,25-31", L"3:00"), L""},
        {"week: no weekday", kCheck.CheckWeekSchedule(noDay, L""),
         L"実行する曜日が指定されていません。"},
        {"week: no time", kCheck.CheckWeekSchedule(monday, L""), L"実行時間は必ず入力して下さい。"},
        {"week: bad time", kCheck.CheckWeekSchedule(monday, L"7:5"), kMalformed},
        {"week: accepted", kCheck.CheckWeekSchedule(monday, L"22:30"), L""},
        {"day: new schedule", kCheck.CheckDaySchedule(L""), L"時刻は必ず入力して下さい。"},
        {"day: bad time", kCheck.CheckDaySchedule(L"930"), kNoSeparator},
        {"day: accepted", kCheck.CheckDaySchedule(L"9:05"), L""},
        {"hour: every minute checks nothing",
         kCheck.CheckHourSchedule(HOUR_EVERY_MINUTE, L"x", L"x"), L""},
        {"hour: no n", kCheck.CheckHourSchedule(HOUR_EVERY_N_MINUTES, L"", L"x"),
         L"実行間隔は必ず入力して下さい。"},
        {"hour: n too large", kCheck.CheckHourSchedule(HOUR_EVERY_N_MINUTES, L"60", L""),
         L"実行間隔は数値が大きすぎます。59以下の数値で入力して下さい。"},
        {"hour: n = 0 accepted", kCheck.CheckHourSchedule(HOUR_EVERY_N_MINUTES, L"0", L""), L""},
        {"hour: no minutes", kCheck.CheckHourSchedule(HOUR_GIVEN_MINUTES, L"x", L""),
         L"毎時実行する分は必ず入力して下さい。"},
        {"hour: minute out of range", kCheck.CheckHourSchedule(HOUR_GIVEN_MINUTES, L"", L"60"),
         L"毎時実行する分に範囲外の数値が含まれています。"},
        {"hour: minutes accepted", kCheck.CheckHourSchedule(HOUR_GIVEN_MINUTES, L"", L"0,30"), L""},
        {"name: empty", kCheck.CheckScheduleName(L""), L"スケジュール名は必ず入力して下さい。"},
        {"name: given", kCheck.CheckScheduleName(L"夜間"), L""},
        {"mail: no time", kCheck.CheckMailTime(L""), L"送信時刻は必ず入力して下さい。"},
        {"mail: bad time", kCheck.CheckMailTime(L"25:00"), kHour24},
        {"mail: time accepted", kCheck.CheckMailTime(L"8:00"), L""},
        {"mail: no minute", kCheck.CheckMailMinute(L""), L"送信時刻は必ず入力して下さい。"},
        {"mail: minute too large", kCheck.CheckMailMinute(L"60"),
         L"送信時刻は数値が大きすぎます。59以下の数値で入力して下さい。"},
        {"mail: minute accepted", kCheck.CheckMailMinute(L"30"), L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected) << c.what;
    // The caption constant is compared by content with EXPECT_STREQ, since two pointers to equal
    // text need not be equal.
    EXPECT_STREQ(CCheckLogic::kCaption, L"Sorvaneの設定");
}

}  // namespace
