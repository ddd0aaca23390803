// The report mail's bytes on the wire: ISO-2022-JP, header encoded words, socket error texts.
#include <gtest/gtest.h>

#include "HeaderEncoding.h"
#include "SocketErrorText.h"
#include "socket.h"
#include "text.h"

namespace {

struct SJis {
    const wchar_t* text;
    std::string bytes;
};

class Iso2022JpTest : public ::testing::TestWithParam<SJis> {};

TEST_P(Iso2022JpTest, Encodes) {
    EXPECT_EQ(platform::ToIso2022Jp(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Iso2022JpTest,
    ::testing::Values(SJis{L"Daily report", "Daily report"},
                      SJis{L"日報", "\x1B$BF|Js\x1B(B"},                  // ends inside a run
                      SJis{L"a日b報", "a\x1B$BF|\x1B(Bb\x1B$BJs\x1B(B"},  // one run per stretch
                      SJis{L"～", "\x1B$B!A\x1B(B"},         // Windows' tilde: the wave dash
                      SJis{L"①", "\x1B$B-!\x1B(B"},          // row 13, as Windows sends it
                      SJis{L"ｶﾞｰﾊﾟ", "\x1B$B%,!<%Q\x1B(B"},  // half-width kana, marks joined
                      SJis{L"ｳﾞﾝﾞ", "\x1B$B%t%s!+\x1B(B"},   // a mark with no letter for it
                      SJis{L"x😀y", "x?y"}, SJis{L"", ""}));

struct SHeader {
    const wchar_t* text;
    const char* encoded;
};

class HeaderTest : public ::testing::TestWithParam<SHeader> {};

TEST_P(HeaderTest, Encodes) {
    EXPECT_EQ(EncodeHeaderText(GetParam().text), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderTest,
    ::testing::Values(SHeader{L"Sorvane report", "Sorvane report"},
                      SHeader{L"日報", "=?ISO-2022-JP?B?GyRCRnxKcxsoQg==?= "},
                      SHeader{L"山田 <y@example.org>",
                              "=?ISO-2022-JP?B?GyRCOzNFRBsoQg==?=  <y@example.org>"},
                      SHeader{L"a日b", "a=?ISO-2022-JP?B?GyRCRnwbKEI=?= b"}));

TEST(SocketErrorText, KnownUnknownAndNone) {
    EXPECT_EQ(SocketErrorText(0), L"");
    EXPECT_EQ(SocketErrorText(WSAECONNREFUSED), L"接続が拒否されました。");
    EXPECT_EQ(
        SocketErrorText(WSAHOST_NOT_FOUND),
        L"ホストが見つかりません。名前解決サービスが指定されたホストを見つけられませんでした。");
    EXPECT_EQ(SocketErrorText(10102), SocketErrorText(10110));
    EXPECT_EQ(SocketErrorText(9999), L"未定義のエラー[9999]が発生しました");
}

}  // namespace
