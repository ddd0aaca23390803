/*
 * Converts stored kind text to its number, rejecting anything but one digit 0-4.
 */
#include "ScheduleKind.h"

int ReadScheduleKind(const wchar_t* interval) {
    return interval == nullptr ? -1 : ReadScheduleKind(std::wstring_view(interval));
}

int ReadScheduleKind(std::wstring_view interval) {
    if (interval.size() != 1 || interval[0] < L'0' || interval[0] > L'4')
        return -1;
    return interval[0] - L'0';
}
