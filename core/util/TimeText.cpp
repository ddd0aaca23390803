/*
 * Formats dates digit by digit into fixed-width wide text and orders SYSTEMTIMEs field by field.
 * LocalGetSystemTime reads the local time, formats it with DateToString into a 20-character
 * scratch buffer, and copies as much of it as the caller's buffer holds.
 */
#include "TimeText.h"

#include <algorithm>

#include "file_time.h"

namespace {

// Writes exactly `digits` digits from right to left and keeps the low ones: 2025 with 2 digits
// gives "25". Returns the position after the digits.
wchar_t* PutDigits(wchar_t* out, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

int Order(unsigned a, unsigned b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int LocalGetSystemTime(wchar_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1)
        return 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[20];
    DateToString(text, &now);
    // Capacity 10 copies the first 9 characters, "2009/05/1", and puts the terminator at
    // buffer[9]; capacity 1 gives an empty text.
    int n = std::min(capacity - 1, 19);
    std::copy(text, text + n, buffer);
    buffer[n] = 0;
    return 0;
}

void DateToString(wchar_t* out, const SYSTEMTIME* time) {
    if (out == nullptr || time == nullptr)
        return;
    // Only the year is reduced; a month or any other field above 99 keeps just its last two
    // digits.
    wchar_t* p = PutDigits(out, time->wYear % 10000u, 4);
    *p++ = L'/';
    p = PutDigits(p, time->wMonth, 2);
    *p++ = L'/';
    p = PutDigits(p, time->wDay, 2);
    *p++ = L' ';
    p = PutDigits(p, time->wHour, 2);
    *p++ = L':';
    p = PutDigits(p, time->wMinute, 2);
    *p++ = L':';
    p = PutDigits(p, time->wSecond, 2);
    *p = 0;
}

int CompareSystemTime(const SYSTEMTIME* a, const SYSTEMTIME* b) {
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    // The order of these member pointers is the order of comparison, from the year down to the
    // second.
    const WORD SYSTEMTIME::*fields[] = {&SYSTEMTIME::wYear,   &SYSTEMTIME::wMonth,
                                        &SYSTEMTIME::wDay,    &SYSTEMTIME::wHour,
                                        &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond};
    for (auto field : fields) {
        if (int r = Order(a->*field, b->*field); r != 0)
            return r;
    }
    return 0;
}

const wchar_t* GetWeekString(unsigned index) {
    static const wchar_t* const kNames[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    // Any index of 7 or more, including a wrapped negative, gives null.
    return index < 7 ? kNames[index] : nullptr;
}
