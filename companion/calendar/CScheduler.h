// CScheduler: decides when a set of schedule strings is due (the evaluator every entry's worker
// and the report-mail thread own). Used by value; each object is used by one thread only and
// shares nothing with the others but the process's start time.
//
//   CScheduler scheduler;
//   scheduler.Clear();
//   scheduler.AddSchedule(L"0 5 9 * * *");          // one call per schedule string
//   scheduler.SetNextTime();
//   board.SetScheduleTime(scheduler.GetNextTime()); // "2024/05/01 09:05:00", or "" for none
//   while (scheduler.CheckSchedule() == 0)
//       Sleep(1000);
//   Run();                                          // then SetNextTime again before waiting
//
// What the strings mean (due when any held string is):
// - six fields "second minute hour day month weekday" (CScheduleRule.h): due once the first
//   allowed second after SetNextTime has come;
// - "A": due at the first CheckSchedule after each SetNextTime, so it runs again after each run;
// - "N", null or empty: never due;
// - "S": due once, at the first CheckSchedule, when it was added within the first 60 seconds
//   of the process's life (for SVEngine: just after the engine started). Added later (settings
//   reloaded while the engine runs) it is never due, and a scheduler that has answered due for
//   it never does so again, Clear or not, so reloading settings cannot repeat the start run;
// - anything else: never due, and traced as "ERRO".
//
// Time is the wall-clock local time, to the second. A due time that has passed answers due once,
// however late it is noticed (a machine that slept through several due times runs once, not
// once per missed time), and answering due moves the next due time past now, so one due time
// fires once. When the clock is set back the next due time is worked out again from the new time
// (a due time that comes round again then fires again; a repeated mirror run finds nothing to do).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "CScheduleRule.h"
#include "win_types.h"

class CScheduler {
  public:
    // Where the evaluator reads the time; tests hand in their own.
    struct SClock {
        std::function<SYSTEMTIME()> localTime;             // wall-clock local time
        std::function<std::chrono::seconds()> processAge;  // time since the process started
    };
    // The system's local time, and the age of the process counted from when this library was
    // loaded (for a program that links it: its start).
    [[nodiscard]] static SClock SystemClock();

    CScheduler();
    explicit CScheduler(SClock clock);

    // Forgets every schedule held (not whether the start run has been answered).
    void Clear();
    // Adds one schedule string to those held. 0 when understood ("N", null and empty included),
    // -1 for a string that is held as never due.
    int AddSchedule(const wchar_t* text);
    // Works out the next due time from now over all held schedules and arms "A". 1 when there is
    // a next due time, 0 when none ever comes.
    unsigned SetNextTime();
    // The next due time as "YYYY/MM/DD HH:MM:SS", or an empty text when none; the text lives as
    // long as the scheduler and changes with SetNextTime and CheckSchedule.
    [[nodiscard]] const wchar_t* GetNextTime() const { return m_nextText; }
    // 1 when due now, else 0. Never -1: that would end the worker's thread for good, and no
    // schedule, however malformed or missing, should stop an entry for good.
    int CheckSchedule();

  private:
    [[nodiscard]] std::int64_t Now() const;
    // The next due time from `now`, the moment it was worked out, and its text.
    void Recompute(std::int64_t now);

    SClock m_clock;
    std::vector<CScheduleRule> m_rules;
    bool m_always = false;        // an "A" is held
    bool m_alwaysArmed = false;   // "A" due at the next CheckSchedule
    bool m_startPending = false;  // "S" added early enough and not yet answered
    bool m_startAnswered = false;
    std::optional<std::int64_t> m_next;        // LocalSeconds.h
    std::optional<std::int64_t> m_computedAt;  // none: work it out at the next CheckSchedule
    wchar_t m_nextText[20] = {};
};
