/*
 * Checks a typed time of day rule by rule, in a fixed order, and stops at the first rule the text
 * breaks, so the result names one cause.
 */
#include "TimeOfDay.h"

#include "ScheduleText.h"

TIME_TEXT_RESULT ReadTimeOfDay(std::wstring_view text, STimeOfDay* out) {
    if (text.empty() || !IsAsciiDigit(text[0]))
        return TIME_MALFORMED;
    std::size_t colon = 0;
    // The colon sits at index 1 for "9:05" or index 2 for "09:05"; "123:45" has a digit at index 2
    // and fails as TIME_NO_SEPARATOR.
    if (text.size() > 1 && text[1] == L':')
        colon = 1;
    else if (text.size() > 2 && IsAsciiDigit(text[1]) && text[2] == L':')
        colon = 2;
    else
        return TIME_NO_SEPARATOR;
    const std::size_t minuteAt = colon + 1;
    // Two minute digits must follow the colon, so "25:5" is malformed before its hour is judged.
    if (text.size() < minuteAt + 2 || !IsAsciiDigit(text[minuteAt]) ||
        !IsAsciiDigit(text[minuteAt + 1]))
        return TIME_MALFORMED;
    const unsigned hour = LeadingNumber(text.substr(0, colon));
    if (hour >= 24)
        return TIME_HOUR_TOO_LARGE;
    // Every digit from the minute on counts, so "10:300" is a minute of 300, not trailing text.
    const unsigned minute = LeadingNumber(text.substr(minuteAt));
    if (minute >= 60)
        return TIME_MINUTE_TOO_LARGE;
    // Reached only with a minute below 60: "10:05x" is TIME_TRAILING, while "10:0599" reads 599
    // and is refused as too large first.
    if (text.size() > minuteAt + 2)
        return TIME_TRAILING;
    if (out != nullptr)
        *out = STimeOfDay{static_cast<int>(hour), static_cast<int>(minute)};
    return TIME_OK;
}
