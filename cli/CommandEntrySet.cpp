// sorvane entry set ENTRY [options]: changes the keys given, checked as the settings application
// checks the fields it is given; the rest of the entry stays as stored.
#include "CEntryOptions.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryText.h"
#include "ScheduleText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry set";

constexpr char kHelp[] =
    N_("使い方: sorvane entry set ENTRY [オプション]\n"
       "\n"
       "エントリーの設定のうち、指定したものを変えます。除外（--exclude）とスケジュール\n"
       "（--daily など）は、指定したもので全体を置き換えます。ミラーリング方向は変えられません。\n"
       "ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n"
       "\n");

}  // namespace

int CommandEntrySet(const Arguments& arguments) {
    CArgumentParser args(CEntryOptions::KnownOptions(CEntryOptions::USE_SET));
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(Translate(kHelp) + CEntryOptions::Help(CEntryOptions::USE_SET));
    if (!args.ExpectOperands({L"ENTRY"}))
        return Usage(kCommand, args.Error());
    if (args.Options().empty())
        return Usage(kCommand, Translate("変更する設定をオプションで指定して下さい。"));

    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    CEntry* stored = session.Find(args.Operands()[0], &message);
    if (stored == nullptr)
        return Fail(EXIT_NOT_FOUND, message);

    // Edited on a copy, as the wizard edits one: a refused value changes nothing.
    CEntry edited(*stored);
    if (auto refused = CEntryOptions::Apply(args, CEntryOptions::USE_SET, edited); !refused.empty())
        return Usage(kCommand, refused);
    if (args.Has(L"list")) {
        if (auto refused = session.CheckListUnused(KeyText(edited, L"dic"), edited);
            !refused.empty())
            return Usage(kCommand, refused);
    }
    if (KeyText(edited, L"direction") != L"1to2") {
        if (KeyText(edited, L"dic").empty())
            edited.SetString(L"dic", session.FreeListName().c_str());
        edited.CheckDicFile(nullptr);
    }
    stored->CopyEntry(&edited);
    if (!session.Save(&message))
        return Fail(EXIT_SETTINGS, message);
    CConsole::Out(
        FormatMessage("エントリー[%s]を変更しました。\n", KeyText(*stored, L"name").c_str()));
    return EXIT_DONE;
}
