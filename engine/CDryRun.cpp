#include "CDryRun.h"

#include <cstdio>

#include "CW2000.h"
#include "file_system.h"
#include "text.h"

namespace {

// One spelling of a directory, also where its folders are reached through a link.
std::wstring Normal(const std::wstring& configured) {
    std::wstring path = platform::ResolveLinks(configured);
    if (path.size() > 1)
        CW2000::DelBackslash(path);
    return path;
}

// The length of the valid UTF-8 sequence that starts at `i`, 0 when none does.
std::size_t Utf8Length(const std::string& bytes, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    unsigned code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no valid UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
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
    // The name's own bytes, also those that are no UTF-8 (the conversion keeps them).
    const std::string bytes = platform::ToUtf8(path);
    std::string escaped;
    escaped.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            if (const std::size_t length = Utf8Length(bytes, i); length != 0) {
                escaped.append(bytes, i, length);
                i += length;
                continue;
            }
        }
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
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    escaped += hex;
                } else {
                    escaped += static_cast<char>(c);
                }
        }
        ++i;
    }
    return escaped;
}

std::string CDryRun::Line(const SDryRunItem& item) {
    std::string line = ActionWord(item.Action);
    line += '\t';
    line += item.Kind == L'D' ? 'D' : 'F';
    line += '\t';
    line += Escape(item.Path);
    if (!item.Other.empty()) {
        line += '\t';
        line += Escape(item.Other);
    }
    return line;
}
