// sorvane service start|stop|status|register|unregister|password: the service that runs every
// registered user's entries on their schedules, and the password it starts the user's engine
// with.
#include <string>

#include "CArgumentParser.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "MessageBox.h"
#include "ScheduleText.h"
#include "ServiceControl.h"
#include "ServiceNames.h"
#include "Translate.h"
#include "TranslateError.h"
#include "console.h"
#include "environment.h"
#include "last_error.h"
#include "process.h"
#include "secret.h"
#include "text.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane service";

constexpr char kHelp[] =
    N_("使い方: sorvane service <start|stop|status|register|unregister|password>\n"
       "\n"
       "登録されたユーザーごとにエンジンを動かし、スケジュールのあるエントリーを自動で実行する\n"
       "Sorvaneサービスを操作します。\n"
       "\n"
       "  start       サービスを開始し、動き始めるまで待つ\n"
       "  stop        サービスを停止し、すべてのエンジンが終わるまで待つ\n"
       "  status      サービスが動いているかを表示する（終了コード 0 実行中、3 停止中）\n"
       "  register    サービスを登録する（systemd のあるマシンでは root で実行すると\n"
       "              systemd のサービスとして有効にして開始する）\n"
       "  unregister  サービスの登録を削除する（ユーザーの設定とデータは残る）\n"
       "  password    サービスがエンジンをこのユーザーとして起動する時に確かめるパスワードを\n"
       "              保存する（端末からはエコーなしで、それ以外は標準入力の1行目から読む）\n"
       "\n"
       "root でないサービスは、それを動かしているユーザーのエントリーだけを実行し、パスワードは\n"
       "要りません。systemd のないマシンではサービスは前面で動くプロセスで、実行時フォルダーの\n"
       "pid ファイルで見つけられます。\n");

// Runs one service call with no owner window and the service name as both of its names. A nonzero
// result means failure, and the reason has already gone through the message box handler that
// CommandService installs before calling here. `done` is a message id, so it is translated only
// here.
int Control(int (*call)(HWND, const wchar_t*, const wchar_t*), const char* done) {
    if (call(nullptr, kServiceName, kServiceName) != 0)
        return EXIT_FAILED;
    CConsole::Out(Translate(done));
    return EXIT_DONE;
}

// A negative state means the query itself failed. Any state other than SERVICE_RUNNING, pending
// states included, is printed as stopped and returns EXIT_FAILED, which is the help's exit code 3
// for a stopped service.
int Status() {
    const int state = SVGetServiceState(nullptr, kServiceName, kServiceName);
    if (state < 0)
        return EXIT_FAILED;
    if (state == SERVICE_RUNNING) {
        CConsole::Out(Translate("Sorvaneサービスは実行中です。\n"));
        return EXIT_DONE;
    }
    CConsole::Out(Translate("Sorvaneサービスは停止しています。\n"));
    return EXIT_FAILED;
}

// SVDaemon with `option`, from the folder of this program.
int Registration(const char* option, const char* done) {
    // The daemon is looked for next to this program, joined with "/" rather than the platform
    // separator.
    const std::string daemon = platform::ProgramFolder() + "/" + kDaemonProgram;
    platform::ChildProcess child;
    // A nonzero `r` means the child never started; it is the error code that TranslateError turns
    // into text.
    if (DWORD r = child.Start(daemon, {option}); r != 0)
        return Fail(EXIT_FAILED,
                    FormatMessage("[%s]を実行できません。%s", platform::FromUtf8(daemon).c_str(),
                                  TranslateError(r).c_str()));
    // A Wait with no exit status counts as -1, so both that and any nonzero exit end with
    // EXIT_FAILED and print no message of their own.
    if (child.Wait().value_or(-1) != 0)
        return EXIT_FAILED;  // SVDaemon has said why
    CConsole::Out(Translate(done));
    return EXIT_DONE;
}

// Settings are loaded before anything is read, so an unreadable settings file ends with
// EXIT_SETTINGS without asking for the password.
int Password() {
    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    // The prompt is shown only on a terminal; from a pipe the first line is read silently.
    if (platform::IsInputTerminal())
        CConsole::Out(Translate("パスワード: "));
    std::string line;
    const bool read = platform::ReadHiddenLine(line);
    std::wstring password = platform::FromUtf8(line);
    // The narrow copy is wiped at once and the wide copy on both paths below, so no copy is left
    // unwiped when the function returns.
    platform::Wipe(line);
    if (!read) {
        platform::Wipe(password);
        return Fail(EXIT_USAGE, Translate("パスワードを読めませんでした。"));
    }
    CIniControl& settings = session.Settings();
    // SetPassword runs only when CheckPassword returns 0. A nonzero result from either one gives
    // the same message and EXIT_USAGE.
    int refused = settings.GetAccount()->CheckPassword(password.c_str());
    if (refused == 0)
        refused = settings.SetPassword(password.c_str());
    platform::Wipe(password);
    if (refused != 0)
        return Fail(EXIT_USAGE, Translate("パスワードは128文字以内で入力して下さい。"));
    // A save the service notices: an engine its old password kept from starting is tried again.
    if (!session.Save(&message))
        return Fail(EXIT_SETTINGS, message);
    CConsole::Out(Translate("パスワードを保存しました。\n"));
    return EXIT_DONE;
}

}  // namespace

// The command takes no options and exactly one operand; the single label only names that operand
// in errors.
int CommandService(const Arguments& arguments) {
    CArgumentParser args({});
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(Translate(kHelp));
    if (!args.ExpectOperands({L"start|stop|status|register|unregister|password"}))
        return Usage(kCommand, args.Error());
    // Messages of the service functions go where the command's own go.
    SetMessageBoxHandler([](HWND, const wchar_t* text, const wchar_t*) { CConsole::Error(text); });
    // The verb is matched exactly and case-sensitively; anything else falls through to the usage
    // error at the end.
    const std::wstring& verb = args.Operands()[0];
    if (verb == L"start")
        return Control(SVStartService, N_("Sorvaneサービスを開始しました。\n"));
    if (verb == L"stop")
        return Control(SVStopService, N_("Sorvaneサービスを停止しました。\n"));
    if (verb == L"status")
        return Status();
    if (verb == L"register")
        return Registration("-RegServer", N_("Sorvaneサービスを登録しました。\n"));
    if (verb == L"unregister")
        return Registration("-UnregServer", N_("Sorvaneサービスの登録を削除しました。\n"));
    if (verb == L"password")
        return Password();
    return Usage(kCommand, FormatMessage("不明なコマンドです: %s", verb.c_str()));
}
