// sorvane entry remove ENTRY: drops the entry from the user's settings (a running engine ends its
// worker when it sees the save). Its file list and log stay where they are.
#include <string>

#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryCommand.h"
#include "EntryText.h"
#include "ScheduleText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry remove";

constexpr char kHelp[] =
    N_("使い方: sorvane entry remove ENTRY\n"
       "\n"
       "エントリーを削除します。ファイルリストとログファイルは残ります。\n"
       "ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n");

}  // namespace

int CommandEntryRemove(const Arguments& arguments) {
    CSettingsSession session;
    CEntry* entry = nullptr;
    if (std::optional<int> end = OpenEntryCommand(arguments, kCommand, kHelp, session, &entry))
        return *end;
    const std::wstring name = KeyText(*entry, L"name");
    const std::wstring id = entry->GetObjectID();
    session.Settings().RemoveEntry(id.c_str());
    std::wstring message;
    if (!session.Save(&message))
        return Fail(EXIT_SETTINGS, message);
    CConsole::Out(FormatMessage("エントリー[%s]を削除しました。\n", name.c_str()));
    return EXIT_DONE;
}
