// CConsole: what the sorvane command writes: result lines on standard output, messages on
// standard error, and at most one live line (a run's progress) at the foot of a terminal on
// standard error, which a message clears before it appears and the next update draws again.
// Texts are wide and leave as UTF-8. No ownership. Threads: any; every write is serialised.
//
//   CConsole::Out(L"ミラーリングが完了しました。\n");
//   CConsole::Error(message);               // "sorvane: " + message + a line break
//   CConsole::Live(L"調査 120 ...");         // on a terminal only
//   CConsole::EndLive();
#pragma once

#include <string_view>

class CConsole {
  public:
    static void Out(std::wstring_view text);
    // Bytes as they are (names that are no UTF-8), on standard output.
    static void OutBytes(std::string_view bytes);
    static void Error(std::wstring_view text);
    // The usage error of `command` ("sorvane entry add", say): the message and where help is.
    static void UsageError(std::wstring_view command, std::wstring_view message);
    // Whether standard error is a terminal that can hold a live line.
    [[nodiscard]] static bool CanShowLive();
    // Replaces the live line by `text` (already fitted to the terminal's width).
    static void Live(std::wstring_view text);
    // Removes the live line, if one is shown.
    static void EndLive();
};
