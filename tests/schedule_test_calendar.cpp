// The schedule evaluator against a clock the test moves: when each kind of schedule string is
// due, that one due time fires once, and that nothing (impossible, malformed or missing
// schedules) hangs it or ends a worker.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CScheduler.h"
#include "LocalSeconds.h"
#include "text.h"

namespace {

using namespace std::chrono_literals;

// Fills only the date and time fields; the weekday and milliseconds stay zero.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

class Scheduler : public ::testing::Test {
  protected:
    CScheduler Make() {
        // Both clock lambdas read the fixture's members at call time, so moving `m_now` or
        // `m_processAge` after Make changes what the scheduler sees.
        return CScheduler(CScheduler::SClock{[this] { return FromLocalSeconds(m_now); },
                                             [this] { return m_processAge; }});
    }
    void SetNow(const SYSTEMTIME& t) { m_now = ToLocalSeconds(t); }

    // The worker's loop from now until `until`: a check every `step` seconds, and after each due
    // answer (a run) SetNextTime again. The times of the due answers.
    std::vector<std::wstring> DueTimes(CScheduler& scheduler, const SYSTEMTIME& until,
                                       int step = 1) {
        std::vector<std::wstring> due;
        scheduler.SetNextTime();
        // `m_now` is advanced in place, so when this returns the fixture clock stands one step
        // past `until`, and later checks in the same test start from there.
        for (const std::int64_t end = ToLocalSeconds(until); m_now <= end; m_now += step) {
            const int answer = scheduler.CheckSchedule();
            // -1 is an error answer; no check in the loop may give one.
            EXPECT_NE(answer, -1);
            if (answer == 0)
                continue;
            // Records the check time, not the scheduled time; with a step that does not land on
            // the due second the two differ.
            due.push_back(Text(m_now));
            scheduler.SetNextTime();
        }
        return due;
    }

