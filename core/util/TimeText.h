// Time texts and comparison: "%04d/%02d/%02d %02d:%02d:%02d" in local time, the order
// of two SYSTEMTIMEs to the second, and English day-of-week names. No state; thread-safe.
//
//   wchar_t text[20];
//   DateToString(text, &time);                  // "2009/05/18 13:03:09"
#pragma once

#include "win_types.h"

// Writes the current local time as "YYYY/MM/DD HH:MM:SS" into `buffer` (at most capacity - 1
// characters and a terminator; a smaller buffer gets the text cut short). Returns 0; a null
// buffer or a capacity below 1 is left alone.
int LocalGetSystemTime(wchar_t* buffer, int capacity);

// Writes `time` as "YYYY/MM/DD HH:MM:SS" (19 characters and a terminator: `out` holds 20),
// digit by digit; the year is taken modulo 10000. Null arguments write nothing.
void DateToString(wchar_t* out, const SYSTEMTIME* time);

// Compares year, month, day, hour, minute and second in that order (day of week and
// milliseconds are ignored): -1, 0 or 1. A null time sorts before any other (0 if both are null).
[[nodiscard]] int CompareSystemTime(const SYSTEMTIME* a, const SYSTEMTIME* b);

// "Sun", "Mon", ... "Sat" for 0 ... 6; null for any other index.
[[nodiscard]] const wchar_t* GetWeekString(unsigned index);
