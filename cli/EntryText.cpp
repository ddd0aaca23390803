/*
 * Builds the console texts for stored entries: EntryLine gives a one-line summary and EntryDetails
 * gives the full labeled listing. KeyText and ItemText turn a missing string into an empty one,
 * which every helper relies on. EntryDetails joins translated label lines, choosing lines by
 * direction, and then appends each schedule through the shared confirmation texts.
 */
#include "EntryText.h"

#include "CEntry.h"
#include "ScheduleConfirmation.h"
#include "ScheduleKind.h"
#include "ScheduleText.h"
#include "Translate.h"

namespace {

constexpr wchar_t kSeparator[] = L"-------------------------------------------------------\n";

// Any direction other than "1to2", including a missing or empty one, counts as two-way.
bool TwoWay(const CEntry& entry) {
    return KeyText(entry, L"direction") != L"1to2";
}

// The confirmation texts end their lines with "\r\n"; a terminal wants "\n".
std::wstring Lines(std::wstring text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L'\r')
            out += c;
    }
    return out;
}

// `label`: a message id.
std::wstring Line(const char* label, const std::wstring& value) {
    return Translate(label) + value + L"\n";
}

std::wstring YesNo(int value, const char* yes, const char* no) {
    return Translate(value != 0 ? yes : no);
}

// Only "True" and "None" are recognized; any other value, empty included, is shown as delete.
std::wstring Removal(const std::wstring& trush) {
    if (trush == L"True")
        return Translate("ゴミ箱に入れる（shell-delete）");
    if (trush == L"None")
        return Translate("削除しない（keep）");
    return Translate("削除する（delete）");
}

std::wstring History(const CEntry& entry) {
    const std::wstring mode = KeyText(entry, L"dsthistory");
    // A missing history mode is shown the same way as "None".
    if (mode == L"None" || mode.empty())
        return Translate("保存しない");
    return FormatMessage("%s 形式、%d 個保持", KeyText(entry, L"dsthistformat").c_str(),
                         entry.GetInt(L"dsthistcount"));
}

// The entry is taken non-const because ItemText needs a non-const entry.
std::wstring Schedules(CEntry& entry) {
    std::wstring text;
    const int count = entry.GetCount(L"schedulename");
    for (int i = 0; i < count; ++i) {
        const std::wstring name = ItemText(entry, L"schedulename", i);
        const std::wstring timer = ItemText(entry, L"timer", i);
        const int kind = ReadScheduleKind(ItemText(entry, L"interval", i));
        std::wstring shown = Lines(ConfirmationText(name, kind, ItemText(entry, L"input", i)));
        // When there is no confirmation line for the schedule, the text is replaced by a name line
        // and an empty settings line. Either way the text ends in "\n", which the insert below
        // needs, since it places the timer just before that last character.
        if (ConfirmationLine(kind, ItemText(entry, L"input", i)).empty())
            shown = Line(N_("スケジュール名　　："), name) + Line(N_("スケジュール設定　："), L"");
        // The string the evaluator reads, after the line that describes it.
        shown.insert(shown.size() - 1, FormatMessage("（%s）", timer.c_str()));
        // Each schedule is preceded by a separator, and EntryDetails closes the list with one
        // more.
        text += kSeparator + shown;
    }
    return text;
}

}  // namespace

// Every caller can then compare against and concatenate the result without checking for null.
std::wstring KeyText(const CEntry& entry, const wchar_t* key) {
    const wchar_t* value = entry.GetString(key);
    return value ? value : L"";
}

std::wstring ItemText(CEntry& entry, const wchar_t* key, int index) {
    const wchar_t* value = entry.GetString(key, index);
    return value ? value : L"";
}

// The identifier, name, direction, enabled flag and the two directories, all on one line separated
// by double spaces.
std::wstring EntryLine(const CEntry& entry) {
    return FormatText(L"%s  %s  %s  %s  %s ⇒ %s", entry.GetObjectID(),
                      KeyText(entry, L"name").c_str(),
                      (TwoWay(entry) ? Translate("両方向") : Translate("片方向")).c_str(),
                      (entry.GetBool(L"enable") ? Translate("有効") : Translate("無効")).c_str(),
                      KeyText(entry, L"src").c_str(), KeyText(entry, L"dst").c_str());
}