    // Same 19-character form as GetNextTime, so the two compare directly as strings.
    static std::wstring Text(std::int64_t seconds) {
        const SYSTEMTIME t = FromLocalSeconds(seconds);
        wchar_t text[32];
        swprintf(text, 32, L"%04d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                 t.wMinute, t.wSecond);
        return text;
    }

    std::int64_t m_now = ToLocalSeconds(At(2024, 5, 1));  // a Wednesday
    // Five seconds of process age counts as a young process for the "S" schedule.
    std::chrono::seconds m_processAge = 5s;
};

TEST_F(Scheduler, NextTimeOfSixFieldStrings) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> schedules;
        SYSTEMTIME now;
        // Fields are seconds, minute, hour, day, month, weekday; the next time is always strictly
        // after now, so 09:05:00 at exactly 09:05:00 moves to the next day.
        const wchar_t* next;  // empty: never
    };
    // Weekday 1,5 from Wednesday 1 May at 23:00 gives Friday 3 May; a backwards range such as 31-2
    // means days 31, 1 and 2.
    const Case cases[] = {
        {"daily, later today", {L"0 5 9 * * *"}, At(2024, 5, 1, 9, 4, 59), L"2024/05/01 09:05:00"},
        {"daily, strictly after now",
         {L"0 5 9 * * *"},
         At(2024, 5, 1, 9, 5, 0),
         L"2024/05/02 09:05:00"},
        {"every 20 minutes",
         {L"0 0,20,40 * * * *"},
         At(2024, 5, 1, 10, 20),
         L"2024/05/01 10:40:00"},
        {"every 20 minutes, next hour",
         {L"0 0,20,40 * * * *"},
         At(2024, 5, 1, 10, 59, 59),
         L"2024/05/01 11:00:00"},
        {"seconds field honoured",
         {L"30 * * * * *"},
         At(2024, 5, 1, 10, 0, 0),
         L"2024/05/01 10:00:30"},
        {"weekly Monday and Friday",
         {L"0 30 22 * * 1,5"},
         At(2024, 5, 1, 23),
         L"2024/05/03 22:30:00"},
        {"weekly, Friday evening passed",
         {L"0 30 22 * * 1,5"},
         At(2024, 5, 3, 22, 31),
         L"2024/05/06 22:30:00"},
        {"monthly day list and months",
         {L"0 0 3 5,10,25-31 1,7 *"},
         At(2024, 1, 31, 3),
         L"2024/07/05 03:00:00"},
        {"monthly range", {L"0 0 3 5,10,25-31 1,7 *"}, At(2024, 1, 10, 4), L"2024/01/25 03:00:00"},
        {"day 31 skips short months", {L"0 0 0 31 * *"}, At(2024, 4, 1), L"2024/05/31 00:00:00"},
        {"backwards day range wraps round",
         {L"0 0 12 31-2 * *"},
         At(2024, 1, 3),
         L"2024/01/31 12:00:00"},
        {"backwards day range, its far end",
         {L"0 0 12 31-2 * *"},
         At(2024, 2, 1, 13),
         L"2024/02/02 12:00:00"},
        {"backwards minute range",
         {L"0 50-10 * * * *"},
         At(2024, 5, 1, 10, 11),
         L"2024/05/01 10:50:00"},
        {"year boundary", {L"0 0 0 1 1 *"}, At(2024, 12, 31, 23, 59, 59), L"2025/01/01 00:00:00"},
        {"29 February", {L"0 0 0 29 2 *"}, At(2025, 3, 1), L"2028/02/29 00:00:00"},
        {"29 February on a Monday, years ahead",
         {L"0 0 0 29 2 1"},
         At(2024, 3, 1),
         L"2044/02/29 00:00:00"},
        {"leading zeros", {L"00 0005 09 * * *"}, At(2024, 5, 1), L"2024/05/01 09:05:00"},
        {"several: the earliest",
         {L"0 0 9 * * *", L"N", L"0 0 8 * * *"},
         At(2024, 5, 1, 7),
         L"2024/05/01 08:00:00"},
        {"several with a malformed one",
         {L"0 75 * * * *", L"0 0 8 * * *"},
         At(2024, 5, 1, 7),
         L"2024/05/01 08:00:00"},
        {"31 February never comes", {L"0 0 0 31 2 *"}, At(2024, 1, 1), L""},
        {"weekly with no weekday", {L"0 30 22 * * "}, At(2024, 1, 1), L""},
        {"never", {L"N"}, At(2024, 1, 1), L""},
        {"nothing held", {}, At(2024, 1, 1), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNow(c.now);
        CScheduler scheduler = Make();
        for (const wchar_t* schedule : c.schedules)
            scheduler.AddSchedule(schedule);
        // SetNextTime answers 1 when some schedule has a next time and 0 when none has;
        // GetNextTime is then the empty string.
        EXPECT_EQ(scheduler.SetNextTime(), *c.next ? 1u : 0u);
        EXPECT_STREQ(scheduler.GetNextTime(), c.next);
    }
}

TEST_F(Scheduler, DailyFiresOnceAtItsTimeAndNotAgainUntilTheNextDay) {
    SetNow(At(2024, 5, 1, 8));
    CScheduler scheduler = Make();
    ASSERT_EQ(scheduler.AddSchedule(L"0 5 9 * * *"), 0);
    scheduler.SetNextTime();
    EXPECT_STREQ(scheduler.GetNextTime(), L"2024/05/01 09:05:00");
    // Starting at 08:00 and running to 10:00 the next day covers two due times, each reported
    // once.
    EXPECT_EQ(DueTimes(scheduler, At(2024, 5, 2, 10)),
              (std::vector<std::wstring>{L"2024/05/01 09:05:00", L"2024/05/02 09:05:00"}));
}

TEST_F(Scheduler, OneDueTimeFiresOnceEvenWithoutSetNextTime) {
    SetNow(At(2024, 5, 1, 9, 4, 59));
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"0 5 9 * * *");
    scheduler.SetNextTime();
    EXPECT_EQ(scheduler.CheckSchedule(), 0);
    SetNow(At(2024, 5, 1, 9, 5, 0));
    // The due answer itself moves the next time to the following day, so later checks that day
    // give 0 with no SetNextTime.
    EXPECT_EQ(scheduler.CheckSchedule(), 1);
    EXPECT_STREQ(scheduler.GetNextTime(), L"2024/05/02 09:05:00");
    EXPECT_EQ(scheduler.CheckSchedule(), 0);
    SetNow(At(2024, 5, 1, 9, 5, 30));
    EXPECT_EQ(scheduler.CheckSchedule(), 0);
}

TEST_F(Scheduler, WeeklyMondayAndFriday) {
    SetNow(At(2024, 5, 1));
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"0 30 22 * * 1,5");
    // A 10-second step still lands on 22:30:00 exactly, because the run starts at midnight.
    EXPECT_EQ(DueTimes(scheduler, At(2024, 5, 11), 10),
              (std::vector<std::wstring>{L"2024/05/03 22:30:00", L"2024/05/06 22:30:00",
                                         L"2024/05/10 22:30:00"}));
}

TEST_F(Scheduler, MonthlyDayListAndRangeInTheChosenMonths) {
    SetNow(At(2024, 1, 1));
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"0 0 3 5,10,29-31 2,7 *");
    // In 2024 February has a 29th but no 30th or 31st, so 29-31 yields only one February day and
    // three July days.
    EXPECT_EQ(DueTimes(scheduler, At(2024, 8, 1), 60),
              (std::vector<std::wstring>{L"2024/02/05 03:00:00", L"2024/02/10 03:00:00",
                                         L"2024/02/29 03:00:00", L"2024/07/05 03:00:00",
                                         L"2024/07/10 03:00:00", L"2024/07/29 03:00:00",
                                         L"2024/07/30 03:00:00", L"2024/07/31 03:00:00"}));
}

