// sorvane status [ENTRY]: the board rows of the user's entries, as the engine (or a sorvane run)
// publishes them.
#include <vector>

#include "CArgumentParser.h"
#include "CPubEntry.h"
#include "CSettingsSession.h"
#include "CSharedMemory.h"
#include "Commands.h"
#include "EntryText.h"
#include "ScheduleText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane status";

constexpr wchar_t kHelp[] =
    L"使い方: sorvane status [ENTRY]\n"
    L"\n"
    L"エントリーごとに、状態（待機中、実行中、無効、停止、古い履歴を削除中）、前回の開始と\n"
    L"終了、次回の予定、処理中の内容を表示します。エントリーを実行しているエンジン（または\n"
    L"sorvane run）がなければ、その旨を表示します。ENTRY を指定するとそのエントリーだけを\n"
    L"表示します。\n";

std::wstring StatusText(int status) {
    switch (status) {
        case CPubEntry::STATUS_STOPPED:
        case CPubEntry::STATUS_STOPPED_ELSEWHERE:
            return L"停止";
        case CPubEntry::STATUS_WAITING:
            return L"待機中";
        case CPubEntry::STATUS_RUNNING:
            return L"実行中";
        case CPubEntry::STATUS_DISABLED:
            return L"無効";
        case CPubEntry::STATUS_REMOVING_HISTORY:
            return L"古い履歴を削除中";
        default:
            return FormatText(L"不明（%d）", status);
    }
}

std::wstring Block(const CEntry& entry) {
    std::wstring text =
        FormatText(L"%s  {%s}\n", KeyText(entry, L"name").c_str(), entry.GetObjectID());
    CSharedMemory section(entry.GetObjectID(), static_cast<long>(CPubEntry::kSize));
    void* bytes = section.Open() == 0 ? section.Lock() : nullptr;
    if (bytes == nullptr)
        return text +
               L"  状態　　：Sorvaneサービスと通信出来ません（このエントリーを実行している"
               L"エンジンがありません）\n";
    const CPubEntry row(bytes);
    wchar_t start[CPubEntry::kTimeCapacity] = {};
    wchar_t end[CPubEntry::kTimeCapacity] = {};
    wchar_t next[CPubEntry::kTimeCapacity] = {};
    wchar_t action[CPubEntry::kActionCapacity] = {};
    row.GetStartTime(start, CPubEntry::kTimeCapacity);
    row.GetEndTime(end, CPubEntry::kTimeCapacity);
    row.GetScheduleTime(next, CPubEntry::kTimeCapacity);
    row.GetAction(action, CPubEntry::kActionCapacity);
    const int status = row.GetEntryStatus();
    section.UnLock();
    // A field nobody has written yet reads empty; the board shows such a time this way.
    auto time = [](const wchar_t* value) {
        return *value != 0 ? std::wstring(value) : std::wstring(L"----/--/-- --:--:--");
    };
    return text + L"  状態　　：" + StatusText(status) + L"\n  開始　　：" + time(start) +
           L"\n  終了　　：" + time(end) + L"\n  次回予定：" + time(next) + L"\n  処理　　：" +
           action + L"\n";
}

}  // namespace

int CommandStatus(const Arguments& arguments) {
    CArgumentParser args({});
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(kHelp);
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
        for (int i = 0; i < session.Settings().GetEntryCount(); ++i)
            shown.push_back(session.Settings().GetEntryAt(i));
    }
    if (shown.empty()) {
        CConsole::Out(L"エントリーはありません。\n");
        return EXIT_DONE;
    }
    for (const CEntry* entry : shown)
        CConsole::Out(Block(*entry));
    return EXIT_DONE;
}
