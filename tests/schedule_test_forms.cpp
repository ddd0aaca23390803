// What the settings application stores for each schedule kind and choice, how the editor reads
// the states back (older forms included), and the confirmation lines of the entry wizard.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ScheduleConfirmation.h"
#include "ScheduleForms.h"
#include "ScheduleKind.h"
#include "ScheduleState.h"
#include "text.h"

namespace {

using Months = std::array<bool, 12>;
using Weekdays = std::array<bool, 7>;

// Takes month numbers from 1 to 12 and marks index n-1, so {1, 7} marks indices 0 and 6.
Months MonthsOf(std::initializer_list<int> numbers) {
    Months months{};
    for (int n : numbers)
        months[n - 1] = true;
    return months;
}

// Uses the numbers directly as indices 0 to 6; the confirmation test shows that index 0 is listed
// as 日 and index 1 as 月.
Weekdays DaysOf(std::initializer_list<int> numbers) {
    Weekdays days{};
    for (int n : numbers)
        days[n] = true;
    return days;
}

std::string Narrow(const std::wstring& text) {
    return platform::ToUtf8(text);
}

// Each slot carries three strings. The timer holds six fields: second, minute, hour, day, month,
// weekday. The interval is the kind digit. The input is what the editor reads back. An unreadable
// time still keeps its text in the input, but the timer falls back to "0 * * * * *", which fires
// every minute.
TEST(ScheduleForms, EachKindAndChoiceStoresItsStringKindAndState) {
    struct Case {
        const char* what;
        SScheduleSlot slot;
        const wchar_t* timer;
        const wchar_t* interval;
        const wchar_t* input;
    };
    // In the weekly input, day i is written to the field i+2 places after the time, behind a field
    // that is always 0. Monthly input starts with 'M' and the months in ascending order, or "*"
    // when none is chosen. Every-n minutes lists the multiples of n below 60: for 7 that is 0, 7,
    // and so on up to 56. An n of 0, empty or not a number gives the every-minute timer.
    const Case cases[] = {
        {"daily", DaySlot(L"9:05"), L"0 5 9 * * *", L"2", L"9:05"},
        {"daily, two hour digits kept in the state", DaySlot(L"09:05"), L"0 5 9 * * *", L"2",
         L"09:05"},
        {"daily, unreadable time", DaySlot(L"7:5"), L"0 * * * * *", L"2", L"7:5"},
        {"weekly", WeekSlot(DaysOf({1, 5}), L"22:30"), L"0 30 22 * * 1,5", L"1",
         L"22:30\t0\t0\t1\t0\t0\t0\t1\t0"},
        {"weekly, no weekday", WeekSlot(DaysOf({}), L"22:30"), L"0 30 22 * * ", L"1",
         L"22:30\t0\t0\t0\t0\t0\t0\t0\t0"},
        {"weekly, unreadable time", WeekSlot(DaysOf({0, 6}), L"24:00"), L"0 * * * * *", L"1",
         L"24:00\t0\t1\t0\t0\t0\t0\t0\t1"},
        {"monthly", MonthSlot(MonthsOf({1, 7}), L"5,10,25-31", L"3:00"), L"0 0 3 5,10,25-31 1,7 *",
         L"0", L"M1,7\t5,10,25-31\t3:00"},
        {"monthly, months ascending", MonthSlot(MonthsOf({10, 1, 4, 7}), L"1", L"12:00"),
         L"0 0 12 1 1,4,7,10 *", L"0", L"M1,4,7,10\t1\t12:00"},
        {"monthly, no month", MonthSlot(MonthsOf({}), L"1", L"3:00"), L"0 0 3 1 * *", L"0",
         L"M*\t1\t3:00"},
        {"monthly, unreadable time", MonthSlot(MonthsOf({2}), L"1", L""), L"0 * * * * *", L"0",
         L"M2\t1\t"},
        {"every minute", EveryMinuteSlot(), L"0 * * * * *", L"3", L"0\t0\t"},
        {"every 20 minutes", EveryNMinutesSlot(L"20"), L"0 0,20,40 * * * *", L"3", L"1\tT20\t"},
        {"every 15 minutes", EveryNMinutesSlot(L"15"), L"0 0,15,30,45 * * * *", L"3", L"1\tT15\t"},
        {"every 7 minutes", EveryNMinutesSlot(L"7"), L"0 0,7,14,21,28,35,42,49,56 * * * *", L"3",
         L"1\tT7\t"},
        {"every 0 minutes counts as every minute", EveryNMinutesSlot(L"0"), L"0 * * * * *", L"3",
         L"1\tT0\t"},
        {"every n minutes, n not a number", EveryNMinutesSlot(L"x"), L"0 * * * * *", L"3",
         L"1\tTx\t"},
        {"every n minutes, n empty", EveryNMinutesSlot(L""), L"0 * * * * *", L"3", L"1\tT\t"},
        {"given minutes", GivenMinutesSlot(L"5,35-40"), L"0 5,35-40 * * * *", L"3",
         L"2\t0\t5,35-40"},
        {"always", FulltimeSlot(FULLTIME_ALWAYS), L"A", L"4", L"A"},
        {"never", FulltimeSlot(FULLTIME_NEVER), L"N", L"4", L"N"},
        {"at start", FulltimeSlot(FULLTIME_AT_START), L"S", L"4", L"S"},
        {"new schedule", NewSlot(), L"", L"2", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.slot.timer, c.timer);
        EXPECT_EQ(c.slot.interval, c.interval);
        EXPECT_EQ(c.slot.input, c.input);
    }
}

// For a valid time the daily timer drops the hour's leading zero. The hourly form copies the
// minute text as typed ("05" stays "05"). Any value the checks would refuse gives a result that
// tests false.
TEST(ScheduleForms, MailFormsRefuseWhatCannotBeRead) {
    EXPECT_EQ(MailDailySchedule(L"23:59"), L"0 59 23 * * *");
    EXPECT_EQ(MailDailySchedule(L"7:00"), L"0 0 7 * * *");
    EXPECT_EQ(MailHourlySchedule(L"05"), L"0 05 * * * *");
    EXPECT_EQ(MailHourlySchedule(L"0"), L"0 0 * * * *");
    for (const wchar_t* time : {L"", L"24:00", L"7:5", L"12:00x"})
        EXPECT_FALSE(MailDailySchedule(time)) << Narrow(time);
    for (const wchar_t* minute : {L"", L"60", L"-1", L"5 "})
        EXPECT_FALSE(MailHourlySchedule(minute)) << Narrow(minute);
}

// Only a single character from '0' to '4' is a kind. Anything else gives -1, including a null
// pointer, longer text and trailing spaces.
TEST(ScheduleKind, OnlyOneDigitZeroToFourIsAKind) {
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ(ReadScheduleKind(std::wstring(1, static_cast<wchar_t>(L'0' + kind))), kind);
    for (const wchar_t* text : {L"", L"5", L"02", L"-1", L"2 ", L"A"})
        EXPECT_EQ(ReadScheduleKind(text), -1) << Narrow(text);
    EXPECT_EQ(ReadScheduleKind(static_cast<const wchar_t*>(nullptr)), -1);
}

// Without the leading 'M' the older form holds just the days and the time, and all twelve months
// read as chosen. Items in the month list that are not a plain number from 1 to 12 are skipped.
TEST(ScheduleState, MonthStateReadsBothFormsAndIgnoresForeignMonthItems) {
    struct Case {
        const wchar_t* input;
        Months months;
        const wchar_t* days;
        const wchar_t* time;
    };
    const Case cases[] = {
        {L"M1,7\t5,10,25-31\t3:00", MonthsOf({1, 7}), L"5,10,25-31", L"3:00"},
        {L"1,15\t08:00", MonthsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), L"1,15", L"08:00"},
        {L"M*\t1\t3:00", MonthsOf({}), L"1", L"3:00"},
        {L"M1,x,13,0,12,2-3\t1\t3:00", MonthsOf({1, 12}), L"1", L"3:00"},
        {L"M5", MonthsOf({5}), L"", L""},
        {L"", MonthsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.input));
        const SMonthState state = ReadMonthState(c.input);
        EXPECT_EQ(state.months, c.months);
        EXPECT_EQ(state.days, c.days);
        EXPECT_EQ(state.time, c.time);
    }
}

