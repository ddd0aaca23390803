// sorvane status [ENTRY] [--json]: the board rows of the user's entries, as the engine (or a
// sorvane run) publishes them.
#include <optional>
#include <vector>

#include "CArgumentParser.h"
#include "CPubEntry.h"
#include "CSettingsSession.h"
#include "CSharedMemory.h"
#include "Commands.h"
#include "EntryText.h"
#include "JsonText.h"
#include "text.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane status";

constexpr char kHelp[] = N_(
    "使い方: sorvane status [ENTRY] [--json]\n"
    "\n"
    "エントリーごとに、状態（待機中、実行中、無効、停止、古い履歴を削除中）、前回の開始と\n"
    "終了、次回の予定、処理中の内容を表示します。エントリーを実行しているエンジン（または\n"
    "sorvane run）がなければ、その旨を表示します。ENTRY を指定するとそのエントリーだけを\n"
    "表示します。\n"
    "\n"
    "オプション:\n"
    "  --json                    スクリプト向けに JSON で表示する（UTF-8）:\n"
    "  {\"version\": 1, \"entries\": [{\"id\": \"…\", \"name\": \"…\", \"reachable\": true,\n"
    "    \"state\": \"waiting\", \"status\": 1, \"start\": \"2024/05/01 02:30:00\", \"end\": …,\n"
    "    \"next\": …, \"action\": \"…\"}, …]}\n"
    "  reachable: エンジン（または sorvane run）がエントリーを受け持っているか。false の時、\n"
    "  state は \"unreachable\"、status 以降は null です。state は stopped, waiting, running,\n"
    "  disabled, removing-history, unknown のいずれか、status はその番号です。時刻は\n"
    "  「YYYY/MM/DD hh:mm:ss」（ローカル時刻）、まだない時は null です。action は状態表示の\n"
    "  文字列のままです。名前の UTF-8 でないバイトは \\udcXX になります。\n");

// What a board row holds, read under its lock.
struct SRow {
    // The raw status number, mapped to a name and a text by State.
    int status = 0;
    std::wstring start;
    std::wstring end;
    std::wstring next;
    std::wstring action;
};

// Nothing when no engine (nor a sorvane run) publishes the entry.
std::optional<SRow> ReadRow(const CEntry& entry) {
    // The section is named by the entry's object identifier and sized to one published row.
    CSharedMemory section(entry.GetObjectID(), static_cast<long>(CPubEntry::kSize));
    // Lock is tried only after Open returns 0. Failure of either step means that nobody publishes
    // the entry.
    void* bytes = section.Open() == 0 ? section.Lock() : nullptr;
    if (bytes == nullptr)
        return std::nullopt;
    const CPubEntry row(bytes);
    // The buffers are zeroed so that a field never written reads as an empty string.
    wchar_t start[CPubEntry::kTimeCapacity] = {};
    wchar_t end[CPubEntry::kTimeCapacity] = {};
    wchar_t next[CPubEntry::kTimeCapacity] = {};
    wchar_t action[CPubEntry::kActionCapacity] = {};
    row.GetStartTime(start, CPubEntry::kTimeCapacity);
    row.GetEndTime(end, CPubEntry::kTimeCapacity);
    row.GetScheduleTime(next, CPubEntry::kTimeCapacity);
    row.GetAction(action, CPubEntry::kActionCapacity);
    // Everything is copied into owned strings while the lock is held, so the row is one consistent
    // snapshot. UnLock is reached only on this path, because the early return never took the lock.
    SRow read{row.GetEntryStatus(), start, end, next, action};
    section.UnLock();
    return read;
}

// The state's name for scripts, and its text for people.
struct SState {
    const char* name;
    const char* text;
};

// Both stopped statuses map to "stopped". An unknown status has no text, which StateText replaces
// with the number itself.
SState State(int status) {
    switch (status) {
        case CPubEntry::STATUS_STOPPED:
        case CPubEntry::STATUS_STOPPED_ELSEWHERE:
            return {"stopped", N_("停止")};
        case CPubEntry::STATUS_WAITING:
            return {"waiting", N_("待機中")};
        case CPubEntry::STATUS_RUNNING:
            return {"running", N_("実行中")};
        case CPubEntry::STATUS_DISABLED:
            return {"disabled", N_("無効")};
        case CPubEntry::STATUS_REMOVING_HISTORY:
            return {"removing-history", N_("古い履歴を削除中")};
        default:
            return {"unknown", nullptr};
    }
}

