// Time texts and comparison.
#include <gtest/gtest.h>

#include <string>

#include "TimeText.h"

namespace {

// Milliseconds and day of week default to 0, since most cases never look at them.
SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms = 0, WORD dow = 0) {
    SYSTEMTIME t{};
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    t.wMilliseconds = ms;
    t.wDayOfWeek = dow;
    return t;
}

}  // namespace

TEST(TimeText, DateToStringWritesTheNineteenCharacterLayout) {
    wchar_t out[21];
    // The sentinel at index 20 sits just past the 19 characters and terminator that DateToString
    // must write.
    out[20] = L'#';
    SYSTEMTIME t = Time(2009, 5, 18, 13, 3, 9, 999, 1);
    DateToString(out, &t);
    EXPECT_STREQ(out, L"2009/05/18 13:03:09");
    EXPECT_EQ(out[20], L'#') << "20 characters with the terminator, no more";
    // The year is zero-padded to four digits, and the other fields to two.
    t = Time(987, 12, 1, 0, 0, 0);
    DateToString(out, &t);
    EXPECT_STREQ(out, L"0987/12/01 00:00:00");
}

TEST(TimeText, LocalGetSystemTimeFormatsNowAndRespectsCapacity) {
    wchar_t text[64];
    // The capacity is counted in characters; each '#' position in the pattern must be a digit and
    // every other position must match exactly.
    EXPECT_EQ(LocalGetSystemTime(text, 64), 0);
    std::wstring form = L"####/##/## ##:##:##";
    ASSERT_EQ(std::wstring(text).size(), form.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == L'#')
            EXPECT_TRUE(text[i] >= L'0' && text[i] <= L'9') << i;
        else
            EXPECT_EQ(text[i], form[i]) << i;
    }
    wchar_t small[6] = L"#####";
    // A capacity of 5 leaves 4 characters plus the terminator; small[5] is the initializer's own
    // terminator, so it stays 0 only if nothing is written past the capacity.
    EXPECT_EQ(LocalGetSystemTime(small, 5), 0);
    EXPECT_EQ(std::wstring(small).size(), 4u);
    EXPECT_EQ(small[5], 0);
    // A null buffer is ignored and still returns 0.
    EXPECT_EQ(LocalGetSystemTime(nullptr, 10), 0);
}

TEST(TimeText, CompareSystemTimeIgnoresMillisecondsAndDayOfWeek) {
    SYSTEMTIME a = Time(2009, 5, 18, 13, 3, 9, 1, 1);
    SYSTEMTIME b = Time(2009, 5, 18, 13, 3, 9, 998, 4);
    // a and b differ only in milliseconds and day of week, so they compare equal.
    EXPECT_EQ(CompareSystemTime(&a, &b), 0);
    // Each time is later than a in exactly one field, from the year down to the second, so every
    // field is tested in turn.
    const SYSTEMTIME later[] = {Time(2010, 1, 1, 0, 0, 0),   Time(2009, 6, 1, 0, 0, 0),
                                Time(2009, 5, 19, 0, 0, 0),  Time(2009, 5, 18, 14, 0, 0),
                                Time(2009, 5, 18, 13, 4, 0), Time(2009, 5, 18, 13, 3, 10)};
    for (const SYSTEMTIME& l : later) {
        EXPECT_EQ(CompareSystemTime(&a, &l), -1);
        EXPECT_EQ(CompareSystemTime(&l, &a), 1);
    }
    // Two null pointers compare equal.
    EXPECT_EQ(CompareSystemTime(nullptr, nullptr), 0);
}

TEST(TimeText, WeekStrings) {
    const wchar_t* names[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    // Index 0 is Sunday; any index of 7 or more, up to the largest unsigned value, gives null.
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_STREQ(GetWeekString(i), names[i]);
    EXPECT_EQ(GetWeekString(7), nullptr);
    EXPECT_EQ(GetWeekString(0xFFFFFFFFu), nullptr);
}