// Reading uses the same layout as writing: the field right after the time is skipped, and day i is
// checked when the field i+2 places on is "1".
TEST(ScheduleState, WeekStateChecksTheDaysFlaggedOne) {
    SWeekState state = ReadWeekState(L"22:30\t0\t0\t1\t0\t0\t0\t1\t0");
    EXPECT_EQ(state.time, L"22:30");
    EXPECT_EQ(state.weekdays, DaysOf({1, 5}));
    state = ReadWeekState(L"8:00\t0\t1\t1");  // cut short: the missing days are unchecked
    EXPECT_EQ(state.time, L"8:00");
    EXPECT_EQ(state.weekdays, DaysOf({0, 1}));
}

// The first character picks the choice. Choice 1 takes n after a 'T' exactly as typed. The older
// one-digit codes 0 to 3 stand for 2, 5, 10 and 30 minutes; any other code leaves n empty. Input
// that is empty or starts with any other character gives no state.
TEST(ScheduleState, HourStateSelectsTheChoiceByItsFirstCharacter) {
    struct Case {
        const wchar_t* input;
        HOUR_CHOICE choice;
        const wchar_t* n;
        const wchar_t* minutes;
    };
    const Case cases[] = {
        {L"0\t0\t", HOUR_EVERY_MINUTE, L"", L""},
        {L"1\tT20\t", HOUR_EVERY_N_MINUTES, L"20", L""},
        {L"1\tT0\t", HOUR_EVERY_N_MINUTES, L"0", L""},
        {L"1\t0", HOUR_EVERY_N_MINUTES, L"2", L""},
        {L"1\t1", HOUR_EVERY_N_MINUTES, L"5", L""},
        {L"1\t2", HOUR_EVERY_N_MINUTES, L"10", L""},
        {L"1\t3", HOUR_EVERY_N_MINUTES, L"30", L""},
        {L"1\t7", HOUR_EVERY_N_MINUTES, L"", L""},
        {L"2\t0\t5,35-40", HOUR_GIVEN_MINUTES, L"", L"5,35-40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.input));
        const auto state = ReadHourState(c.input);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->choice, c.choice);
        EXPECT_EQ(state->n, c.n);
        EXPECT_EQ(state->minutes, c.minutes);
    }
    for (const wchar_t* input : {L"", L"3\t0\t", L"A", L"9:05"})
        EXPECT_FALSE(ReadHourState(input)) << Narrow(input);
}

