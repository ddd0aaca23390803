// sorvane entry remove ENTRY: drops the entry from the user's settings (a running engine ends its
// worker when it sees the save). Its file list and log stay where they are.
#include <string>

#include "CArgumentParser.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryText.h"
#include "ScheduleText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry remove";

constexpr wchar_t kHelp[] =
    L"使い方: sorvane entry remove ENTRY\n"
    L"\n"
    L"エントリーを削除します。ファイルリストとログファイルは残ります。\n"
    L"ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n";

}  // namespace

int CommandEntryRemove(const Arguments& arguments) {
    CArgumentParser args({});
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(kHelp);
    if (!args.ExpectOperands({L"ENTRY"}))
        return Usage(kCommand, args.Error());

    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    CEntry* entry = session.Find(args.Operands()[0], &message);
    if (entry == nullptr)
        return Fail(EXIT_NOT_FOUND, message);
    const std::wstring name = KeyText(*entry, L"name");
    const std::wstring id = entry->GetObjectID();
    session.Settings().RemoveEntry(id.c_str());
    if (!session.Save(&message))
        return Fail(EXIT_SETTINGS, message);
    CConsole::Out(FormatText(L"エントリー[%s]を削除しました。\n", name.c_str()));
    return EXIT_DONE;
}
