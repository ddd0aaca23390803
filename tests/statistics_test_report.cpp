// The daily report's text, byte for byte, and its numbers.
#include <gtest/gtest.h>

#include "CStatistics.h"
#include "ReportText.h"
#include "text.h"

namespace {

// SYSTEMTIME fields in order are year, month, day of week, day, hour, minute, second and
// milliseconds; the header prints all but day of week and milliseconds, zero-padded as every
// expected text shows.
const SYSTEMTIME kNow{2026, 12, 0, 13, 6, 30, 5, 0};

// One case: the value and the exact text FormatNumber must give for it.
struct SNumber {
    std::uint64_t value;
    const wchar_t* text;
};

// Each parameter is one SNumber from the list instantiated below.
class FormatNumberTest : public ::testing::TestWithParam<SNumber> {};

TEST_P(FormatNumberTest, GroupsOfThree) {
    std::wstring text;
    // The output string is passed by reference and starts empty.
    CStatistics::FormatNumber(text, GetParam().value);
    EXPECT_EQ(text, GetParam().text);
}

// Cases cover one digit, the widest number without a comma (999), the first with one (1000), exact
// groups, and UINT64_MAX, whose 20 digits take six commas.
INSTANTIATE_TEST_SUITE_P(Cases, FormatNumberTest,
                         ::testing::Values(SNumber{0, L"0"}, SNumber{999, L"999"},
                                           SNumber{1000, L"1,000"}, SNumber{123456, L"123,456"},
                                           SNumber{1234567, L"1,234,567"},
                                           SNumber{UINT64_MAX, L"18,446,744,073,709,551,615"}));

// One report case: a name for the test, the rows per entry, the event-log error count and the
// whole expected text.
struct SReport {
    const char* name;
    // Each row is an entry name followed by its copied, deleted and error counts, as the expected
    // rows show.
    std::vector<SReportRow> rows;
    std::uint64_t events;
    const wchar_t* text;
};

class ReportTextTest : public ::testing::TestWithParam<SReport> {};

TEST_P(ReportTextTest, ByteForByte) {
    // The fixed time keeps the header the same on every run.
    const std::wstring text = ReportText(kNow, GetParam().rows, GetParam().events);
    // Both texts are compared after encoding to UTF-8.
    EXPECT_EQ(platform::ToUtf8(text), platform::ToUtf8(GetParam().text));
}

// Each case's name becomes its test name through the lambda at the end. With no rows and no events
// every total is 0, no entry rows appear and no advice text follows. In the second case each total
// is its column's sum: 1,234,567 + 123,456 + 0 = 1,358,023 copies and 0 + 3 + 1,000 = 1,003
// deletions; the error total 2 and the 12 events each add their two advice lines. Entry rows keep
// their given order under every total.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTextTest,
    ::testing::Values(SReport{"NoEntriesNoErrors",
                              {},
                              0,
                              L"Sorvaneステータスレポート (2026/12/13 06:30:05)\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総コピーファイル数           :        0 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総削除ファイル数             :        0 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総エラーファイル数           :        0 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　イベントログエラー数         :        0 個\r\n"
                              L"-------------------------------------------------\r\n"},
                      SReport{"TwoEntriesErrorsAndEvents",
                              // 13 double-byte characters fill the column; ASCII is padded; a
                              // longer name is kept whole.
                              {{L"一二三四五六七八九十百千万", 1234567, 0, 0},
                               {L"docs", 123456, 3, 2},
                               {L"とても長いエントリの名前ですね本当に", 0, 1000, 0}},
                              12,
                              L"Sorvaneステータスレポート (2026/12/13 06:30:05)\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総コピーファイル数           : 1,358,023 個\r\n"
                              L"　　一二三四五六七八九十百千万 : 1,234,567 個\r\n"
                              L"　　docs                       :  123,456 個\r\n"
                              L"　　とても長いエントリの名前ですね本当に :        0 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総削除ファイル数             :    1,003 個\r\n"
                              L"　　一二三四五六七八九十百千万 :        0 個\r\n"
                              L"　　docs                       :        3 個\r\n"
                              L"　　とても長いエントリの名前ですね本当に :    1,000 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総エラーファイル数           :        2 個\r\n"
                              L"　　一二三四五六七八九十百千万 :        0 個\r\n"
                              L"　　docs                       :        2 個\r\n"
                              L"　　とても長いエントリの名前ですね本当に :        0 個\r\n"
                              L"\r\n"
                              L"　エラーはファイルがロックされていた場合等に発生します。\r\n"
                              L"　ログファイルのERROステータスの行を確認して下さい。\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　イベントログエラー数         :       12 個\r\n"
                              L"\r\n"
                              L"　イベントログにエラーが記録されました。\r\n"
                              L"　エラー内容を確認して下さい。\r\n"
                              L"-------------------------------------------------\r\n"},
                      // A character CP932 cannot hold counts as its '?' (one byte).
                      SReport{"NameOutsideCp932",
                              {{L"a😀", 1, 0, 0}},
                              0,
                              L"Sorvaneステータスレポート (2026/12/13 06:30:05)\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総コピーファイル数           :        1 個\r\n"
                              L"　　a😀                         :        1 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総削除ファイル数             :        0 個\r\n"
                              L"　　a😀                         :        0 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　総エラーファイル数           :        0 個\r\n"
                              L"　　a😀                         :        0 個\r\n"
                              L"-------------------------------------------------\r\n"
                              L"　イベントログエラー数         :        0 個\r\n"
                              L"-------------------------------------------------\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