// Round trips show that the editor gets back exactly what each tab stored, including the leading
// zero of "05".
TEST(ScheduleState, WhatATabStoresReadsBackAsTheTabShowedIt) {
    const Months months = MonthsOf({2, 11});
    const SMonthState month = ReadMonthState(MonthSlot(months, L"1-3,28", L"23:05").input);
    EXPECT_EQ(month.months, months);
    EXPECT_EQ(month.days, L"1-3,28");
    EXPECT_EQ(month.time, L"23:05");

    const Weekdays days = DaysOf({0, 3, 6});
    const SWeekState week = ReadWeekState(WeekSlot(days, L"7:45").input);
    EXPECT_EQ(week.weekdays, days);
    EXPECT_EQ(week.time, L"7:45");

    EXPECT_EQ(ReadHourState(EveryNMinutesSlot(L"05").input)->n, L"05");
    EXPECT_EQ(ReadHourState(GivenMinutesSlot(L"0,30").input)->minutes, L"0,30");
    EXPECT_EQ(ReadHourState(EveryMinuteSlot().input)->choice, HOUR_EVERY_MINUTE);

    for (FULLTIME_CHOICE choice : {FULLTIME_ALWAYS, FULLTIME_NEVER, FULLTIME_AT_START})
        EXPECT_EQ(ReadFulltimeChoice(FulltimeSlot(choice).timer), choice);
    // Any timer other than the three letters reads as "always", whether empty or a six-field
    // timer.
    EXPECT_EQ(ReadFulltimeChoice(L""), FULLTIME_ALWAYS);
    EXPECT_EQ(ReadFulltimeChoice(L"0 5 9 * * *"), FULLTIME_ALWAYS);
}

// Month lines accept both month forms. Week lines join the checked days with 、 from index 0 on. An
// old hour code is shown as its minutes (3 as 30). Unknown kinds and an unreadable hour state give
// an empty line. An empty fulltime input gives the start-up line, even though ReadFulltimeChoice
// reads empty as "always".
TEST(ScheduleConfirmation, LineChosenByKindAndState) {
    struct Case {
        int kind;
        const wchar_t* input;
        const wchar_t* line;
    };
    const Case cases[] = {
        {0, L"M1,7\t5,10,25-31\t3:00",
         L"毎月[5,10,25-31]日の[3:00]にミラーリングを実行します。\r\n"},
        {0, L"1,15\t08:00", L"毎月[1,15]日の[08:00]にミラーリングを実行します。\r\n"},
        {1, L"22:30\t0\t0\t1\t0\t0\t0\t1\t0",
         L"毎週[月、金]曜日の[22:30]にミラーリングを実行します。\r\n"},
        {1, L"6:00\t0\t1\t1\t1\t1\t1\t1\t1",
         L"毎週[日、月、火、水、木、金、土]曜日の[6:00]にミラーリングを実行します。\r\n"},
        {2, L"9:05", L"毎日[9:05]にミラーリングを実行します。\r\n"},
        {3, L"0\t0\t", L"毎分ミラーリングを実行します。\r\n"},
        {3, L"1\tT20\t", L"[20]分毎にミラーリングを実行します。\r\n"},
        {3, L"1\t3", L"[30]分毎にミラーリングを実行します。\r\n"},
        {3, L"2\t0\t5,35", L"毎時、[5,35]分にミラーリングを実行します。\r\n"},
        {3, L"x", L""},
        {4, L"A", L"常にミラーリングを実行します。\r\n"},
        {4, L"N", L"ミラーリングを行いません。\r\n"},
        {4, L"S", L"Windows起動時にミラーリングを行います。\r\n"},
        {4, L"", L"Windows起動時にミラーリングを行います。\r\n"},
        {5, L"A", L""},
        {-1, L"9:05", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + Narrow(c.input));
        EXPECT_EQ(ConfirmationLine(c.kind, c.input), c.line);
    }
}

// The name is copied verbatim, so "100%s" comes out unchanged rather than being treated as a
// format string.
TEST(ScheduleConfirmation, TextNamesTheScheduleThenDescribesIt) {
    EXPECT_EQ(ConfirmationText(L"スケジュール１", 2, L"9:05"),
              L"スケジュール名　　：スケジュール１\r\n"
              L"スケジュール設定　：毎日[9:05]にミラーリングを実行します。\r\n");
    EXPECT_EQ(ConfirmationText(L"100%s", 4, L"N"),
              L"スケジュール名　　：100%s\r\nスケジュール設定　：ミラーリングを行いません。\r\n");
}

}  // namespace
