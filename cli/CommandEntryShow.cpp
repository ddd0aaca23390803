// sorvane entry show ENTRY: every key a user sets, with the settings application's texts.
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryCommand.h"
#include "EntryText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry show";

constexpr char kHelp[] =
    N_("使い方: sorvane entry show ENTRY\n"
       "\n"
       "エントリーの設定を表示します。ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）\n"
       "か名前です。\n");

}  // namespace

int CommandEntryShow(const Arguments& arguments) {
    CSettingsSession session;
    CEntry* entry = nullptr;
    if (std::optional<int> end = OpenEntryCommand(arguments, kCommand, kHelp, session, &entry))
        return *end;
    CConsole::Out(EntryDetails(*entry));
    return EXIT_DONE;
}