std::wstring StateText(int status) {
    const SState state = State(status);
    return state.text != nullptr ? Translate(state.text) : FormatMessage("不明（%d）", status);
}

// A header line with the name and the braced identifier, followed by either the unreachable line
// or five field lines.
std::wstring Block(const CEntry& entry) {
    std::wstring text =
        FormatText(L"%s  {%s}\n", KeyText(entry, L"name").c_str(), entry.GetObjectID());
    const std::optional<SRow> row = ReadRow(entry);
    if (!row)
        return text +
               Translate(
                   "  状態　　：Sorvaneサービスと通信出来ません（このエントリーを実行している"
                   "エンジンがありません）\n");
    // A field nobody has written yet reads empty; the board shows such a time this way.
    auto time = [](const std::wstring& value) {
        return !value.empty() ? value : std::wstring(L"----/--/-- --:--:--");
    };
    return text + FormatMessage(
                      "  状態　　：%s\n  開始　　：%s\n  終了　　：%s\n"
                      "  次回予定：%s\n  処理　　：%s\n",
                      StateText(row->status).c_str(), time(row->start).c_str(),
                      time(row->end).c_str(), time(row->next).c_str(), row->action.c_str());
}

// For an unreachable entry, state is "unreachable" and all five later keys are null. Otherwise
// empty times become null, but action is always written as a string, even when empty.
std::string Json(const CEntry& entry) {
    CJsonObject item;
    item.Add("id", entry.GetObjectID()).Add("name", KeyText(entry, L"name"));
    const std::optional<SRow> row = ReadRow(entry);
    item.AddBool("reachable", row.has_value());
    if (!row) {
        item.Add("state", L"unreachable");
        for (const char* key : {"status", "start", "end", "next", "action"})
            item.AddNull(key);
        return item.Text();
    }
    item.Add("state", platform::FromUtf8(State(row->status).name)).AddNumber("status", row->status);
    // The pairs hold pointers into `row`, which lives until the function returns.
    for (const auto& [key, value] : {std::pair{"start", &row->start}, std::pair{"end", &row->end},
                                     std::pair{"next", &row->next}}) {
        if (value->empty())
            item.AddNull(key);
        else
            item.Add(key, *value);
    }
    return item.Add("action", row->action).Text();
}

}  // namespace

// The only option is --json, which takes no value.
int CommandStatus(const Arguments& arguments) {
    CArgumentParser args({{L"json", false}});
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(Translate(kHelp));
    // ExpectOperands is called only when there are two or more operands, so zero or one operand
    // passes and more give a usage error.
    if (args.Operands().size() > 1 && !args.ExpectOperands({L"ENTRY"}))
        return Usage(kCommand, args.Error());

    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    std::vector<const CEntry*> shown;
    if (!args.Operands().empty()) {
        const CEntry* entry = session.Find(args.Operands()[0], &message);
        if (entry == nullptr)
            return Fail(EXIT_NOT_FOUND, message);
        shown.push_back(entry);
    } else {
        // Without an operand, every entry is shown in the settings' own order.
        for (int i = 0; i < session.Settings().GetEntryCount(); ++i)
            shown.push_back(session.Settings().GetEntryAt(i));
    }
    // With --json, an empty entry list still prints a document with an empty array, whereas the
    // text form prints a line saying there are no entries.
    if (args.Has(L"json")) {
        std::vector<std::string> items;
        for (const CEntry* entry : shown)
            items.push_back(Json(*entry));
        CConsole::Out(platform::FromUtf8(JsonDocument(items)));
        return EXIT_DONE;
    }
    if (shown.empty()) {
        CConsole::Out(Translate("エントリーはありません。\n"));
        return EXIT_DONE;
    }
    for (const CEntry* entry : shown)
        CConsole::Out(Block(*entry));
    return EXIT_DONE;
}
