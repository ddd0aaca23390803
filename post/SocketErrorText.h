// The texts of WinSock error codes that a failed connection leaves as the report mail's status
// message (and so as the text of its error event).
#pragma once

#include <string>

#include "win_types.h"

// The text for `code`: empty for 0; "未定義のエラー[<code>]が発生しました" for a code without one.
[[nodiscard]] std::wstring SocketErrorText(DWORD code);
