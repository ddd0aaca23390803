// The worker's counters: the nine indices, what lies outside them, copies and clearing.
#include <gtest/gtest.h>

#include <cstdint>

#include "CCounter.h"

namespace {

TEST(CCounter, CountsNineIndicesAndAnswersAllBitsOutsideThem) {
    CCounter counter;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(counter.GetValue(i), 0u) << i;
    EXPECT_EQ(counter.Increment(0), 1u);
    EXPECT_EQ(counter.Increment(8), 1u);
    EXPECT_EQ(counter.Increment(8), 2u);
    for (int outside : {9, 10, -1}) {
        EXPECT_EQ(counter.Increment(outside), UINT64_MAX) << outside;
        EXPECT_EQ(counter.GetValue(outside), UINT64_MAX) << outside;
    }

    CCounter copy(counter);
    counter.Clear();
    EXPECT_EQ(counter.GetValue(8), 0u);
    EXPECT_EQ(copy.GetValue(0), 1u);
    EXPECT_EQ(copy.GetValue(8), 2u);
    counter = copy;
    EXPECT_EQ(counter.GetValue(8), 2u);
}

// A report takes what it counted off the values; a run that compares its errors before and after
// itself compares the totals, which no report changes.
TEST(CCounter, ReportTakesValuesNotTotals) {
    CCounter counter;
    counter.Increment(5);
    counter.Increment(5);
    counter.Subtract(5, 1);
    counter.Increment(5);
    EXPECT_EQ(counter.GetValue(5), 2u);
    EXPECT_EQ(counter.GetTotal(5), 3u);
    counter.Subtract(5, 10);
    EXPECT_EQ(counter.GetValue(5), 0u);
    EXPECT_EQ(CCounter(counter).GetTotal(5), 3u);
}

}  // namespace
