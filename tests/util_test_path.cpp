// PathNameComp: the order every tracker and list delivers and the merge relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "PathNameComp.h"

namespace {

// Only the sign of PathNameComp is checked, so results are folded to -1, 0 or 1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

TEST(PathNameComp, DirectoryIsFollowedByItsSubtreeBeforeSiblingsThatExtendItsName) {
    // Ascending, as the three-way merge needs them.
    const std::vector<std::wstring> ordered = {
        L"",      L"a",       L"a/b",   L"dir",     L"dir/", L"dir/x", L"dir/x/y", L"dir/y",
        L"dir x", L"dir x/z", L"dir-2", L"dir.txt", L"dir0", L"dira",  L"dirb/c",  L"e",
    };
    // Each pair is checked both ways, so the table fixes a strict order; e.g. dir/y precedes dir x
    // because the separator sorts below the space.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(Sign(PathNameComp(ordered[i].c_str(), ordered[j].c_str())), expected)
                << "[" << i << "] vs [" << j << "]";
        }
    }
    std::vector<std::wstring> shuffled = ordered;
    // A fixed seed makes the shuffle the same on every run; sorting with the comparator must give
    // the table back.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
    std::sort(shuffled.begin(), shuffled.end(), [](const std::wstring& a, const std::wstring& b) {
        return PathNameComp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(shuffled, ordered);
}

TEST(PathNameComp, SeparatorSortsBeforeEvenControlCharacters) {
    EXPECT_EQ(PathNameComp(L"a/", L"a\x01"), -1);
    EXPECT_EQ(PathNameComp(L"a\x01", L"a/"), 1);
    // '!' (0x21) is below '/' (0x2F) in raw order, yet a/z comes first because the separator sorts
    // lowest.
    EXPECT_EQ(PathNameComp(L"a/z", L"a!"), -1);
}

TEST(PathNameComp, IgnoresLetterCase) {
    EXPECT_EQ(PathNameComp(L"DIR/X", L"dir/x"), 0);
    EXPECT_EQ(PathNameComp(L"Dir/Sub/File.TXT", L"dIR/sUB/fILE.txt"), 0);
    // Upper-casing decides the order: '_' (0x5F) lies between 'Z' and 'a'.
    EXPECT_EQ(PathNameComp(L"a", L"_"), -1);
    EXPECT_EQ(PathNameComp(L"A", L"_"), -1);
    // Case is ignored letter by letter: c against D decides, giving -1.
    EXPECT_EQ(PathNameComp(L"abc", L"ABD"), -1);
}

TEST(PathNameComp, NullIsGreaterThanAnyText) {
    // Two nulls compare equal, and a null sorts after every text, even the empty one.
    EXPECT_EQ(PathNameComp(nullptr, nullptr), 0);
    EXPECT_EQ(PathNameComp(nullptr, L"zzz"), 1);
    EXPECT_EQ(PathNameComp(nullptr, L""), 1);
    EXPECT_EQ(PathNameComp(L"", nullptr), -1);
    EXPECT_EQ(PathNameComp(L"a", nullptr), -1);
}

TEST(PathNameComp, FollowsUtf16UnitOrderAboveTheBasicPlane) {
    // UTF-16: U+D7FF < U+10000 (D800 DC00) < U+1F600 (D83D DE00) < U+E000 < U+FF5E.
    const std::vector<std::wstring> ordered = {L"\uD7FF",     L"\U00010000", L"\U0001F600",
                                               L"\U0010FFFF", L"\uE000",     L"\uFF5E"};
    // Each neighbour pair is checked both ways; surrogates D800 to DFFF sort below U+E000, so
    // U+10FFFF comes before U+E000.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_EQ(PathNameComp(ordered[i].c_str(), ordered[i + 1].c_str()), -1) << i;
        EXPECT_EQ(PathNameComp(ordered[i + 1].c_str(), ordered[i].c_str()), 1) << i;
    }
    // The separator still sorts below a character outside the basic plane.
    EXPECT_EQ(PathNameComp(L"x/\U0001F600", L"x\U0001F600"), -1);
}
