// User-facing texts in the user's language. The message id is the Japanese text itself (UTF-8),
// so a Japanese locale sees exactly the system's own texts; every other locale, C and unset
// included, gets the English catalog's text, or the id when the catalog lacks it.
//
//   console.Print(Translate("完了"));
//
// Texts stored in files that other programs read (log lines, event texts, the board, the report
// mail) are never translated.
#pragma once

#include <string>

[[nodiscard]] std::wstring Translate(const char* msgid);

// Marks a text for the catalog without translating it here (tables of texts).
#define N_(text) text
