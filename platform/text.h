// Every conversion between the system's wide texts and bytes: UTF-8 (file names, SQLite),
// UTF-16LE (registry data, board sections, "UNICODE" logs), CP932 ("SJIS" logs), and the
// locale's wide upper-case mapping used by the path order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Lossless for every byte string, as Python's "surrogateescape": FromUtf8 holds each byte that is
// not part of valid UTF-8 (strictly: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF) as U+DC80..U+DCFF, and ToUtf8 writes those code points back as the single bytes. So
// ToUtf8(FromUtf8(b)) == b for any b, and names read from the OS or a list reach the same item
// again. Other surrogates and values above U+10FFFF become U+FFFD.
[[nodiscard]] std::string ToUtf8(std::wstring_view text);
[[nodiscard]] std::wstring FromUtf8(std::string_view bytes);
// Whether `bytes` are valid UTF-8 throughout: FromUtf8 escapes none of them.
[[nodiscard]] bool IsUtf8(std::string_view bytes);

// UTF-16LE code units as bytes, without a terminating NUL. An escaped byte (see FromUtf8) is
// written as its lone unit and read back as itself, so a path stored in UTF-16 (settings, board)
// names the same item again; other unpaired surrogates become U+FFFD both ways.
[[nodiscard]] std::string ToUtf16Le(std::wstring_view text);
// Decodes `byteCount` bytes of UTF-16LE (an odd last byte is ignored); stops at the first NUL unit.
[[nodiscard]] std::wstring FromUtf16Le(const void* bytes, std::size_t byteCount);
// `text` with U+FFFD for every escaped byte: for files people and their tools read as Unicode
// text (logs), which an unpaired surrogate would make invalid.
[[nodiscard]] std::wstring Printable(std::wstring_view text);
// Number of UTF-16 units `text` takes (characters above U+FFFF take two).
[[nodiscard]] std::size_t Utf16Length(std::wstring_view text);

// CP932 (Shift_JIS as Windows writes it). Characters without a CP932 form become '?'.
[[nodiscard]] std::string ToCp932(std::wstring_view text);
[[nodiscard]] std::wstring FromCp932(std::string_view bytes);

// ISO-2022-JP as mail carries it (RFC 1468): ASCII as it is, Japanese as JIS X 0208 between
// ESC $ B and ESC ( B, with the characters Windows' Shift_JIS holds mapped as Windows maps them
// (U+FF5E FULLWIDTH TILDE is the wave dash, circled digits are row 13). Half-width katakana
// become their full-width forms (a voiced mark joins the letter before it); other characters
// without a JIS X 0208 form become '?'. A text that ends in Japanese ends with ESC ( B.
[[nodiscard]] std::string ToIso2022Jp(std::wstring_view text);

// Upper case of one character in the user's default locale (C.UTF-8 when that is unknown).
[[nodiscard]] wchar_t ToUpper(wchar_t c);

// Case-insensitive comparison of two texts by ToUpper, code point by code point: <0, 0, >0.
[[nodiscard]] int CompareNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace platform