TEST_F(Scheduler, EveryTwentyMinutes) {
    // Starting one second after 10:00 leaves 10:00 out of the due list.
    SetNow(At(2024, 5, 1, 10, 0, 1));
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"0 0,20,40 * * * *");
    EXPECT_EQ(DueTimes(scheduler, At(2024, 5, 1, 11, 0, 0)),
              (std::vector<std::wstring>{L"2024/05/01 10:20:00", L"2024/05/01 10:40:00",
                                         L"2024/05/01 11:00:00"}));
}

TEST_F(Scheduler, AlwaysIsDueOnceAfterEachSetNextTime) {
    SetNow(At(2024, 5, 1, 12));
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"A");
    EXPECT_EQ(scheduler.SetNextTime(), 1u);
    // "A" is due at the current time itself.
    EXPECT_STREQ(scheduler.GetNextTime(), L"2024/05/01 12:00:00");
    EXPECT_EQ(scheduler.CheckSchedule(), 1);
    EXPECT_EQ(scheduler.CheckSchedule(), 0) << "not again until the run is over";
    m_now += 600;
    EXPECT_EQ(scheduler.CheckSchedule(), 0);
    scheduler.SetNextTime();
    EXPECT_EQ(scheduler.CheckSchedule(), 1);
    // The worker's loop: due again after every run.
    EXPECT_EQ(DueTimes(scheduler, At(2024, 5, 1, 12, 20), 60).size(), 11u);
}

TEST_F(Scheduler, NeverIsNeverDue) {
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"N");
    EXPECT_EQ(scheduler.SetNextTime(), 0u);
    EXPECT_STREQ(scheduler.GetNextTime(), L"");
    // Stepping 30 seconds across two days never gives a due answer.
    EXPECT_TRUE(DueTimes(scheduler, At(2024, 5, 3), 30).empty());
}

TEST_F(Scheduler, AtStartIsDueOnceWhenAddedEarlyInTheProcess) {
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"S");
    scheduler.SetNextTime();
    // With the process 5 seconds old, "S" is due now, at the fixture's starting midnight.
    EXPECT_STREQ(scheduler.GetNextTime(), L"2024/05/01 00:00:00");
    EXPECT_EQ(scheduler.CheckSchedule(), 1);
    // After it fires there is no next time at all.
    EXPECT_STREQ(scheduler.GetNextTime(), L"");
    EXPECT_TRUE(DueTimes(scheduler, At(2024, 5, 1, 0, 1)).empty());
    // Settings reloaded while still young: the start run has been made.
    scheduler.Clear();
    scheduler.AddSchedule(L"S");
    // After Clear and a new "S" the start run is not repeated, though the process is still young.
    EXPECT_TRUE(DueTimes(scheduler, At(2024, 5, 1, 0, 2)).empty());

    // Added early, first checked much later: still once.
    CScheduler late = Make();
    late.AddSchedule(L"S");
    m_processAge = 3600s;
    m_now += 3600;
    // `late` was added while young, so it fires once even when first checked an hour later without
    // SetNextTime.
    EXPECT_EQ(late.CheckSchedule(), 1);
    EXPECT_EQ(late.CheckSchedule(), 0);

    // A scheduler made after the first minute (a reload later on) never fires it.
    CScheduler reloaded = Make();
    reloaded.AddSchedule(L"S");
    // Made when the process is an hour old, so "S" has no due time.
    EXPECT_EQ(reloaded.SetNextTime(), 0u);
    EXPECT_TRUE(DueTimes(reloaded, At(2024, 5, 1, 1, 2)).empty());
}

TEST_F(Scheduler, AtStartBesideAnotherScheduleKeepsTheOther) {
    SetNow(At(2024, 5, 1, 9));
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"S");
    scheduler.AddSchedule(L"0 5 9 * * *");
    // 09:00 is the start run and 09:05 the daily schedule, each once.
    EXPECT_EQ(DueTimes(scheduler, At(2024, 5, 1, 10)),
              (std::vector<std::wstring>{L"2024/05/01 09:00:00", L"2024/05/01 09:05:00"}));
}

TEST_F(Scheduler, ImpossibleDateNeverFiresAndDoesNotHang) {
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"0 0 0 31 2 *");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(scheduler.SetNextTime(), 0u);
    // The search for a 31 February must give up quickly instead of scanning years.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_STREQ(scheduler.GetNextTime(), L"");
    EXPECT_TRUE(DueTimes(scheduler, At(2024, 5, 2), 60).empty());
}

