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

constexpr wchar_t kHelp[] =
    L"使い方: sorvane run ENTRY [--max-delete N|P%]\n"
    L"\n"
    L"エントリーを今すぐ一回、このプロセスでミラーリングします（エンジンと同じ処理）。\n"
    L"端末では進み具合（調べた項目、コピー、作成、削除、エラーの数と処理中のパス）を表示し、\n"
    L"最後に集計と経過時間を表示します。Ctrl-C で停止要求と同じように止まります（もう一度\n"
    L"押すと直ちに終了します）。エンジンが実行しているエントリーは「sorvane start」で\n"
    L"実行を依頼して下さい。\n"
    L"ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n"
    L"\n"
    L"終了コード: 0 成功、1 引数の誤り、3 失敗（エラーのあった項目を含む）または受け付けられ\n"
    L"なかった、130 中断した。\n"
    L"\n";

}  // namespace

int CommandRun(const Arguments& arguments) {
    CSettingsSession session;
    CEntry* entry = nullptr;
    CArgumentParser args(CEntryOptions::KnownOptions(CEntryOptions::USE_RUN));
    if (std::optional<int> end = OpenEntryCommand(
            arguments, kCommand, kHelp + CEntryOptions::Help(CEntryOptions::USE_RUN), args, session,
            &entry))
        return *end;
    // The stored entry stays as it is: what the options give holds for this run only.
    CEntry once(*entry);
    if (auto refused = CEntryOptions::Apply(args, CEntryOptions::USE_RUN, once); !refused.empty())
        return Usage(kCommand, refused);
    CForegroundRun run(once,
                       FormatText(L"エントリー[%s]のミラーリング", KeyText(once, L"name").c_str()));
    return run.Run();
}
