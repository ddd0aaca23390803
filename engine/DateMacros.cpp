/*
 * Expands the date macros of a path in one left-to-right scan: at each "%" the macro table is
 * tried in order, the first name that starts there is replaced by its field of `time`, and every
 * other character is copied. ExpandDirectoryMacros builds on ExpandDateMacros. It empties the
 * result of a too-long expansion and, for a text that held a "%", makes the expanded directory
 * when it is missing. The table is built once and then only read.
 */
#include "DateMacros.h"

#include <array>

#include "CW2000.h"
#include "TimeText.h"
#include "file_system.h"
#include "last_error.h"

namespace {

// Left-pads with zeros to at least `digits` and never cuts a longer value: 7 with 2 digits gives
// "07", 12345 with 4 gives "12345".
std::wstring Padded(unsigned value, std::size_t digits) {
    std::wstring text = std::to_wstring(value);
    if (text.size() < digits)
        text.insert(0, digits - text.size(), L'0');
    return text;
}

struct SMacro {
    std::wstring_view Name;
    std::wstring (*Value)(const SYSTEMTIME&);
};

// The order in which the macros are tried at each "%".
const std::array<SMacro, 8>& Macros() {
    // "%YY%" is tried before "%YYYY%" but never matches where "%YYYY%" stands, since the fourth
    // character there is "Y", not "%".
    static const std::array<SMacro, 8> kMacros{{
        {L"%YY%", [](const SYSTEMTIME& t) { return Padded(t.wYear % 100u, 2); }},
        {L"%YYYY%", [](const SYSTEMTIME& t) { return Padded(t.wYear, 4); }},
        {L"%MM%", [](const SYSTEMTIME& t) { return Padded(t.wMonth, 2); }},
        {L"%DD%", [](const SYSTEMTIME& t) { return Padded(t.wDay, 2); }},
        {L"%HH%", [](const SYSTEMTIME& t) { return Padded(t.wHour, 2); }},
        {L"%MN%", [](const SYSTEMTIME& t) { return Padded(t.wMinute, 2); }},
        {L"%SS%", [](const SYSTEMTIME& t) { return Padded(t.wSecond, 2); }},
        {L"%WEEK%",
         [](const SYSTEMTIME& t) {
             // A day number for which GetWeekString gives null expands to nothing instead of
             // failing.
             const wchar_t* name = GetWeekString(t.wDayOfWeek);
             return std::wstring(name != nullptr ? name : L"");
         }},
    }};
    return kMacros;
}

}  // namespace

DWORD ExpandDateMacros(std::wstring_view text, const SYSTEMTIME& time, std::wstring* out) {
    // *out is set first, so a text without "%" returns here as given, with no length check.
    out->assign(text);
    if (text.find(L'%') == std::wstring_view::npos)
        return 0;
    std::wstring result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'%') {
            result.push_back(text[i++]);
            continue;
        }
        const SMacro* match = nullptr;
        for (const SMacro& macro : Macros()) {
            if (text.substr(i).starts_with(macro.Name)) {
                match = &macro;
                break;
            }
        }
        // A "%" that starts no whole macro name, as in "100%" or "%Y", is copied alone; the scan
        // resumes at the next character, so "%%YY%" gives "%" and then the year.
        if (match == nullptr) {
            result.push_back(text[i++]);
            continue;
        }
        result += match->Value(time);
        i += match->Name.size();
    }
    // Only the expansion is limited: a 530-character result is cut to 520 and returned together
    // with the error.
    if (result.size() > kMaxExpandedLength) {
        result.resize(kMaxExpandedLength);
        *out = std::move(result);
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return ERROR_FILENAME_EXCED_RANGE;
    }
    *out = std::move(result);
    return 0;
}

DWORD ExpandDirectoryMacros(std::wstring_view text, const SYSTEMTIME& time, std::wstring* out,
                            bool make) {
    // Unlike ExpandDateMacros, a too-long expansion leaves *out empty here, so a shortened path is
    // never made.
    if (DWORD result = ExpandDateMacros(text, time, out); result != 0) {
        out->clear();
        return result;
    }
    // Without macros the path comes back as given: no separator is added and nothing is made.
    if (text.find(L'%') == std::wstring_view::npos)
        return 0;
    int exists = CW2000::FileExists(out->c_str());
    // Only a result of 0, or -1 with ERROR_PATH_NOT_FOUND as the last error, leads to the
    // separator and the creation; any other result leaves *out as expanded.
    if (exists == 0 || (exists == -1 && GetLastError() == ERROR_PATH_NOT_FOUND)) {
        CW2000::AddBackslash(*out);
        // Made without passing a link; the levels that exist may be reached through one.
        if (make)
            CW2000::CreateDirectoryReEnt(platform::ResolveLinks(*out).c_str());
    }
    return 0;
}
