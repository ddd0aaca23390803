/*
 * Builds the console text of a run from a counter set: Live makes one progress line fitted to a
 * terminal width, and Summary makes one row per counter plus the elapsed time. Both read the
 * counters by the fixed indices below. Width counts terminal columns per character, and Live uses
 * it to fit the line, as Padded does to align the summary's labels. Nothing is kept between calls.
 */
#include "CProgressLine.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "CCounter.h"
#include "ScheduleText.h"
#include "Translate.h"

namespace {

// The counters the file operations keep.
enum {
    kExamined = 0,
    kCopied = 1,
    kDirectoryCreated = 2,
    kFileRemoved = 3,
    kDirectoryRemoved = 4,
    kErrors = 5,
    kConflicts = 6
};

// What the board row adds to the path in hand.
constexpr std::wstring_view kWorkingSuffix = L"を処理中・・・";

// Zero columns for control characters and the listed zero-width ranges, two for the listed wide
// ranges, one for anything else; "…" counts one.
int CharWidth(wchar_t c) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x20 || (u >= 0x300 && u < 0x370) || u == 0x200B)
        return 0;
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x1F300 && u <= 0x1FAFF) ||
                      (u >= 0x20000 && u <= 0x3FFFD);
    return wide ? 2 : 1;
}

std::wstring Count(const CCounter& counters, int index) {
    return std::to_wstring(counters.GetValue(index));
}

// `text` followed by blanks up to `columns`.
std::wstring Padded(std::wstring_view text, int columns) {
    std::wstring padded(text);
    padded.append(static_cast<std::size_t>(std::max(0, columns - CProgressLine::Width(text))),
                  L' ');
    return padded;
}

constexpr int kLabelColumns = 20;

}  // namespace

int CProgressLine::Width(std::wstring_view text) {
    int width = 0;
    for (wchar_t c : text)
        width += CharWidth(c);
    return width;
}

std::wstring CProgressLine::Live(const CCounter& counters, std::wstring_view action, int columns) {
    // Files and directories removed show as one sum here, while Summary lists them apart.
    std::wstring line = FormatMessage(
        "調査 %s  コピー %s  作成 %s  削除 %s  エラー %s", Count(counters, kExamined).c_str(),
        Count(counters, kCopied).c_str(), Count(counters, kDirectoryCreated).c_str(),
        std::to_wstring(counters.GetValue(kFileRemoved) + counters.GetValue(kDirectoryRemoved))
            .c_str(),
        Count(counters, kErrors).c_str());
    // An action that is only the suffix is kept whole rather than emptied.
    if (action.size() > kWorkingSuffix.size() && action.ends_with(kWorkingSuffix))
        action.remove_suffix(kWorkingSuffix.size());
    // Keep clear of the last column: a terminal that wraps there would scroll.
    const int room = (columns > 0 ? columns : 80) - 1 - Width(line) - 2;
    // Too narrow a terminal or no action leaves just the counters.
    if (room <= 1 || action.empty())
        return line;
    std::wstring shown(action);
    if (Width(shown) > room) {
        // The end of a path says most: cut from the front.
        while (!shown.empty() && Width(shown) > room - 1)
            shown.erase(0, 1);
        // Characters were cut until the rest fits `room - 1`, so with the one-column ellipsis the
        // path is exactly `room` wide at most.
        shown = L"…" + shown;
    }
    return line + L"  " + shown;
}

std::wstring CProgressLine::Summary(const CCounter& counters,
                                    std::chrono::steady_clock::duration elapsed) {
    const std::pair<const char*, std::wstring> rows[] = {
        {N_("調べた項目"), Count(counters, kExamined)},
        {N_("コピーしたファイル"), Count(counters, kCopied)},
        {N_("作成したディレクトリ"), Count(counters, kDirectoryCreated)},
        {N_("削除したファイル"), Count(counters, kFileRemoved)},
        {N_("削除したディレクトリ"), Count(counters, kDirectoryRemoved)},
        {N_("エラー"), Count(counters, kErrors)},
        {N_("競合で残したファイル"), Count(counters, kConflicts)},
        {N_("経過時間"), FormatMessage("%.2f秒", std::chrono::duration<double>(elapsed).count())},
    };
    std::wstring text;
    for (const auto& [label, value] : rows)
        text += L"  " + Padded(Translate(label), kLabelColumns) + Translate("：") + value + L"\n";
    return text;
}
