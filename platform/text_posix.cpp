#include "text.h"

#include <Poco/UnicodeConverter.h>
#include <iconv.h>

#include <cerrno>
#include <locale>
#include <mutex>

namespace platform {

static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32 on this platform");

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    Poco::UnicodeConverter::convert(text.data(), text.size(), out);
    return out;
}

std::wstring FromUtf8(std::string_view bytes) {
    std::wstring out;
    Poco::UnicodeConverter::convert(bytes.data(), bytes.size(), out);
    return out;
}

std::string ToUtf16Le(std::wstring_view text) {
    std::string utf8 = ToUtf8(text);
    Poco::UTF16String units;
    Poco::UnicodeConverter::convert(utf8, units);
    std::string out;
    out.reserve(units.size() * 2);
    for (auto u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

std::wstring FromUtf16Le(const void* bytes, std::size_t byteCount) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    Poco::UTF16String units;
    units.reserve(byteCount / 2);
    for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
        auto u = static_cast<Poco::UTF16Char>(p[i] | (p[i + 1] << 8));
        if (u == 0)
            break;
        units.push_back(u);
    }
    std::string utf8;
    Poco::UnicodeConverter::convert(units, utf8);
    return FromUtf8(utf8);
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
