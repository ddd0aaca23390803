// sorvane entry list: one line per entry of the user, in list order.
#include "CArgumentParser.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry list";

constexpr wchar_t kHelp[] =
    L"使い方: sorvane entry list\n"
    L"\n"
    L"登録されているエントリーを一行ずつ表示します:\n"
    L"  オブジェクトID  名前  方向  有効/無効  ディレクトリ１ ⇒ ディレクトリ２\n";

}  // namespace

int CommandEntryList(const Arguments& arguments) {
    CArgumentParser args({});
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(kHelp);
    if (!args.ExpectOperands({}))
        return Usage(kCommand, args.Error());

    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    CIniControl& settings = session.Settings();
    if (settings.GetEntryCount() == 0) {
        CConsole::Out(L"エントリーはありません。\n");
        return EXIT_DONE;
    }
    for (int i = 0; i < settings.GetEntryCount(); ++i)
        CConsole::Out(EntryLine(*settings.GetEntryAt(i)) + L"\n");
    return EXIT_DONE;
}
