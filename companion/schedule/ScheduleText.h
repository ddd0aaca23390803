// Small text helpers of the schedule library: ASCII digits, numbers read the way the settings
// application reads them, TAB-separated fields, and printf-style formatting of the fixed texts
// and of the messages shown to the user (in the user's language).
// No state; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Translate.h"
#include "WideFormat.h"

[[nodiscard]] constexpr bool IsAsciiDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// True for a non-empty text of ASCII digits only.
[[nodiscard]] bool IsAllDigits(std::wstring_view text);

// The number the leading digits spell (0 when there are none); values beyond kNumberCap stay
// there, so an endless run of digits reads as "too large" instead of wrapping around.
inline constexpr unsigned kNumberCap = 1'000'000'000;
[[nodiscard]] unsigned LeadingNumber(std::wstring_view text);

// The fields between `separator`s: "a\tb\t" gives "a", "b", "".
[[nodiscard]] std::vector<std::wstring_view> SplitFields(std::wstring_view text, wchar_t separator);

// FormatWide for the library's own fixed formats; their arguments are always formattable, so a
// failure can only mean memory ran out, which gives an empty text.
template <class... Args>
[[nodiscard]] std::wstring FormatText(const wchar_t* format, Args... args) {
    SVJOURNAL_CHECK_PRINTF_ARGS(Args);
    std::wstring out;
    if (!FormatWide(out, format, args...))
        out.clear();
    return out;
}

// A message for the user: `format` (its Japanese text, UTF-8) in the user's language, filled in.
template <class... Args>
[[nodiscard]] std::wstring FormatMessage(const char* format, Args... args) {
    return FormatText(Translate(format).c_str(), args...);
}

// A field's label, as the caller names it in Japanese, in the user's language.
[[nodiscard]] std::wstring TranslateLabel(std::wstring_view label);
