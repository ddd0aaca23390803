#include <gtest/gtest.h>

#include "text.h"

namespace {

TEST(Text, Utf16LeRoundTripKeepsSurrogatePairsAndStopsAtNul) {
    std::wstring text = L"a\u4E00\U0001F600z";
    std::string bytes = platform::ToUtf16Le(text);
    ASSERT_EQ(bytes.size(), 10u);  // a, U+4E00, a surrogate pair, z
    EXPECT_EQ(bytes[2], '\x00');   // U+4E00: low byte 0 first
    EXPECT_EQ(bytes[3], '\x4E');
    EXPECT_EQ(platform::FromUtf16Le(bytes.data(), bytes.size()), text);
    std::string withNul = bytes + std::string("\0\0x\0", 4);
    EXPECT_EQ(platform::FromUtf16Le(withNul.data(), withNul.size()), text);
    // An odd trailing byte is not half a character.
    EXPECT_EQ(platform::FromUtf16Le(bytes.data(), 3), L"a");
}

TEST(Text, Cp932RoundTripAndUnmappable) {
    std::wstring text = L"コピー ABC 表";
    std::string sjis = platform::ToCp932(text);
    EXPECT_EQ(sjis.substr(0, 2), "\x83\x52");  // コ
    EXPECT_EQ(platform::FromCp932(sjis), text);
    EXPECT_EQ(platform::ToCp932(L"a\U0001F600b"), "a?b");
}

TEST(Text, Utf8RoundTripAndUpperCase) {
    std::wstring text = L"Ä/ß/日本";
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
    EXPECT_EQ(platform::ToUpper(L'a'), L'A');
    EXPECT_EQ(platform::ToUpper(L'/'), L'/');
    EXPECT_EQ(platform::CompareNoCase(L"dir", L"DIR"), 0);
    EXPECT_LT(platform::CompareNoCase(L"dir", L"DIRx"), 0);
}

}  // namespace
