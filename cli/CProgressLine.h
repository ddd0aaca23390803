// CProgressLine: the texts of a run in progress and at its end, from the worker's counters and
// its board row's action: a live line for a terminal, fitted to its width (wide characters take
// two columns; a long path loses its beginning, not its file name), and the closing summary.
// No state; thread-safe.
//
//   CConsole::Live(CProgressLine::Live(worker, publish->GetAction(), columns));
//   CConsole::Out(CProgressLine::Summary(worker, elapsed));
#pragma once

#include <chrono>
#include <string>
#include <string_view>

class CCounter;

class CProgressLine {
  public:
    // "調査 120  コピー 3  作成 1  削除 0  エラー 0  sub/file.txt", at most `columns` wide.
    [[nodiscard]] static std::wstring Live(const CCounter& counters, std::wstring_view action,
                                           int columns);
    // The counters one per line and the elapsed time, each line ending in a line break.
    [[nodiscard]] static std::wstring Summary(const CCounter& counters,
                                              std::chrono::steady_clock::duration elapsed);
    // Terminal columns `text` takes.
    [[nodiscard]] static int Width(std::wstring_view text);
};
