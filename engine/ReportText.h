// The daily report's text: the counters of every entry and the process's error events since the
// last report, laid out for a fixed-width font (CP932 byte widths, as a Japanese mail reader
// shows them).
//
//   std::vector<SReportRow> rows = {{L"写真", 12, 0, 1}};
//   std::wstring text = ReportText(now, rows, GetEventCounter());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win_types.h"

// One entry's line in each section.
struct SReportRow {
    std::wstring name;
    std::uint64_t copied = 0;   // counter 1: files copied or linked
    std::uint64_t removed = 0;  // counter 3: files removed
    std::uint64_t errors = 0;   // counter 5
};

// `value` in decimal digits with a comma between each group of three from the right
// (1234567 gives "1,234,567").
[[nodiscard]] std::wstring FormatNumber(std::uint64_t value);

// The whole report with "\r\n" line ends, titled with the local time `now`; the rows in the
// order given, the same in every section. A name is padded to 26 CP932 bytes and never cut.
[[nodiscard]] std::wstring ReportText(const SYSTEMTIME& now, const std::vector<SReportRow>& rows,
                                      std::uint64_t events);
