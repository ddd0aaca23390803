// sorvane run ENTRY: one run of a stored entry now, in this process.
#include "CEntryOptions.h"
#include "CForegroundRun.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryCommand.h"
#include "EntryText.h"
#include "ScheduleText.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane run";

constexpr char kHelp[] =
    N_("使い方: sorvane run ENTRY [--max-delete N|P%]\n"
       "\n"
       "エントリーを今すぐ一回、このプロセスでミラーリングします（エンジンと同じ処理）。\n"
       "端末では進み具合（調べた項目、コピー、作成、削除、エラーの数と処理中のパス）を表示し、\n"
       "最後に集計と経過時間を表示します。Ctrl-C で停止要求と同じように止まります（もう一度\n"
       "押すと直ちに終了します）。エンジンが実行しているエントリーは「sorvane start」で\n"
       "実行を依頼して下さい。\n"
       "ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n"
       "\n"
       "終了コード: 0 成功、1 引数の誤り、3 失敗（エラーのあった項目を含む）または受け付けられ\n"
       "なかった、130 中断した。\n"
       "\n");

}  // namespace

int CommandRun(const Arguments& arguments) {
    CSettingsSession session;
    CEntry* entry = nullptr;
    CArgumentParser args(CEntryOptions::KnownOptions(CEntryOptions::USE_RUN));
    if (std::optional<int> end = OpenEntryCommand(
            arguments, kCommand, Translate(kHelp) + CEntryOptions::Help(CEntryOptions::USE_RUN),
            args, session, &entry))
        return *end;
    // The stored entry stays as it is: what the options give holds for this run only.
    CEntry once(*entry);
    if (auto refused = CEntryOptions::Apply(args, CEntryOptions::USE_RUN, once); !refused.empty())
        return Usage(kCommand, refused);
    CForegroundRun run(
        once, FormatMessage("エントリー[%s]のミラーリング", KeyText(once, L"name").c_str()));
    if (args.Has(L"dry-run"))
        run.SetDryRun({});
    return run.Run();
}
