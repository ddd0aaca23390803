// The system text of a Windows error code (platform::ErrorText) in the user's language, for
// messages a user reads (console, dialogs). Texts stored in files that others read (log lines,
// event texts, the board, the report mail) keep platform::ErrorText's Japanese text.
//
//   CConsole::Error(FormatMessage("...[%s]", TranslateError(code).c_str()));
#pragma once

#include <string>

#include "win_types.h"

// Empty when the code has no text, as platform::ErrorText. Threads: any.
[[nodiscard]] std::wstring TranslateError(DWORD code);

// An error text already formed (platform::ErrorText, SocketErrorText, an event's detail) in the
// user's language; a text the catalog does not hold comes back as it is. A detail of the form
// "sentence: what it names" has its sentence translated. Threads: any.
[[nodiscard]] std::wstring TranslateErrorText(const std::wstring& text);
