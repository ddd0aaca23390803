// Date macros in paths: the scan rule, the length limit, and the directory a run mirrors into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DateMacros.h"
#include "TempRoot.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

// Sunday, 1 March 2009, 04:05:06.
constexpr SYSTEMTIME kTime{2009, 3, 0, 1, 4, 5, 6, 0};

// Each case expands against kTime with no error. "%YY%YY%" giving "09YY%" shows that a match
// consumes its closing percent and the scan resumes after it. A percent that starts no known macro
// is copied as it stands and the scan moves one character on, which is why "%%YYYY%" still finds
// "%YYYY%". Macros match case-sensitively, so "%yyyy%" is left alone.
TEST(ExpandDateMacros, ScansLeftToRightTryingTheMacrosInOrder) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expanded;
    };
    const Case cases[] = {
        {L"/backup/%YYYY%%MM%%DD%", L"/backup/20090301"},
        {L"%YY%", L"09"},
        {L"%YY%YY%", L"09YY%"},  // "%YY%" is tried before "%YYYY%"
        {L"%HH%%MN%%SS%", L"040506"},
        {L"/weekly/%WEEK%/", L"/weekly/Sun/"},
        {L"50%", L"50%"},
        {L"%", L"%"},
        {L"%%YYYY%", L"%2009"},
        {L"a%b%MM%", L"a%b03"},
        {L"%YYYY%%MM", L"2009%MM"},
        {L"%yyyy%", L"%yyyy%"},
        {L"/data/no macros", L"/data/no macros"},
    };
    for (const Case& c : cases) {
        // Starting from "stale" proves the result replaces the output rather than being appended
        // to it.
        std::wstring out = L"stale";
        EXPECT_EQ(ExpandDateMacros(c.text, kTime, &out), 0u) << platform::ToUtf8(c.text);
        EXPECT_EQ(out, c.expanded) << platform::ToUtf8(c.text);
    }
}

// 516 characters plus "2009" makes 520, which fits. 517 plus "2009" would make 521, so the call
// returns ERROR_FILENAME_EXCED_RANGE and the output keeps only the first 520 characters, ending in
// "200".
TEST(ExpandDateMacros, HoldsAtMost520Characters) {
    std::wstring out;
    EXPECT_EQ(ExpandDateMacros(std::wstring(516, L'a') + L"%YYYY%", kTime, &out), 0u);
    EXPECT_EQ(out, std::wstring(516, L'a') + L"2009");

    EXPECT_EQ(ExpandDateMacros(std::wstring(517, L'a') + L"%YYYY%", kTime, &out),
              ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(out, std::wstring(517, L'a') + L"200");

    // Without a macro, a 600-character text comes back whole and without an error.
    std::wstring plain(600, L'a');
    EXPECT_EQ(ExpandDateMacros(plain, kTime, &out), 0u);
    EXPECT_EQ(out, plain);
}

// A macro path whose directory is missing is created with its parents and returned with a trailing
// slash. Once the directory exists, the expansion is returned without the slash. A path without
// macros is returned unchanged and nothing is created for it.
TEST(ExpandDirectoryMacros, MakesAMissingDatedDirectoryWithItsParents) {
    TempRoot root;
    std::wstring base = platform::FromUtf8(root.Path());
    std::wstring out;
    ASSERT_EQ(ExpandDirectoryMacros(base + L"/backup/%YYYY%%MM%%DD%", kTime, &out), 0u);
    EXPECT_EQ(out, base + L"/backup/20090301/");
    EXPECT_TRUE(fs::is_directory(root.File("backup/20090301")));

    ASSERT_EQ(ExpandDirectoryMacros(base + L"/backup/%YYYY%%MM%%DD%", kTime, &out), 0u);
    EXPECT_EQ(out, base + L"/backup/20090301");  // there already: used as expanded

    ASSERT_EQ(ExpandDirectoryMacros(base + L"/plain/dir", kTime, &out), 0u);
    EXPECT_EQ(out, base + L"/plain/dir");
    EXPECT_FALSE(fs::exists(root.File("plain")));
}

// Cutting this path at 520 characters would leave its parent "…/aaa/", where a one-way run
// would remove everything the source lacks.
TEST(ExpandDirectoryMacros, RefusesAnExpansionTooLongToHoldAndMakesNothing) {
    TempRoot root;
    std::wstring parent = platform::FromUtf8(root.Path()) + L"/";
    std::wstring above = parent;
    // Grows above to exactly kMaxExpandedLength - 1 characters: 100-character segments (99 'a' and
    // a slash) while more than 100 remain, then 'a' padding, so the expansion of "/%YYYY%" runs 4
    // past the limit.
    while (kMaxExpandedLength - 1 - above.size() > 100)
        above += std::wstring(99, L'a') + L"/";
    above += std::wstring(kMaxExpandedLength - 1 - above.size(), L'a');
    ASSERT_TRUE(fs::create_directories(platform::ToUtf8(above)));
    std::wstring out = L"stale";
    EXPECT_EQ(ExpandDirectoryMacros(above + L"/%YYYY%", kTime, &out), ERROR_FILENAME_EXCED_RANGE);
    // The output is emptied rather than left cut, and nothing is created inside above.
    EXPECT_EQ(out, L"");
    EXPECT_TRUE(fs::is_empty(platform::ToUtf8(above)));
}

}  // namespace
