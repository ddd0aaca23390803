/*
 * Converts between FileTicks, FILETIME, SYSTEMTIME and the C library clock and calendar. Every
 * time passes through FileTicks as one 64-bit tick count. Calendar work is done in UTC by gmtime_r
 * and timegm, and local time comes from adding the offset that localtime_r reports for that
 * instant. Conversions that take a SYSTEMTIME refuse out-of-range or impossible dates and return 0
 * for them.
 */
#include "file_time.h"

#include <algorithm>
#include <ctime>

namespace platform {

FILETIME FileTicks::ToFileTime() const {
    // The value goes through uint64 so the high half is split off without sign extension; a
    // negative count sets the top bit.
    auto v = static_cast<std::uint64_t>(value);
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

FileTicks FileTicks::From(const FILETIME& ft) {
    return FileTicks{static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime)};
}

FileTicks FileTicks::FromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    // Nanoseconds are truncated to whole ticks: 1 s and 250 ns after the epoch give kUnixEpoch +
    // 10,000,002.
    return FileTicks{kUnixEpoch + seconds * kPerSecond + nanoseconds / 100};
}

SLocalStamp LocalStamp() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    localtime_r(&ts.tv_sec, &parts);
    SLocalStamp stamp;
    stamp.time.wYear = static_cast<WORD>(parts.tm_year + 1900);
    stamp.time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    stamp.time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    stamp.time.wDay = static_cast<WORD>(parts.tm_mday);
    stamp.time.wHour = static_cast<WORD>(parts.tm_hour);
    stamp.time.wMinute = static_cast<WORD>(parts.tm_min);
    // A leap second, tm_sec 60, is held at 59, so seconds stay within 0 to 59.
    stamp.time.wSecond = static_cast<WORD>(std::min(parts.tm_sec, 59));
    stamp.time.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1'000'000);
    // tm_gmtoff is in seconds east of UTC: 32,400 gives 540 minutes.
    stamp.offsetMinutes = static_cast<int>(parts.tm_gmtoff / 60);
    stamp.zone = parts.tm_zone ? parts.tm_zone : "";
    return stamp;
}

FileTicks Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FileTicks::FromUnix(ts.tv_sec, ts.tv_nsec);
}

}  // namespace platform

namespace {

using platform::FileTicks;

// FILETIME <-> broken-down time in UTC arithmetic (no zone): the calendar part of both directions.
bool TicksToSystemTime(std::int64_t ticks, SYSTEMTIME* out) {
    if (ticks < 0)
        return false;
    std::int64_t unixTicks = ticks - FileTicks::kUnixEpoch;
    // Uses floor division, so times before 1970 keep a non-negative remainder: one tick before the
    // epoch gives seconds -1 and rest 9,999,999, which is 999 ms.
    std::int64_t seconds =
        unixTicks >= 0 ? unixTicks / FileTicks::kPerSecond
                       : -((-unixTicks + FileTicks::kPerSecond - 1) / FileTicks::kPerSecond);
    std::int64_t rest = unixTicks - seconds * FileTicks::kPerSecond;
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    if (gmtime_r(&t, &parts) == nullptr)
        return false;
    // Years past 30827 are refused, the same upper bound that SystemTimeToTicks accepts.
    if (parts.tm_year + 1900 > 30827)
        return false;
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    out->wMilliseconds = static_cast<WORD>(rest / 10'000);
    return true;
}

bool SystemTimeToTicks(const SYSTEMTIME& st, std::int64_t* ticks) {
    // Only a day over 31 is caught here; a day too large for its month is caught after timegm.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > 31 || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return false;
    tm parts{};
    parts.tm_year = st.wYear - 1900;
    parts.tm_mon = st.wMonth - 1;
    parts.tm_mday = st.wDay;
    parts.tm_hour = st.wHour;
    parts.tm_min = st.wMinute;
    parts.tm_sec = st.wSecond;
    // timegm reads parts as UTC and normalises them in place, which the day check below relies on.
    time_t t = timegm(&parts);
    // timegm normalises 31 April into 1 May; Windows refuses such a date.
    if (parts.tm_mday != st.wDay)
        return false;
    *ticks = FileTicks::kUnixEpoch + static_cast<std::int64_t>(t) * FileTicks::kPerSecond +
             st.wMilliseconds * 10'000LL;
    return true;
}

// Offset of local time from UTC, in seconds, at the UTC instant `t`.
long LocalOffsetAt(time_t t) {
    tm parts{};
    localtime_r(&t, &parts);
    return parts.tm_gmtoff;
}

}  // namespace

void GetSystemTimeAsFileTime(FILETIME* out) {
    *out = platform::Now().ToFileTime();
}

void GetSystemTime(SYSTEMTIME* out) {
    TicksToSystemTime(platform::Now().value, out);
}

void GetLocalTime(SYSTEMTIME* out) {
    FILETIME utc = platform::Now().ToFileTime();
    FILETIME local;
    FileTimeToLocalFileTime(&utc, &local);
    // Takes UTC now, shifts it by the local offset, then breaks it down with the UTC calendar.
    FileTimeToSystemTime(&local, out);
}

BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out) {
    return TicksToSystemTime(FileTicks::From(*in).value, out) ? 1 : 0;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out) {
    std::int64_t ticks = 0;
    if (!SystemTimeToTicks(*in, &ticks))
        return 0;
    *out = FileTicks{ticks}.ToFileTime();
    return 1;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    std::int64_t ticks = FileTicks::From(*utc).value;
    // The offset is looked up at the instant truncated to whole seconds; the fraction of a second
    // stays in ticks.
    auto t = static_cast<time_t>((ticks - FileTicks::kUnixEpoch) / FileTicks::kPerSecond);
    *local = FileTicks{ticks + LocalOffsetAt(t) * FileTicks::kPerSecond}.ToFileTime();
    return 1;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    std::int64_t ticks = FileTicks::From(*local).value;
    auto guess = static_cast<time_t>((ticks - FileTicks::kUnixEpoch) / FileTicks::kPerSecond);
    // Two rounds settle the offset except inside a DST gap, where any answer is as good.
    long offset = LocalOffsetAt(guess);
    // The first guess reads the local ticks as if they were UTC. This round looks up the offset at
    // the guess minus the first offset, the UTC instant that guess implies. With a steady +3,600 s
    // offset both rounds agree, and UTC comes out one hour earlier.
    offset = LocalOffsetAt(guess - offset);
    *utc = FileTicks{ticks - offset * FileTicks::kPerSecond}.ToFileTime();
    return 1;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    auto x = FileTicks::From(*a);
    auto y = FileTicks::From(*b);
    // Returns only -1, 0 or 1, never the tick difference.
    return x < y ? -1 : (y < x ? 1 : 0);
}
