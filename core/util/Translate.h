// User-facing texts in the user's language. The message id is the Japanese text itself (UTF-8),
// so a Japanese locale sees exactly the system's own texts; every other locale, C and unset
// included, gets the English catalog's text, or the id when the catalog lacks it.
//
//   CConsole::Out(Translate("完了"));
//   FormatText(Translate("%sは%d文字以内で入力して下さい。").c_str(), label, 128);
//
// Which language: the LANGUAGE list (unless the locale is C), then LC_ALL, LC_MESSAGES, LANG, as
// GNU gettext reads them; the first of "ja" and "en" met wins, English when neither is. Decided
// once per process, at the first call. The English catalog is the gettext catalog "sorvane.mo"
// under en/LC_MESSAGES of the locale folder beside the program (its folder's ../share/locale,
// the same in the build tree and an installation), else of the configured install prefix.
// A missing or unreadable catalog leaves the ids. Threads: any, at any time.
//
// A text with values keeps their placeholders (printf's %s and %d for FormatText, %1% for
// Boost.Format) in the English text too, in kind and number: a test holds every catalog to it.
//
// Texts stored in files that other programs read (log lines, event texts, the board, the report
// mail) are never translated.
#pragma once

#include <string>

[[nodiscard]] std::wstring Translate(const char* msgid);

// The language rule above, read from the environment now: true for Japanese, false for English.
// For what else follows the user's language (the settings application's help page).
[[nodiscard]] bool WantsJapanese();

// Marks a text for the catalog without translating it here (tables of texts).
#define N_(text) text
