// WideFormat: the Windows meaning of the wide printf conversions the system's formats use.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "WideFormat.h"
#include "win_types.h"

namespace {

// An abbreviated function template. A failed format is reported as a non-fatal test failure, and
// whatever output was produced is still returned for comparison.
std::wstring Format(const wchar_t* format, auto... args) {
    std::wstring out;
    EXPECT_TRUE(FormatWide(out, format, args...)) << "format failed";
    return out;
}

}  // namespace

TEST(WideFormat, TranslatesWindowsConversions) {
    EXPECT_EQ(TranslateWideFormat(L"COPY (F) %s\t%s"), L"COPY (F) %ls\t%ls");
    EXPECT_EQ(TranslateWideFormat(L"DELT (%c) %s"), L"DELT (%lc) %ls");
    EXPECT_EQ(TranslateWideFormat(L"%S %hs %ls %ws %C %hc %lc"), L"%s %s %ls %ls %c %c %lc");
    EXPECT_EQ(TranslateWideFormat(L"[%ld][%lu][%08lX][%I32d][%I64d][%lld][%Iu][%zu]"),
              L"[%d][%u][%08X][%d][%lld][%lld][%zu][%zu]");
    EXPECT_EQ(TranslateWideFormat(L"%-10s|%.*s|%5.2f|%Lf|%p|100%%|%"),
              L"%-10ls|%.*ls|%5.2f|%Lf|%p|100%%|%");
    EXPECT_EQ(TranslateWideFormat(nullptr), L"");
}

// Real arguments go through the translated formats, including a character outside the BMP. An
// all-ones DWORD through %lu prints 4294967295, and %.2s cuts a wide text to two characters.
TEST(WideFormat, FormatsWideTextsCharactersAndWindowsLongs) {
    EXPECT_EQ(Format(L"COPY (F) %s\t%s", L"/a/日本", L"/b/\U0001F600"),
              L"COPY (F) /a/日本\t/b/\U0001F600");
    EXPECT_EQ(Format(L"DELT (%c) %s", L'F', L"/x"), L"DELT (F) /x");
    EXPECT_EQ(Format(L"narrow %S %hs", "abc", "def"), L"narrow abc def");
    DWORD opcode = 0xFFFFFFFF;
    EXPECT_EQ(Format(L"[%ld] [%lu] [%lx]", LONG{-5}, opcode, DWORD{0xC000006A}),
              L"[-5] [4294967295] [c000006a]");
    EXPECT_EQ(Format(L"[%I64d] [%lld]", std::int64_t{1} << 40, -(1LL << 40)),
              L"[1099511627776] [-1099511627776]");
    EXPECT_EQ(Format(L"ErrorInfo = [%d][%s]", 5, L"アクセスが拒否されました。"),
              L"ErrorInfo = [5][アクセスが拒否されました。]");
    EXPECT_EQ(Format(L"%-4s|%3d|%.2s|%%", L"ab", 7, L"xyz"), L"ab  |  7|xy|%");
}

// The result must be the full 70002 characters (the text plus the two angle brackets), not a
// truncated prefix.
TEST(WideFormat, GrowsPastTheFirstBuffer) {
    std::wstring big(70000, L'é');
    EXPECT_EQ(Format(L"<%s>", big.c_str()), L"<" + big + L">");
}

// The journal's variadic templates refuse what cannot travel through "..." (checked at build time).
static_assert(!svjournal_detail::kPrintfArgument<std::wstring>);
// std::string and std::wstring must be passed as c_str() pointers; characters, pointers and DWORD
// pass as they are.
static_assert(!svjournal_detail::kPrintfArgument<std::string>);
static_assert(svjournal_detail::kPrintfArgument<const wchar_t*>);
static_assert(svjournal_detail::kPrintfArgument<wchar_t>);
static_assert(svjournal_detail::kPrintfArgument<DWORD>);

// A null format returns false and also empties the output, so "old" is discarded.
TEST(WideFormat, NullFormatFails) {
    std::wstring out = L"old";
    EXPECT_FALSE(FormatWide(out, nullptr));
    EXPECT_TRUE(out.empty());
}
