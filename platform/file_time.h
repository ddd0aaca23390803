// Clock and calendar: FILETIME ticks, local and UTC SYSTEMTIME, and conversions between them.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "win_types.h"

namespace platform {

// FILETIME as one number: 100-ns units since 1601-01-01 UTC.
struct FileTicks {
    std::int64_t value = 0;

    static constexpr std::int64_t kPerSecond = 10'000'000;
    // Ticks between 1601-01-01 and the Unix epoch.
    static constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000;

    [[nodiscard]] FILETIME ToFileTime() const;
    [[nodiscard]] static FileTicks From(const FILETIME& ft);
    [[nodiscard]] static FileTicks FromUnix(std::int64_t seconds, std::int64_t nanoseconds);
    friend auto operator<=>(const FileTicks&, const FileTicks&) = default;
};

[[nodiscard]] FileTicks Now();

// The local time now, with the zone's offset east of UTC in minutes and its abbreviation ("JST",
// "CET"; empty when the zone has none), all for the same instant (texts that state a zone).
struct SLocalStamp {
    SYSTEMTIME time{};
    int offsetMinutes = 0;
    std::string zone;
};
[[nodiscard]] SLocalStamp LocalStamp();

}  // namespace platform

void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);
void GetSystemTimeAsFileTime(FILETIME* out);
// 0 on failure (a date outside what FILETIME holds), else non-zero, as on Windows.
BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out);
BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out);
// UTC <-> local, with the local zone's rules for that date.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
