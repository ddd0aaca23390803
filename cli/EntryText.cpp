#include "EntryText.h"

#include "CEntry.h"
#include "ScheduleConfirmation.h"
#include "ScheduleKind.h"
#include "ScheduleText.h"

namespace {

constexpr wchar_t kSeparator[] = L"-------------------------------------------------------\n";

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

std::wstring Line(const wchar_t* label, const std::wstring& value) {
    return std::wstring(label) + value + L"\n";
}

std::wstring YesNo(int value, const wchar_t* yes, const wchar_t* no) {
    return value != 0 ? yes : no;
}

std::wstring Removal(const std::wstring& trush) {
    if (trush == L"True")
        return L"ゴミ箱に入れる（shell-delete）";
    if (trush == L"None")
        return L"削除しない（keep）";
    return L"削除する（delete）";
}

std::wstring History(const CEntry& entry) {
    const std::wstring mode = KeyText(entry, L"dsthistory");
    if (mode == L"None" || mode.empty())
        return L"保存しない";
    return FormatText(L"%s 形式、%d 個保持", KeyText(entry, L"dsthistformat").c_str(),
                      entry.GetInt(L"dsthistcount"));
}

std::wstring Schedules(CEntry& entry) {
    std::wstring text;
    const int count = entry.GetCount(L"schedulename");
    for (int i = 0; i < count; ++i) {
        const std::wstring name = ItemText(entry, L"schedulename", i);
        const std::wstring timer = ItemText(entry, L"timer", i);
        const int kind = ReadScheduleKind(ItemText(entry, L"interval", i));
        std::wstring shown = Lines(ConfirmationText(name, kind, ItemText(entry, L"input", i)));
        if (ConfirmationLine(kind, ItemText(entry, L"input", i)).empty())
            shown = Line(L"スケジュール名　　：", name) + Line(L"スケジュール設定　：", L"");
        // The string the evaluator reads, after the line that describes it.
        shown.insert(shown.size() - 1, L"（" + timer + L"）");
        text += kSeparator + shown;
    }
    return text;
}

}  // namespace

std::wstring KeyText(const CEntry& entry, const wchar_t* key) {
    const wchar_t* value = entry.GetString(key);
    return value ? value : L"";
}

std::wstring ItemText(CEntry& entry, const wchar_t* key, int index) {
    const wchar_t* value = entry.GetString(key, index);
    return value ? value : L"";
}

std::wstring EntryLine(const CEntry& entry) {
    return FormatText(L"%s  %s  %s  %s  %s ⇒ %s", entry.GetObjectID(),
                      KeyText(entry, L"name").c_str(), TwoWay(entry) ? L"両方向" : L"片方向",
                      entry.GetBool(L"enable") ? L"有効" : L"無効", KeyText(entry, L"src").c_str(),
                      KeyText(entry, L"dst").c_str());
}

std::wstring EntryDetails(CEntry& entry) {
    std::wstring text;
    text += Line(L"オブジェクトID　　：", FormatText(L"{%s}", entry.GetObjectID()));
    text += Line(L"ミラーリング設定名：", KeyText(entry, L"name"));
    if (!KeyText(entry, L"description").empty())
        text += Line(L"説明　　　　　　　：", KeyText(entry, L"description"));
    text += Line(L"有効　　　　　　　：", YesNo(entry.GetBool(L"enable"), L"はい", L"いいえ"));
    if (TwoWay(entry)) {
        text += Line(L"ミラーリング方向　：", L"両方向");
        text += Line(L"ファイルリスト　　：", KeyText(entry, L"dic"));
    } else {
        text += Line(L"ミラーリング方向　：", L"片方向(Dir1⇒Dir2)");
    }
    text += kSeparator;
    text += Line(L"ディレクトリ１　　：", KeyText(entry, L"src"));
    text += Line(L"ディレクトリ２　　：", KeyText(entry, L"dst"));
    if (!KeyText(entry, L"logfile").empty()) {
        text += Line(L"ログファイル　　　：", KeyText(entry, L"logfile"));
        text += Line(L"ログオプション　　：",
                     KeyText(entry, L"loglocale") + L"," +
                         (entry.GetInt(L"loglevel") == 7 ? L"全てのログ" : L"エラーのみ"));
    } else {
        text += Line(L"ログファイル　　　：", L"出力しない");
    }
    text += Line(L"削除の扱い　　　　：", Removal(KeyText(entry, L"trush")));
    const std::wstring maxDelete = KeyText(entry, L"maxdelete");
    text += Line(L"削除の上限　　　　：", !maxDelete.empty() ? maxDelete
                                          : TwoWay(entry) ? L"既定（覚えている項目の半分）"
                                                          : L"既定（なし）");
    const int tolerance = entry.GetInt(L"differencetime");
    text += Line(L"許容する時間差　　：",
                 tolerance != 0 ? FormatText(L"%d秒", tolerance) : std::wstring(L"なし"));
    text += Line(L"サブディレクトリ　：",
                 YesNo(entry.GetBool(L"nosubdirectory"), L"ミラーしない", L"ミラーする"));
    text += Line(L"高速に行う　　　　：", YesNo(entry.GetBool(L"fastcomp"), L"はい", L"いいえ"));
    if (!TwoWay(entry))
        text += Line(L"コピー元が空の時　：",
                     YesNo(entry.GetBool(L"copyatempty"), L"続ける", L"中断する"));
    text += Line(L"隠しファイル　　　：",
                 YesNo(entry.GetBool(L"copyhiddenfile"), L"ミラーリングする", L"しない"));
    text += Line(L"システムファイル　：",
                 YesNo(entry.GetBool(L"copysystemfile"), L"ミラーリングする", L"しない"));
    for (const auto& [label, key] : {std::pair{L"メディアのエラー１：", L"srcremoval"},
                                     std::pair{L"メディアのエラー２：", L"dstremoval"}})
        text += Line(label, KeyText(entry, key) == L"Event" ? L"報告する" : L"無視する");
    if (!TwoWay(entry))
        text += Line(L"履歴　　　　　　　：", History(entry));
    const int exclusions = entry.GetCount(L"except");
    for (int i = 0; i < exclusions; ++i) {
        const std::wstring item = ItemText(entry, L"except", i);
        text += Line(i == 0 ? L"除外　　　　　　　：" : L"　　　　　　　　　：",
                     (item.compare(0, 4, L"file") == 0 ? L"FILE " : L"PATH ") +
                         (item.size() > 5 ? item.substr(5) : L""));
    }
    text += Schedules(entry);
    text += kSeparator;
    return text;
}
