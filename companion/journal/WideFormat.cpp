/*
 * Rewrites a Windows-style wide printf format into the form the C library's vswprintf reads, then
 * formats with it. TranslateWideFormat walks the format once, copying literal text, flags, width
 * and precision unchanged and rewriting only each directive's length modifier and conversion
 * letter, with ReadLength and IntegerLength supplying the modifier mapping. FormatWideV translates
 * first and then retries vswprintf with a growing buffer; FormatWide is its variadic front end.
 */
#include "WideFormat.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

constexpr std::size_t kFirstCapacity = 512;
// The buffer starts at 512 characters and grows fourfold per retry up to kMaxCapacity + 1, so the
// longest accepted result is kMaxCapacity characters.
constexpr std::size_t kMaxCapacity = std::size_t{1} << 20;

// Length modifiers of both families, as written in the format.
enum class Length {
    kNone,
    kChar,
    kShort,
    kLong,
    kWide,
    kLongLong,
    kInt32,
    kSize,
    kMax,
    kPtrdiff,
    kLongDouble
};

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Matches a known modifier at f and advances f past it; kNone leaves f unmoved. Order in kItems
// matters: each longer form precedes its one-character prefix, so "hh" is not read as "h" followed
// by an 'h' conversion, nor "I64" as "I" then "64".
Length ReadLength(const wchar_t*& f) {
    auto starts = [&](const wchar_t* s) { return std::wcsncmp(f, s, std::wcslen(s)) == 0; };
    struct Item {
        const wchar_t* text;
        Length length;
    };
    static const Item kItems[] = {
        {L"hh", Length::kChar},      {L"h", Length::kShort}, {L"ll", Length::kLongLong},
        {L"l", Length::kLong},       {L"w", Length::kWide},  {L"I64", Length::kLongLong},
        {L"I32", Length::kInt32},    {L"I", Length::kSize},  {L"q", Length::kLongLong},
        {L"j", Length::kMax},        {L"z", Length::kSize},  {L"t", Length::kPtrdiff},
        {L"L", Length::kLongDouble},
    };
    for (const Item& item : kItems) {
        if (starts(item.text)) {
            f += std::wcslen(item.text);
            return item.length;
        }
    }
    return Length::kNone;
}

// The C modifier for an integer conversion: a Windows long is 32 bits.
const wchar_t* IntegerLength(Length length) {
    // kLong, kWide, kInt32 and kNone all give no modifier, so "%ld" and "%I32d" become "%d";
    // kLongLong covers "ll", "I64" and "q".
    switch (length) {
        case Length::kChar:
            return L"hh";
        case Length::kShort:
            return L"h";
        case Length::kLongLong:
            return L"ll";
        case Length::kSize:
            return L"z";
        case Length::kMax:
            return L"j";
        case Length::kPtrdiff:
            return L"t";
        default:
            return L"";
    }
}

}  // namespace

std::wstring TranslateWideFormat(const wchar_t* format) {
    std::wstring out;
    if (format == nullptr)
        return out;
    const wchar_t* f = format;
    while (*f != 0) {
        if (*f != L'%') {
            out += *f++;
            continue;
        }
        out += *f++;
        if (*f == L'%') {
            out += *f++;
            continue;
        }
        // The *f != 0 test is needed because wcschr also finds the terminator of the flag set,
        // which would copy the format's end and run past it.
        while (*f != 0 && std::wcschr(L"-+ #0'", *f) != nullptr)
            out += *f++;
        if (*f == L'*') {
            out += *f++;
        } else {
            while (IsDigit(*f))
                out += *f++;
        }
        if (*f == L'.') {
            out += *f++;
            if (*f == L'*') {
                out += *f++;
            } else {
                while (IsDigit(*f))
                    out += *f++;
            }
        }
        const wchar_t* lengthStart = f;
        Length length = ReadLength(f);
        wchar_t conversion = *f;
        // A format ending inside a directive keeps its length text and stops; the '%' and any
        // flags were already copied.
        if (conversion == 0) {
            out.append(lengthStart, f);
            break;
        }
        ++f;
        // In the C library's wide printf a bare s or c takes a narrow argument, so the wide ones
        // need an added l and S or C become plain s or c.
        bool wideByDefault = conversion == L's' || conversion == L'c';
        switch (conversion) {
            case L's':
            case L'S':
            case L'c':
            case L'C': {
                // Traced: "%s" gives "%ls", "%hs" and "%S" give "%s", "%ws" and "%lS" give "%ls",
                // "%C" gives "%c".
                bool wide = length == Length::kLong || length == Length::kWide ||
                            (wideByDefault && length != Length::kShort);
                if (wide)
                    out += L'l';
                out +=
                    static_cast<wchar_t>(wideByDefault ? conversion : conversion + (L'a' - L'A'));
                break;
            }
            case L'd':
            case L'i':
            case L'u':
            case L'o':
            case L'x':
            case L'X':
            case L'n':
                // Example: "%I64u" becomes "%llu", "%Iu" becomes "%zu", "%lx" becomes "%x".
                out += IntegerLength(length);
                out += conversion;
                break;
            case L'e':
            case L'E':
            case L'f':
            case L'F':
            case L'g':
            case L'G':
            case L'a':
            case L'A':
                // Only L survives for floating conversions, so "%lf" becomes "%f".
                if (length == Length::kLongDouble)
                    out += L'L';
                out += conversion;
                break;
            case L'p':
                out += conversion;
                break;
            default:  // not a conversion we know: leave it as written
                out.append(lengthStart, f);
                break;
        }
    }
    return out;
}

bool FormatWideV(std::wstring& out, const wchar_t* format, va_list args) {
    out.clear();
    if (format == nullptr)
        return false;
    std::wstring translated = TranslateWideFormat(format);
    std::vector<wchar_t> buffer(kFirstCapacity);
    for (;;) {
        va_list copy;
        // vswprintf consumes the list it is given, so each attempt formats from a fresh copy of
        // args.
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), translated.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            out.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        // -1 means "too small" or "cannot convert"; growing tells them apart, up to a bound.
        if (buffer.size() > kMaxCapacity)
            return false;
        // Sizes run 512, 2048, 8192, 32768, 131072, 524288, then 1048577; a failure at that last
        // size returns false, which also ends a conversion error that no size can fix.
        buffer.resize(std::min(buffer.size() * 4, kMaxCapacity + 1));  // + 1: the terminator
    }
}

bool FormatWide(std::wstring& out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = FormatWideV(out, format, args);
    va_end(args);
    return ok;
}
