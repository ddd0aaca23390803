// sorvane entry add: a new entry in the user's settings; prints its object identifier.
#include <memory>

#include "CCheckLogic.h"
#include "CEntryOptions.h"
#include "CPathCheck.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryText.h"
#include "ScheduleOption.h"
#include "ScheduleText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry add";

constexpr char kHelp[] = N_(
    "使い方: sorvane entry add --name NAME --src DIR1 --dst DIR2 [オプション]\n"
    "\n"
    "ミラーリングのエントリーを登録し、そのオブジェクトIDを表示します。値は設定アプリケーション\n"
    "と同じように確かめられます。相対パスは現在のディレクトリから絶対パスになります。\n"
    "スケジュールを指定しないと「スケジュール１」（実行しない: N）だけを持ち、\n"
    "sorvane run / sorvane start で実行します。\n"
    "\n");

// The settings application's list holds no more.
constexpr int kMaxEntries = 256;

}  // namespace

int CommandEntryAdd(const Arguments& arguments) {
    // Options and operands are checked before the settings are loaded, so a malformed command
    // never reads the store.
    CArgumentParser args(CEntryOptions::KnownOptions(CEntryOptions::USE_ADD));
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(Translate(kHelp) + CEntryOptions::Help(CEntryOptions::USE_ADD));
    if (!args.ExpectOperands({}))
        return Usage(kCommand, args.Error());

    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    // A full list is refused before any option value is checked.
    if (session.Settings().GetEntryCount() >= kMaxEntries)
        return Fail(EXIT_FAILED,
                    FormatMessage("エントリーは%d個までしか登録出来ません。", kMaxEntries));

    // Owned here until AddEntry takes it, so each refusal below frees it.
    auto entry = std::make_unique<CEntry>();
    // A new entry's first schedule; it runs only when asked until schedules are given.
    const SScheduleSlot never = FulltimeSlot(FULLTIME_NEVER);
    entry->SetTimerAt(0, DefaultScheduleName(1).c_str(), never.timer.c_str(), never.input.c_str(),
                      never.interval.c_str());
    // The keys the wizard requires, for options left out.
    const CCheckLogic check;
    // Missing keys are reported one at a time in the wizard's order: name, then the first
    // directory, then the second.
    if (!args.Has(L"name"))
        return Usage(kCommand, check.CheckRequired(L"", L"スケジュール設定名称"));
    if (!args.Has(L"src"))
        return Usage(kCommand, check.CheckRequired(L"", L"ディレクトリ１"));
    if (!args.Has(L"dst"))
        return Usage(kCommand, check.CheckRequired(L"", L"ディレクトリ２"));
    if (auto refused = CEntryOptions::Apply(args, CEntryOptions::USE_ADD, *entry); !refused.empty())
        return Usage(kCommand, refused);
    // Only a list the user named is checked against other entries; one picked by FreeListName is
    // unused already.
    if (args.Has(L"list")) {
        if (auto refused = session.CheckListUnused(KeyText(*entry, L"dic"), *entry);
            !refused.empty())
            return Usage(kCommand, refused);
    }

    // Any direction other than "1to2" is two-way and needs a file list, so an entry without one
    // gets the first free name.
    if (std::wstring(entry->GetString(L"direction")) != L"1to2") {
        const wchar_t* dic = entry->GetString(L"dic");
        if (dic == nullptr || *dic == 0)
            entry->SetString(L"dic", session.FreeListName().c_str());
        entry->CheckDicFile(nullptr);
    }
    // The identifier is made only once every check has passed, so a refused command allocates
    // none.
    if (entry->AllocateUuid() != 0)
        return Fail(EXIT_FAILED, Translate("オブジェクトIDを作成出来ません。"));
    // Copied before ownership moves to the settings.
    const std::wstring id = entry->GetObjectID();
    session.Settings().AddEntry(entry.release());
    if (!session.Save(&message))
        return Fail(EXIT_SETTINGS, message);
    // Printed only after the save succeeded, so a shown identifier is always stored.
    CConsole::Out(id + L"\n");
    return EXIT_DONE;
}
