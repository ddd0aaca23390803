/*
 * Provides the schedule library's digit tests, capped number reading, field splitting and label
 * translation; each function works only on the text it is given and keeps nothing between calls.
 */
#include "ScheduleText.h"

#include <cstdint>

#include "text.h"

bool IsAllDigits(std::wstring_view text) {
    if (text.empty())
        return false;
    for (wchar_t c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

unsigned LeadingNumber(std::wstring_view text) {
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (!IsAsciiDigit(c))
            break;
        // Once the cap is reached, further digits are still consumed but no longer added, so the
        // 64-bit value stays below ten times the cap plus nine and cannot wrap.
        if (value < kNumberCap)
            value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return value < kNumberCap ? static_cast<unsigned>(value) : kNumberCap;
}

// An empty text gives one empty field, and a text with no separator gives itself; n separators
// always give n+1 fields.
std::vector<std::wstring_view> SplitFields(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::wstring_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::wstring TranslateLabel(std::wstring_view label) {
    return Translate(platform::ToUtf8(label).c_str());
}