TEST_F(Scheduler, MalformedStringsAreNeverDueAndNeverEndTheWorker) {
    const wchar_t* malformed[] = {
        L"x",
        L"a",
        L"0 5 9 * *",
        L"0 5 9 * * * *",
        L"0 60 * * * *",
        L"0 5 24 * * *",
        L"0 5 9 0 * *",
        L"0 5 9 32 * *",
        L"0 5 9 * 13 *",
        L"0 5 9 * * 7",
        L"0 */5 * * * *",
        L"0 5  9 * * *",
        L" 0 5 9 * * *",
        L"0 1-2-3 * * * *",
        L"0 ,5 * * * *",
        L"0 5, * * * *",
        L"0 - * * * *",
        L"0 5 9 * * * ",
        L"0 ",
        L"0 99999999999 * * * *",
    };
    // `m_now` keeps moving across entries, three hours per string, so later strings are tried at
    // later times.
    for (const wchar_t* text : malformed) {
        SCOPED_TRACE(platform::ToUtf8(text));
        CScheduler scheduler = Make();
        // Wrong field counts, out-of-range values, doubled or leading spaces, steps, empty list
        // items, broken ranges and an overflowing number are all rejected with -1.
        EXPECT_EQ(scheduler.AddSchedule(text), -1);
        EXPECT_EQ(scheduler.SetNextTime(), 0u);
        EXPECT_STREQ(scheduler.GetNextTime(), L"");
        for (int i = 0; i < 3; ++i, m_now += 3600)
            EXPECT_EQ(scheduler.CheckSchedule(), 0);
    }
    CScheduler empty = Make();
    // Null and empty input are accepted as adding nothing rather than as errors.
    EXPECT_EQ(empty.AddSchedule(nullptr), 0);
    EXPECT_EQ(empty.AddSchedule(L""), 0);
    EXPECT_EQ(empty.CheckSchedule(), 0) << "no SetNextTime, nothing held";
}

TEST_F(Scheduler, MissedDueTimesFireOnceWhenNoticed) {
    SetNow(At(2024, 5, 1, 8));
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"0 5 9 * * *");
    scheduler.AddSchedule(L"0 * * * * *");
    // Clear drops both earlier schedules, including the every-minute one that would otherwise fire
    // here.
    scheduler.Clear();
    scheduler.AddSchedule(L"0 5 9 * * *");
    scheduler.SetNextTime();
    SetNow(At(2024, 5, 3, 12));  // asleep through two due times
    // Two missed due times produce a single due answer.
    EXPECT_EQ(scheduler.CheckSchedule(), 1);
    // The next time is worked out from the late clock: 12:00 on the 3rd is past 09:05, so it is
    // the 4th.
    EXPECT_STREQ(scheduler.GetNextTime(), L"2024/05/04 09:05:00");
    EXPECT_EQ(scheduler.CheckSchedule(), 0);
    scheduler.SetNextTime();
    // A fresh SetNextTime does not bring back the missed runs.
    EXPECT_EQ(scheduler.CheckSchedule(), 0);
}

TEST_F(Scheduler, ClockSetBackWorksTheNextTimeOutAgain) {
    SetNow(At(2030, 1, 1, 12));  // a clock running years ahead
    CScheduler scheduler = Make();
    scheduler.AddSchedule(L"0 5 9 * * *");
    scheduler.SetNextTime();
    EXPECT_STREQ(scheduler.GetNextTime(), L"2030/01/02 09:05:00");
    SetNow(At(2024, 5, 1, 9));  // corrected
    // The held 2030 time lies far ahead of the corrected clock; the check gives 0 and works the
    // next time out again from the new now.
    EXPECT_EQ(scheduler.CheckSchedule(), 0);
    EXPECT_STREQ(scheduler.GetNextTime(), L"2024/05/01 09:05:00");
    EXPECT_EQ(DueTimes(scheduler, At(2024, 5, 1, 9, 10)),
              (std::vector<std::wstring>{L"2024/05/01 09:05:00"}));
}

TEST(SchedulerSystemClock, ReadsTheLocalTime) {
    // A default-made scheduler reads the real local time.
    CScheduler scheduler;
    scheduler.AddSchedule(L"0 * * * * *");
    EXPECT_EQ(scheduler.SetNextTime(), 1u);
    // The next time has the 19-character form YYYY/MM/DD hh:mm:ss.
    EXPECT_EQ(std::wstring(scheduler.GetNextTime()).size(), 19u);
    EXPECT_NE(scheduler.CheckSchedule(), -1);
}

}  // namespace