std::wstring EntryDetails(CEntry& entry) {
    std::wstring text;
    text += Line(N_("オブジェクトID　　："), FormatText(L"{%s}", entry.GetObjectID()));
    text += Line(N_("ミラーリング設定名："), KeyText(entry, L"name"));
    if (!KeyText(entry, L"description").empty())
        text += Line(N_("説明　　　　　　　："), KeyText(entry, L"description"));
    text +=
        Line(N_("有効　　　　　　　："), YesNo(entry.GetBool(L"enable"), N_("はい"), N_("いいえ")));
    if (TwoWay(entry)) {
        text += Line(N_("ミラーリング方向　："), Translate("両方向"));
        text += Line(N_("ファイルリスト　　："), KeyText(entry, L"dic"));
    } else {
        text += Line(N_("ミラーリング方向　："), Translate("片方向(Dir1⇒Dir2)"));
    }
    text += kSeparator;
    text += Line(N_("ディレクトリ１　　："), KeyText(entry, L"src"));
    text += Line(N_("ディレクトリ２　　："), KeyText(entry, L"dst"));
    if (!KeyText(entry, L"logfile").empty()) {
        text += Line(N_("ログファイル　　　："), KeyText(entry, L"logfile"));
        // Only loglevel 7 is shown as all logs; any other level is shown as errors only.
        text += Line(N_("ログオプション　　："),
                     KeyText(entry, L"loglocale") + L"," +
                         (entry.GetInt(L"loglevel") == 7 ? Translate("全てのログ")
                                                         : Translate("エラーのみ")));
    } else {
        text += Line(N_("ログファイル　　　："), Translate("出力しない"));
    }
    text += Line(N_("削除の扱い　　　　："), Removal(KeyText(entry, L"trush")));
    const std::wstring maxDelete = KeyText(entry, L"maxdelete");
    // An empty maxdelete shows a default that depends on the direction: half the remembered items
    // for two-way, none for one-way.
    text +=
        Line(N_("削除の上限　　　　："), !maxDelete.empty() ? maxDelete
                                         : TwoWay(entry) ? Translate("既定（覚えている項目の半分）")
                                                         : Translate("既定（なし）"));
    const int tolerance = entry.GetInt(L"differencetime");
    text += Line(N_("許容する時間差　　："),
                 tolerance != 0 ? FormatMessage("%d秒", tolerance) : Translate("なし"));
    // The flag is inverted: nosubdirectory set means subdirectories are not mirrored.
    text += Line(N_("サブディレクトリ　："),
                 YesNo(entry.GetBool(L"nosubdirectory"), N_("ミラーしない"), N_("ミラーする")));
    text += Line(N_("高速に行う　　　　："),
                 YesNo(entry.GetBool(L"fastcomp"), N_("はい"), N_("いいえ")));
    // The empty-source choice and, further down, the history are shown only for one-way entries.
    if (!TwoWay(entry))
        text += Line(N_("コピー元が空の時　："),
                     YesNo(entry.GetBool(L"copyatempty"), N_("続ける"), N_("中断する")));
    text += Line(N_("隠しファイル　　　："),
                 YesNo(entry.GetBool(L"copyhiddenfile"), N_("ミラーリングする"), N_("しない")));
    text += Line(N_("システムファイル　："),
                 YesNo(entry.GetBool(L"copysystemfile"), N_("ミラーリングする"), N_("しない")));
    // Only "Event" is shown as reported; any other value is shown as ignored.
    for (const auto& [label, key] : {std::pair{N_("メディアのエラー１："), L"srcremoval"},
                                     std::pair{N_("メディアのエラー２："), L"dstremoval"}})
        text += Line(
            label, KeyText(entry, key) == L"Event" ? Translate("報告する") : Translate("無視する"));
    if (!TwoWay(entry))
        text += Line(N_("履歴　　　　　　　："), History(entry));
    const int exclusions = entry.GetCount(L"except");
    for (int i = 0; i < exclusions; ++i) {
        const std::wstring item = ItemText(entry, L"except", i);
        text += Line(i == 0 ? N_("除外　　　　　　　：") : N_("　　　　　　　　　："),
                     (item.compare(0, 4, L"file") == 0 ? L"FILE " : L"PATH ") +
                         (item.size() > 5 ? item.substr(5) : L""));
    }
    text += Schedules(entry);
    text += kSeparator;
    return text;
}
