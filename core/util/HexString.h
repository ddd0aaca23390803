// Hexadecimal digits to a number. No state; thread-safe.
#pragma once

// Reads 2 × byteCount hexadecimal digits (either case) from `text` and returns their value; only
// the last eight digits survive in the 32-bit result. A character that is not a hexadecimal
// digit counts as 0; so does each digit missing after the text's end (the terminator is never
// passed). 0 when byteCount ≤ 0 or `text` is null.
//   HexStringToByte(L"0a1B", 2) == 0x0A1B
[[nodiscard]] int HexStringToByte(const wchar_t* text, int byteCount);
