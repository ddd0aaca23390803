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

// Any byte string is a file name: what is not UTF-8 is held as U+DC80..U+DCFF, one per byte, and
// written back as that byte.
TEST(Text, Utf8EscapesEveryByteThatIsNotValidUtf8) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    };
    const Case cases[] = {
        {"", L""},
        {"a/b", L"a/b"},
        {"\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", L"\u00E9\u3042\U0001F600"},
        {"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", L"\uD7FF\uE000\U0010FFFF"},
        {"caf\xE9.txt", L"caf\xDCE9.txt"},  // Latin-1
        {"\xFF\xFE", L"\xDCFF\xDCFE"},
        {"a\x80\xBF", L"a\xDC80\xDCBF"},                    // lone continuation bytes
        {"\xC0\xAF", L"\xDCC0\xDCAF"},                      // overlong '/'
        {"\xE0\x80\xAF", L"\xDCE0\xDC80\xDCAF"},            // overlong, three bytes
        {"\xF0\x80\x80\xAF", L"\xDCF0\xDC80\xDC80\xDCAF"},  // overlong, four bytes
        {"\xE3\x81", L"\xDCE3\xDC81"},                      // truncated at the end
        {"\xE3\x81z", L"\xDCE3\xDC81z"},                    // truncated before ASCII
        {"\xE9\xE3\x81\x82", L"\xDCE9\u3042"},              // a valid sequence after a bad byte
        {"\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},            // encoded surrogate U+D800
        {"\xED\xB3\xA9", L"\xDCED\xDCB3\xDCA9"},            // encoded U+DCE9: never an escape
        {"\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80"},  // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", L"\xDCF8\xDC88\xDC80\xDC80\xDC80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const std::wstring wide = platform::FromUtf8(c.bytes);
        EXPECT_EQ(wide, c.wide);
        EXPECT_EQ(platform::ToUtf8(wide), c.bytes);
    }
    EXPECT_TRUE(platform::IsUtf8("a\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_FALSE(platform::IsUtf8("caf\xE9.txt"));
    EXPECT_FALSE(platform::IsUtf8("\xED\xA0\x80"));
}

TEST(Text, EscapedBytesSurviveUtf16AndLeaveLogsValid) {
    // Surrogates other than the escapes and values outside Unicode have no form to go back to.
    const std::wstring odd{
        L'a', wchar_t(0xD800), wchar_t(0xDC7F), wchar_t(0xDD00), wchar_t(0x110000), L'b'};
    EXPECT_EQ(platform::ToUtf8(odd), "a\uFFFD\uFFFD\uFFFD\uFFFDb");
    const std::string oddUtf16 = platform::ToUtf16Le(odd);
    EXPECT_EQ(platform::FromUtf16Le(oddUtf16.data(), oddUtf16.size()),
              L"a\uFFFD\uFFFD\uFFFD\uFFFDb");

    // A path stored in UTF-16 names the same item again; a text for people stays valid Unicode.
    const std::wstring name = platform::FromUtf8("caf\xE9\xED\xA0\x80.txt");
    const std::string utf16 = platform::ToUtf16Le(name);
    EXPECT_EQ(platform::FromUtf16Le(utf16.data(), utf16.size()), name);
    EXPECT_EQ(platform::Printable(name), L"caf\uFFFD\uFFFD\uFFFD\uFFFD.txt");
    EXPECT_EQ(platform::ToCp932(name), "caf????.txt");
}

}  // namespace
