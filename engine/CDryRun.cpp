/*
 * Gives the dry-run report its shared parts: a set of directories the run would have made, and the
 * text line of each reported item. AddPlannedDirectory and IsPlannedDirectory both pass a path
 * through Normal, so a name added one way matches the same directory asked another way, for
 * example through a linked folder. Line joins the action word, the kind and the escaped paths with
 * tabs. Escape turns a name into printable bytes.
 */
#include "CDryRun.h"

#include <cstdio>

#include "CW2000.h"
#include "file_system.h"
#include "text.h"

namespace {

// One spelling of a directory, also where its folders are reached through a link.
std::wstring Normal(const std::wstring& configured) {
    // Links are resolved first, so a directory reached through a linked folder compares equal to
    // its target's spelling.
    std::wstring path = platform::ResolveLinks(configured);
    // The size check leaves a one-character path, such as the root alone, untouched by
    // DelBackslash.
    if (path.size() > 1)
        CW2000::DelBackslash(path);
    return path;
}

const char* ActionWord(EDryRunAction action) {
    switch (action) {
        case EDryRunAction::COPY:
            return "copy";
        case EDryRunAction::MKDIR:
            return "mkdir";
        case EDryRunAction::DELETE:
            return "delete";
        case EDryRunAction::CONFLICT:
            return "conflict";
        case EDryRunAction::SKIP:
            return "skip";
    }
    // Reached only by a value outside the five enumerators.
    return "?";
}

}  // namespace

CDryRun::~CDryRun() = default;

void CDryRun::AddPlannedDirectory(const std::wstring& path) {
    m_planned.insert(Normal(path));
}

bool CDryRun::IsPlannedDirectory(const std::wstring& path) const {
    return m_planned.contains(Normal(path));
}

std::string CDryRun::Escape(const std::wstring& path) {
    // Read back from the name's own bytes: each byte that is no UTF-8 stands alone.
    const std::wstring text = platform::FromUtf8(platform::ToUtf8(path));
    std::string escaped;
    escaped.reserve(text.size());
    for (const wchar_t& character : text) {
        // ASCII is its own byte; above it, a character is several bytes, or a lone byte that was
        // no UTF-8.
        std::string bytes;
        // For 'é' (U+00E9), ToUtf8 gives the two bytes C3 A9, which are copied as they are. A
        // single byte here is a lone non-UTF-8 byte that falls through to the hex case.
        if (character >= 0x80) {
            bytes = platform::ToUtf8(std::wstring_view(&character, 1));
            if (bytes.size() > 1) {
                escaped += bytes;
                continue;
            }
        }
        // Example: DEL (0x7F) is below 0x80, so c is 0x7F and is written as "\x7F". A lone byte
        // 0xFF is written as "\xFF".
        const auto c = static_cast<unsigned char>(character < 0x80 ? character : bytes[0]);
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    // Room for a backslash, 'x', two hex digits and the terminator.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    escaped += hex;
                } else {
                    escaped += static_cast<char>(c);
                }
        }
    }
    return escaped;
}

std::string CDryRun::Line(const SDryRunItem& item) {
    std::string line = ActionWord(item.Action);
    line += '\t';
    // Any kind other than 'D' is written as 'F'.
    line += item.Kind == L'D' ? 'D' : 'F';
    line += '\t';
    line += Escape(item.Path);
    // An item without Other, such as a mkdir or delete, ends after the path with no trailing tab.
    if (!item.Other.empty()) {
        line += '\t';
        line += Escape(item.Other);
    }
    return line;
}
