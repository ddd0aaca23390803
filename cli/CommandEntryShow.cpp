// sorvane entry show ENTRY: every key a user sets, with the settings application's texts.
#include "CArgumentParser.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry show";

constexpr wchar_t kHelp[] =
    L"使い方: sorvane entry show ENTRY\n"
    L"\n"
    L"エントリーの設定を表示します。ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）\n"
    L"か名前です。\n";

}  // namespace

int CommandEntryShow(const Arguments& arguments) {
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
    CConsole::Out(EntryDetails(*entry));
    return EXIT_DONE;
}
