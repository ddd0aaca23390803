// sorvane start ENTRY / sorvane stop ENTRY: what SVCmd /Start and /End do, for an entry named by
// identifier or name: the request goes into the entry's board row and the command waits for the
// worker's reaction, with SVCmd's messages and exit codes.
#include "CArgumentParser.h"
#include "CCommandRequest.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryText.h"
#include "ScheduleText.h"
#include "uuid.h"

namespace {

constexpr char kStartHelp[] =
    N_("使い方: sorvane start ENTRY\n"
       "\n"
       "エントリーを実行しているエンジンに、今すぐミラーリングを始めるよう依頼し、始まるまで\n"
       "待ちます（60秒まで）。ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か\n"
       "名前です。\n"
       "\n"
       "終了コード: 0 始まった、2 エンジンと通信出来ない、3 始まらなかった（設定が無効、または\n"
       "60秒以内に始まらなかった）、4 エントリーが見つからない。\n");

constexpr char kStopHelp[] =
    N_("使い方: sorvane stop ENTRY\n"
       "\n"
       "エントリーのミラーリングを止めるよう依頼し、止まるまで待ちます（600秒まで。処理中の\n"
       "ファイルは最後まで処理されます）。待機中のエントリーでは依頼が残り、次の実行を最初で\n"
       "止めます。ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n"
       "sorvane run / sorvane mirror の実行も止められます。\n"
       "\n"
       "終了コード: 0 止まった、2 エンジンと通信出来ない、3 600秒以内に止まらなかった、\n"
       "4 エントリーが見つからない。\n");

// Shared by start and stop. `start` picks the command name, the help, the request switch, the wait
// bound and every message.
int Request(const Arguments& arguments, bool start) {
    const wchar_t* command = start ? L"sorvane start" : L"sorvane stop";
    CArgumentParser args({});
    if (!args.Parse(arguments))
        return Usage(command, args.Error());
    if (args.WantsHelp())
        return Help(Translate(start ? kStartHelp : kStopHelp));
    if (!args.ExpectOperands({L"ENTRY"}))
        return Usage(command, args.Error());

    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    const std::wstring& named = args.Operands()[0];
    std::wstring id;
    std::wstring shown;
    // Find accepts an identifier or a name. When it fails, `message` keeps its reason, which is
    // reused if the identifier fallback below fails too.
    if (const CEntry* entry = session.Find(named, &message)) {
        id = entry->GetObjectID();
        shown = FormatMessage("エントリー[%s]", KeyText(*entry, L"name").c_str());
    } else {
        // An identifier without a stored entry: a "sorvane mirror" pair, say.
        GUID guid{};
        // Text that does not parse as a UUID after normalizing is reported as not found, with
        // Find's message.
        if (UuidFromString(NormalObjectId(named).c_str(), &guid) != 0)
            return Fail(EXIT_NOT_FOUND, message);
        // The normalized form is what goes into the request and into the shown text.
        id = NormalObjectId(named);
        shown = FormatText(L"[%s]", id.c_str());
    }

    CCommandRequest request;
    // The request is given the same switch and identifier arguments that SVCmd takes.
    if (!request.Parse({start ? L"/START" : L"/END", id}))
        return Fail(EXIT_USAGE, Translate("オブジェクトIDが正しくありません。"));
    // Any result from Place other than RESULT_DONE means the request could not be delivered, so
    // the command exits with code 2.
    if (request.Place() != CCommandRequest::RESULT_DONE)
        return Fail(EXIT_UNREACHABLE, Translate("Sorvaneサービスと通信出来ません"));
    // The bounds are the wait limits that the help states as 60 seconds for start and 600 seconds
    // for stop.
    const auto result =
        request.Wait(start ? CCommandRequest::kStartBound : CCommandRequest::kEndBound);
    // The result value is itself the exit code, both here and at the final return. Only
    // RESULT_NO_REACTION is treated as failure; any other result prints the success line and is
    // returned as it is.
    if (result == CCommandRequest::RESULT_NO_REACTION) {
        // A disabled entry is told apart from a plain timeout, although both end with the same
        // code.
        if (request.WasDisabled())
            return Fail(result,
                        Translate("エントリーの設定が無効なため、ミラーリングを開始できません"));
        return Fail(result, start ? Translate("60秒以内にミラーリングが開始されませんでした")
                                  : Translate("600秒以内にミラーリングが終了しませんでした"));
    }
    CConsole::Out(start ? FormatMessage("%sのミラーリングを開始しました。\n", shown.c_str())
                        : FormatMessage("%sのミラーリングを停止しました。\n", shown.c_str()));
    return result;
}

}  // namespace

int CommandStart(const Arguments& arguments) {
    return Request(arguments, true);
}

int CommandStop(const Arguments& arguments) {
    return Request(arguments, false);
}
