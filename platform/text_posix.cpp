#include "text.h"

#include <Poco/UTF8Encoding.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <locale>
#include <mutex>

namespace platform {

static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32 on this platform");

namespace {

// Any byte string is a Linux file name: a byte that is not part of valid UTF-8 is held as one of
// these code points (lone low surrogates, which valid UTF-8 never yields) and written back as
// that byte, so names round-trip through wide text.
constexpr std::uint32_t kEscapeFirst = 0xDC80;
constexpr std::uint32_t kEscapeLast = 0xDCFF;

bool IsEscape(std::uint32_t code) {
    return code >= kEscapeFirst && code <= kEscapeLast;
}

// A surrogate that is no escaped byte: it has no form in UTF-8 or alone in UTF-16 that would
// decode to it again.
bool IsStraySurrogate(std::uint32_t code) {
    return code >= 0xD800 && code <= 0xDFFF && !IsEscape(code);
}

const Poco::UTF8Encoding& Utf8() {
    static const Poco::UTF8Encoding encoding;
    return encoding;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        auto code = static_cast<std::uint32_t>(c);
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (IsEscape(code)) {
            out.push_back(static_cast<char>(code - kEscapeFirst + 0x80));
        } else {
            if (IsStraySurrogate(code) || code > 0x10FFFF)
                code = 0xFFFD;
            unsigned char buffer[4];
            const int n = Utf8().convert(static_cast<int>(code), buffer, sizeof(buffer));
            out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (p[i] < 0x80) {
            out.push_back(static_cast<wchar_t>(p[i++]));
            continue;
        }
        // Strict: overlong forms, encoded surrogates and truncated sequences are not valid.
        const int left = static_cast<int>(std::min<std::size_t>(bytes.size() - i, 4));
        const int code = Utf8().queryConvert(p + i, left);
        if (code < 0) {
            out.push_back(static_cast<wchar_t>(kEscapeFirst + p[i++] - 0x80));
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += static_cast<std::size_t>(Utf8().sequenceLength(p + i, left));
    }
    return out;
}

bool IsUtf8(std::string_view bytes) {
    const std::wstring text = FromUtf8(bytes);
    return std::none_of(text.begin(), text.end(),
                        [](wchar_t c) { return IsEscape(static_cast<std::uint32_t>(c)); });
}

// Wide text here is UTF-32, so UTF-16 is only the surrogate split: done directly, since the
// board writes a text for every item of a run. An escaped byte stays a lone low unit, as Windows
// keeps them in names, so that a path stored in UTF-16 still names the same item.
std::string ToUtf16Le(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&out](std::uint32_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    };
    for (wchar_t c : text) {
        auto code = static_cast<std::uint32_t>(c);
        if (IsStraySurrogate(code) || code > 0x10FFFF)
            code = 0xFFFD;
        if (code > 0xFFFF) {
            code -= 0x10000;
            put(0xD800 | (code >> 10));
            put(0xDC00 | (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return out;
}

std::wstring FromUtf16Le(const void* bytes, std::size_t byteCount) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::wstring out;
    out.reserve(byteCount / 2);
    for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
        const std::uint32_t unit = p[i] | (p[i + 1] << 8);
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < byteCount) {
            const std::uint32_t low = p[i + 2] | (p[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(
                    static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(IsStraySurrogate(unit) ? 0xFFFD : unit));
    }
    return out;
}

std::wstring Printable(std::wstring_view text) {
    std::wstring out(text);
    std::replace_if(
        out.begin(), out.end(), [](wchar_t c) { return IsEscape(static_cast<std::uint32_t>(c)); },
        L'\uFFFD');
    return out;
}

std::size_t Utf16Length(std::wstring_view text) {
    std::size_t n = 0;
    for (wchar_t c : text)
        n += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

namespace {

// iconv with '?' for what the target cannot hold; `from`/`to` are iconv names.
std::string Iconv(const char* to, const char* from, std::string_view in, std::size_t unit) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out;
    char buffer[4096];
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof(buffer);
        std::size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, dst);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // Unconvertible or broken input: one '?' and skip one source unit.
            out.push_back('?');
            std::size_t skip = std::min(unit, left);
            src += skip;
            left -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string ToCp932(std::wstring_view text) {
    std::string_view units(reinterpret_cast<const char*>(text.data()),
                           text.size() * sizeof(wchar_t));
    return Iconv("CP932", "WCHAR_T", units, sizeof(wchar_t));
}

std::wstring FromCp932(std::string_view bytes) {
    return FromUtf8(Iconv("UTF-8", "CP932", bytes, 1));
}

namespace {

const std::ctype<wchar_t>& UserCtype() {
    static const std::locale loc = [] {
        try {
            return std::locale("");
        } catch (const std::exception&) {
            try {
                return std::locale("C.UTF-8");
            } catch (const std::exception&) {
                return std::locale::classic();
            }
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(loc);
}

}  // namespace

wchar_t ToUpper(wchar_t c) {
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    static const auto& ctype = UserCtype();
    return ctype.toupper(c);
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        wchar_t x = ToUpper(a[i]);
        wchar_t y = ToUpper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform

namespace platform {

namespace {

// Full-width forms of the half-width katakana U+FF61..U+FF9F, in order.
constexpr char16_t kFullWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
static_assert(sizeof(kFullWidthKana) / sizeof(kFullWidthKana[0]) == 0xFF9F - 0xFF61 + 1);

bool IsHalfWidthKana(wchar_t c) {
    return c >= 0xFF61 && c <= 0xFF9F;
}

bool IsHaRow(wchar_t c) {
    return c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0;
}

// The letter with a voiced (dakuten) or semi-voiced (handakuten) mark, or 0 when it has none.
wchar_t WithMark(wchar_t letter, wchar_t mark) {
    if (mark == 0xFF9E) {
        if (letter == 0x30A6)
            return 0x30F4;
        if ((letter >= 0x30AB && letter <= 0x30C8 && letter != 0x30C3) || IsHaRow(letter))
            return static_cast<wchar_t>(letter + 1);
    } else if (mark == 0xFF9F && IsHaRow(letter)) {
        return static_cast<wchar_t>(letter + 2);
    }
    return 0;
}

std::wstring FullWidthKana(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsHalfWidthKana(text[i])) {
            out.push_back(text[i]);
            continue;
        }
        const wchar_t letter = kFullWidthKana[text[i] - 0xFF61];
        const wchar_t marked = i + 1 < text.size() ? WithMark(letter, text[i + 1]) : 0;
        out.push_back(marked != 0 ? marked : letter);
        i += marked != 0 ? 1 : 0;
    }
    return out;
}

}  // namespace

// EUC-JP-MS is JIS X 0208 (with Windows' mappings and row 13) plus 0x80 on both bytes, so its
// two-byte characters are the ISO-2022-JP ones; its half-width katakana (0x8E) and JIS X 0212
// (0x8F) forms have no place in ISO-2022-JP.
std::string ToIso2022Jp(std::wstring_view text) {
    const std::wstring wide = FullWidthKana(text);
    const std::string_view units(reinterpret_cast<const char*>(wide.data()),
                                 wide.size() * sizeof(wchar_t));
    const std::string euc = Iconv("EUC-JP-MS", "WCHAR_T", units, sizeof(wchar_t));
    std::string out;
    out.reserve(euc.size() + 8);
    bool kanji = false;
    auto shift = [&out, &kanji](bool toKanji) {
        if (kanji != toKanji)
            out.append(toKanji ? "\x1B$B" : "\x1B(B");
        kanji = toKanji;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(euc.data());
    for (std::size_t i = 0; i < euc.size();) {
        if (p[i] >= 0xA1 && p[i] <= 0xFE && i + 1 < euc.size()) {
            shift(true);
            out.push_back(static_cast<char>(p[i] & 0x7F));
            out.push_back(static_cast<char>(p[i + 1] & 0x7F));
            i += 2;
            continue;
        }
        shift(false);
        if (p[i] < 0x80) {
            out.push_back(static_cast<char>(p[i]));
            i += 1;
        } else {
            out.push_back('?');
            i += p[i] == 0x8F ? 3 : 2;
        }
    }
    shift(false);
    return out;
}

}  // namespace platform
