/*
 * Converts between SYSTEMTIME and a seconds count built on the chrono calendar, handling the local
 * wall time as if it were UTC so that no zone or daylight shift enters.
 */
#include "LocalSeconds.h"

#include <chrono>

using namespace std::chrono;

std::int64_t DayNumberOf(std::int64_t seconds) {
    // Floors instead of truncating: -1 second gives -1 / 86400 = 0 with remainder -1, so day -1
    // (1969-12-31).
    return seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
}

std::int64_t ToLocalSeconds(const SYSTEMTIME& time) {
    const unsigned monthIndex = time.wMonth > 0 ? time.wMonth - 1u : 0u;
    const year_month_day first = year{time.wYear} / January / day{1};
    // Months are added to January 1 and wDay is then added as plain days, so a day past the
    // month's end rolls on into the next month.
    const sys_days monthStart{first + months{monthIndex}};
    const std::int64_t dayNumber = monthStart.time_since_epoch().count() + time.wDay - 1;
    return dayNumber * kSecondsPerDay + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
}

SYSTEMTIME FromLocalSeconds(std::int64_t seconds) {
    const std::int64_t dayNumber = DayNumberOf(seconds);
    const std::int64_t rest = seconds - dayNumber * kSecondsPerDay;
    const sys_days date{sys_days::duration{dayNumber}};
    const year_month_day ymd(date);
    SYSTEMTIME out{};
    out.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    out.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    out.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    out.wDayOfWeek = static_cast<WORD>(weekday(date).c_encoding());
    out.wHour = static_cast<WORD>(rest / 3600);
    out.wMinute = static_cast<WORD>(rest / 60 % 60);
    out.wSecond = static_cast<WORD>(rest % 60);
    return out;
}
