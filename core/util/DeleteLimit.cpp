/*
 * Parses a deletion limit text into a kind and a value, and tests planned removals against that
 * limit.
 */
#include "DeleteLimit.h"

namespace {

constexpr std::int64_t kDefaultMinimum = 10;
constexpr std::int64_t kDefaultPercent = 50;
constexpr std::int64_t kLargest = 1'000'000'000'000;

}  // namespace

bool SDeleteLimit::Exceeded(std::int64_t planned, std::int64_t base, bool twoWay) const {
    switch (Kind) {
        case COUNT:
            return planned > Value;
        case PERCENT:
            // Example: with Value 30 and base 200, 61 planned gives 6100 > 6000, so the limit is
            // exceeded; 60 planned is not. A Value of 100 never limits.
            return Value < 100 && planned * 100 > Value * base;
        case DEFAULT:
            break;
    }
    // The default applies to two-way runs only: with base 10, 6 planned gives 600 > 500, so the
    // limit is exceeded.
    return twoWay && base >= kDefaultMinimum && planned * 100 > kDefaultPercent * base;
}

bool ParseDeleteLimit(std::wstring_view text, SDeleteLimit* limit) {
    *limit = SDeleteLimit{};
    if (text.empty())
        return true;
    const bool percent = text.back() == L'%';
    if (percent)
        text.remove_suffix(1);
    if (text.empty())
        return false;
    std::int64_t value = 0;
    for (wchar_t c : text) {
        // Stopping past kLargest before multiplying keeps value * 10 well inside the 64-bit range.
        if (c < L'0' || c > L'9' || value > kLargest)
            return false;
        value = value * 10 + (c - L'0');
    }
    if (percent && value > 100)
        return false;
    limit->Kind = percent ? SDeleteLimit::PERCENT : SDeleteLimit::COUNT;
    limit->Value = value;
    return true;
}
