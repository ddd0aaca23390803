// The date macros of directory, log-file and history paths: "%YY%", "%YYYY%", "%MM%", "%DD%",
// "%HH%", "%MN%", "%SS%" (zero-padded numbers; the year with 4 digits, "%YY%" modulo 100) and
// "%WEEK%" ("Sun" ... "Sat"), replaced by fields of a run's local time. The text is scanned from
// left to right; at each "%" the macros are tried in that order and the first that matches
// whole is replaced; any other "%" is copied as it is. No state; thread-safe.
//
//   std::wstring dst;
//   if (ExpandDirectoryMacros(L"/backup/%YYYY%%MM%%DD%", now, &dst) == 0) Mirror(dst);
//   // "/backup/20090301/", made with its parents when missing
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win_types.h"

// The most characters an expanded text holds.
inline constexpr std::size_t kMaxExpandedLength = 520;

// `text` with its macros replaced by fields of `time`. A text without "%" comes back unchanged,
// whatever its length. 0, or ERROR_FILENAME_EXCED_RANGE (also the thread's last error) when the
// expansion would be longer than kMaxExpandedLength: `*out` then holds only its first
// kMaxExpandedLength characters, so a caller that names a file with it must not use it.
[[nodiscard]] DWORD ExpandDateMacros(std::wstring_view text, const SYSTEMTIME& time,
                                     std::wstring* out);

// As ExpandDateMacros, for a directory: when `text` held a "%" and the expanded directory is
// missing, a separator is appended and, when `make` (a run that acts), the directory is made with
// its missing parents. Failing to make it is not reported (the run finds out). An expansion that is
// too long gives ERROR_FILENAME_EXCED_RANGE with `*out` empty and nothing made: a shortened path
// would name a different directory, possibly one above the intended one.
[[nodiscard]] DWORD ExpandDirectoryMacros(std::wstring_view text, const SYSTEMTIME& time,
                                          std::wstring* out, bool make = true);
