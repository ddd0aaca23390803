#include "PathNameComp.h"

#include <cstdint>

#include "file_system.h"
#include "text.h"

namespace {

wchar_t Upper(wchar_t c) {
    // Most names are ASCII: their mapping here spares a call per character.
    if (c < 0x80)
        return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    return static_cast<std::uint32_t>(c) <= 0xFFFF ? platform::ToUpper(c) : c;
}

// A key whose order is the UTF-16 order of the characters: units below U+D800 come first, then
// the surrogate pairs of U+10000 ... U+10FFFF (lead units D800-DBFF, in code-point order), then
// the units E000-FFFF. So E000-FFFF move above every supplementary code point.
std::uint32_t Utf16OrderKey(wchar_t c) {
    auto v = static_cast<std::uint32_t>(c);
    return v >= 0xE000 && v <= 0xFFFF ? v + 0x200000 : v;
}

// The order of two unequal upper-cased characters at the first place the texts differ.
int Differ(wchar_t x, wchar_t y) {
    if (x == 0)
        return -1;
    if (y == 0)
        return 1;
    if (x == platform::kPathSeparator)
        return -1;
    if (y == platform::kPathSeparator)
        return 1;
    return Utf16OrderKey(x) < Utf16OrderKey(y) ? -1 : 1;
}

}  // namespace

int PathNameComp(const wchar_t* a, const wchar_t* b) {
    if (a == nullptr)
        return b == nullptr ? 0 : 1;
    if (b == nullptr)
        return -1;
    for (;; ++a, ++b) {
        // Paths share long prefixes: what is equal as it stands is equal upper-cased.
        if (*a == *b) {
            if (*a == 0)
                return 0;
            continue;
        }
        const wchar_t x = Upper(*a);
        const wchar_t y = Upper(*b);
        if (x != y)
            return Differ(x, y);
    }
}
