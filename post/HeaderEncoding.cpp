/*
 * Prepares text for mail headers. EncodeHeaderText converts to ISO-2022-JP and wraps each run from
 * the switch into JIS up to the switch back to ASCII in an encoded word. OneLine passes a copy to
 * CutEnterCode and keeps it up to the first NUL.
 */
#include "HeaderEncoding.h"

#include <Poco/Base64Encoder.h>

#include <sstream>

#include "CutEnterCode.h"
#include "text.h"

namespace {

constexpr std::string_view kToJis = "\x1B$B";
constexpr std::string_view kToAscii = "\x1B(B";

std::string Base64(std::string_view bytes) {
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    // A line length of 0 keeps the Base64 unbroken, so no line break lands inside a header.
    encoder.rdbuf()->setLineLength(0);
    encoder.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    encoder.close();
    return out.str();
}

}  // namespace

std::string EncodeHeaderText(std::wstring_view text) {
    const std::string jis = platform::ToIso2022Jp(text);
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = jis.find(kToJis, at);
        if (start == std::string::npos)
            break;
        std::size_t end = jis.find(kToAscii, start);
        // A JIS run with no switch back runs to the end of the text; each encoded word is followed
        // by a space.
        end = end == std::string::npos ? jis.size() : end + kToAscii.size();
        out.append(jis, at, start - at);
        out +=
            "=?ISO-2022-JP?B?" + Base64(std::string_view(jis).substr(start, end - start)) + "?= ";
        at = end;
    }
    out.append(jis, at);
    return out;
}

std::wstring OneLine(std::wstring_view text) {
    std::wstring line(text);
    CutEnterCode(line.data());
    line.resize(std::char_traits<wchar_t>::length(line.c_str()));
    return line;
}
