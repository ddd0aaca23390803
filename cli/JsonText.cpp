/*
 * Turns wide text into JSON by plain string building. JsonString escapes one wide string into a
 * quoted UTF-8 literal. CJsonObject sends every typed Add through Member, which appends one key
 * and value pair to a single member string. JsonDocument wraps objects that are already rendered
 * in the versioned envelope. Keys go through the same escaping as values, so a key is never
 * written raw.
 */
#include "JsonText.h"

#include <cstdio>

#include "text.h"

namespace {

std::string Escape(unsigned code) {
    char buffer[8];
    std::snprintf(buffer, sizeof(buffer), "\\u%04x", code);
    return buffer;
}

}  // namespace

std::string JsonString(std::wstring_view text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        const auto code = static_cast<unsigned>(c);
        switch (c) {
            case L'"':
                out += "\\\"";
                break;
            case L'\\':
                out += "\\\\";
                break;
            case L'\n':
                out += "\\n";
                break;
            case L'\r':
                out += "\\r";
                break;
            case L'\t':
                out += "\\t";
                break;
            default:
                // Surrogates never stand for characters here: only escaped bytes are held so.
                if (code < 0x20 || code == 0x7F || (code >= 0xD800 && code <= 0xDFFF))
                    out += Escape(code);
                else
                    out += platform::ToUtf8(std::wstring_view(&c, 1));
        }
    }
    return out + "\"";
}

CJsonObject& CJsonObject::Member(std::string_view key, const std::string& value) {
    // A separator goes only between members, so the first member gets none and an object with no
    // members renders as "{}".
    if (!m_members.empty())
        m_members += ", ";
    // The key is decoded from UTF-8 and escaped like any string value; `value` must already be
    // valid JSON text.
    m_members += JsonString(platform::FromUtf8(key)) + ": " + value;
    return *this;
}

CJsonObject& CJsonObject::Add(std::string_view key, std::wstring_view text) {
    return Member(key, JsonString(text));
}

CJsonObject& CJsonObject::AddBool(std::string_view key, bool value) {
    return Member(key, value ? "true" : "false");
}

CJsonObject& CJsonObject::AddNumber(std::string_view key, int value) {
    return Member(key, std::to_string(value));
}

CJsonObject& CJsonObject::AddNull(std::string_view key) {
    return Member(key, "null");
}

// Each element must be a rendered object. An empty list gives {"version": 1, "entries": []} and a
// newline, while a non-empty one puts each object on its own indented line.
std::string JsonDocument(const std::vector<std::string>& entries) {
    std::string text = "{\"version\": 1, \"entries\": [";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i == 0 ? "\n  " : ",\n  ") + entries[i];
    return text + (entries.empty() ? "]}\n" : "\n]}\n");
}
