// Texts on the report mail's wire: everything in ISO-2022-JP, and header texts with their
// Japanese runs as RFC 2047 encoded words.
#pragma once

#include <string>
#include <string_view>

// `text` in ISO-2022-JP, each run from ESC $ B to its ESC ( B replaced by
// "=?ISO-2022-JP?B?<Base64 of the run>?= " (with the blank). ASCII stays as it is.
[[nodiscard]] std::string EncodeHeaderText(std::wstring_view text);

// `text` with carriage returns and line feeds removed: a header value or a command argument
// taken from the settings can never start a header or command of its own.
[[nodiscard]] std::wstring OneLine(std::wstring_view text);
