/*
 * Lays out the report from rows of per-entry counters: sections for copied, removed and error
 * files, each a total line and then one line per row, and a line for the error events, with dashed
 * lines between them. Numbers go through FormatNumber and are right-aligned in 8 characters. Names
 * are padded by their CP932 byte count, so a double-width character takes two columns.
 */
#include "ReportText.h"

#include <boost/format.hpp>

#include "TimeText.h"
#include "text.h"

namespace {

// A name of 26 CP932 bytes gets no padding; a 30-byte name is left longer, not cut.
constexpr std::size_t kNameBytes = 26;
constexpr const wchar_t* kSeparator = L"-------------------------------------------------\r\n";

// A line's number: formatted, right-aligned in 8 characters.
std::wstring Line(const wchar_t* format, std::uint64_t value) {
    return (boost::wformat(format) % FormatNumber(value)).str() + L"\r\n";
}

std::wstring PaddedName(const std::wstring& name) {
    const std::size_t bytes = platform::ToCp932(name).size();
    return name + std::wstring(bytes < kNameBytes ? kNameBytes - bytes : 0, L' ');
}

// A section: the total line, then one line per entry.
std::wstring Section(const wchar_t* total, const std::vector<SReportRow>& rows,
                     std::uint64_t SReportRow::*counter) {
    // The total is the plain sum of the rows; no rows give a total of 0 and no row lines.
    std::uint64_t sum = 0;
    for (const SReportRow& row : rows)
        sum += row.*counter;
    std::wstring text = Line(total, sum);
    for (const SReportRow& row : rows)
        text += (boost::wformat(L"　　%s : %|+8| 個") % PaddedName(row.name) %
                 FormatNumber(row.*counter))
                    .str() +
                L"\r\n";
    return text;
}

}  // namespace

// Commas are inserted from the right, so earlier positions stay valid: 1234567 gets one at 4
// ("1234,567") and then one at 1; 999 gets none.
std::wstring FormatNumber(std::uint64_t value) {
    std::wstring digits = std::to_wstring(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, L',');
    return digits;
}

std::wstring ReportText(const SYSTEMTIME& now, const std::vector<SReportRow>& rows,
                        std::uint64_t events) {
    wchar_t time[20];
    DateToString(time, &now);
    std::wstring text =
        (boost::wformat(L"%sステータスレポート (%s)") % L"Sorvane" % time).str() + L"\r\n";
    text += kSeparator;
    text += Section(L"　総コピーファイル数           : %|+8| 個", rows, &SReportRow::copied);
    text += kSeparator;
    text += Section(L"　総削除ファイル数             : %|+8| 個", rows, &SReportRow::removed);
    text += kSeparator;
    text += Section(L"　総エラーファイル数           : %|+8| 個", rows, &SReportRow::errors);
    // Summed again only to decide whether the advice lines follow the error section.
    std::uint64_t errorSum = 0;
    for (const SReportRow& row : rows)
        errorSum += row.errors;
    if (errorSum != 0) {
        text += L"\r\n";
        text += L"　エラーはファイルがロックされていた場合等に発生します。\r\n";
        text += L"　ログファイルのERROステータスの行を確認して下さい。\r\n";
    }
    text += kSeparator;
    text += Line(L"　イベントログエラー数         : %|+8| 個", events);
    if (events != 0) {
        text += L"\r\n";
        text += L"　イベントログにエラーが記録されました。\r\n";
        text += L"　エラー内容を確認して下さい。\r\n";
    }
    text += kSeparator;
    return text;
}
