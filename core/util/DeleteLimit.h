// The deletion limit of a run ("maxdelete"): how many removals a run may carry out before it
// refuses them all. A count ("250"), a share of what the run compares against ("30%"), or
// none ("100%"). Empty: the default of the mode (half of what a two-way list remembers once it
// remembers 10 items; no limit for one-way runs).
//
//   SDeleteLimit limit;
//   if (!ParseDeleteLimit(L"30%", &limit)) Refuse();
//   if (limit.Exceeded(planned, remembered)) Stop();
#pragma once

#include <cstdint>
#include <string_view>

struct SDeleteLimit {
    enum EKind { DEFAULT, COUNT, PERCENT };
    EKind Kind = DEFAULT;
    std::int64_t Value = 0;

    // Whether `planned` removals go past the limit, measured against `base` items (what the
    // list remembers, or for a one-way run the items of directory 2). `twoWay` picks the
    // default.
    [[nodiscard]] bool Exceeded(std::int64_t planned, std::int64_t base, bool twoWay) const;
};

// True with `*limit` set for "", "N" (0 or more) and "P%" (0 to 100); false for anything else.
[[nodiscard]] bool ParseDeleteLimit(std::wstring_view text, SDeleteLimit* limit);
