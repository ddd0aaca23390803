// Reading a time of day typed as "H:MM" or "HH:MM", shared by the monthly, weekly and daily
// tabs and the mail page. The reader says which rule a refused text broke first, so the checks
// (CCheckLogic) and the silent reader used for building schedule strings agree by construction.
//
//   STimeOfDay time;
//   if (ReadTimeOfDay(L"9:05", &time) == TIME_OK) ...   // time.hour 9, time.minute 5
#pragma once

#include <string_view>

struct STimeOfDay {
    int hour = 0;
    int minute = 0;
};

// The first rule a text breaks, in the order the checks report them.
enum TIME_TEXT_RESULT {
    TIME_OK = 0,
    TIME_MALFORMED,         // first character, or either minute character, not a digit
    TIME_NO_SEPARATOR,      // no ":" after one or two hour digits
    TIME_HOUR_TOO_LARGE,    // hour 24 or more
    TIME_MINUTE_TOO_LARGE,  // the number from the minute on is 60 or more ("10:300" is 300)
    TIME_TRAILING,          // something follows the two minute digits
};

// Only ASCII digits count. `out` (may be null) is written only on TIME_OK.
[[nodiscard]] TIME_TEXT_RESULT ReadTimeOfDay(std::wstring_view text, STimeOfDay* out);
