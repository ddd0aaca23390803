// Field access shared by the two board layouts: texts are UTF-16LE, NUL-terminated within their
// field; integers little-endian. Nothing here knows a layout.
#pragma once

#include <cstddef>
#include <string>

#include "win_types.h"

namespace board {

// Writes `text` into a field of `fieldBytes` bytes, cut to the field (never in the middle of a
// surrogate pair) and NUL-terminated; the rest of the field is cleared. A null text is empty.
void PutText(BYTE* field, std::size_t fieldBytes, const wchar_t* text);
// The field's text, up to its NUL or the field's end.
[[nodiscard]] std::wstring GetText(const BYTE* field, std::size_t fieldBytes);
// Copies the field's text into `buffer` (at most capacity-1 characters and a NUL).
void CopyText(const BYTE* field, std::size_t fieldBytes, wchar_t* buffer, unsigned capacity);

// A single-byte field, read and written whole (other processes poll it without a lock).
void StoreByte(BYTE* field, int value);
[[nodiscard]] int LoadByte(const BYTE* field);

}  // namespace board
