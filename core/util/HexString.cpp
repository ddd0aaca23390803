/*
 * Folds hexadecimal digits into a 32-bit value four bits at a time, counting any other character
 * as 0.
 */
#include "HexString.h"

#include <cstdint>

namespace {

std::uint32_t DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return static_cast<std::uint32_t>(c - L'0');
    if (c >= L'a' && c <= L'f')
        return static_cast<std::uint32_t>(c - L'a' + 10);
    if (c >= L'A' && c <= L'F')
        return static_cast<std::uint32_t>(c - L'A' + 10);
    return 0;
}

}  // namespace

int HexStringToByte(const wchar_t* text, int byteCount) {
    if (text == nullptr || byteCount <= 0)
        return 0;
    const long digits = 2L * byteCount;
    std::uint32_t value = 0;
    for (long i = 0; i < digits; ++i) {
        if (text[i] == 0) {
            // The missing digits are zeros: shift them in without reading past the terminator.
            long missing = digits - i;
            // Eight or more missing digits would shift every digit read out of the value, and a
            // 32-bit shift is undefined, so 0 is returned. Example: L"1" with byteCount 2 gives
            // 0x1 << 12 = 0x1000.
            return missing >= 8 ? 0 : static_cast<int>(value << (4 * missing));
        }
        value = (value << 4) | DigitValue(text[i]);
    }
    return static_cast<int>(value);
}
