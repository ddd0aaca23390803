// sorvane: defines, runs and watches mirroring entries from a shell or a script. The entries are
// the user's own settings, which the settings application edits too; runs go through the same
// worker as the engine's. Messages and help follow the user's language; option names are English.
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "text.h"

namespace {

// N_ only marks the text for translation; it is translated when main passes it to Translate. The
// exit codes listed are those of EXIT_CODE.
constexpr char kHelp[] = N_(
    "使い方: sorvane <コマンド> [引数] [オプション]\n"
    "\n"
    "ミラーリングのエントリーを登録し、実行し、その様子を見ます。エントリーは設定\n"
    "アプリケーションと同じユーザーの設定に保存されます。\n"
    "\n"
    "コマンド:\n"
    "  entry add [オプション]          エントリーを登録し、オブジェクトIDを表示する\n"
    "  entry list                      エントリーの一覧を表示する\n"
    "  entry show ENTRY                エントリーの設定を表示する\n"
    "  entry set ENTRY [オプション]    エントリーの設定を変える\n"
    "  entry remove ENTRY              エントリーを削除する\n"
    "  run ENTRY                       エントリーを今すぐ一回、このプロセスで実行する\n"
    "  mirror DIR1 DIR2 [オプション]   エントリーを登録せずに一回ミラーリングする\n"
    "  status [ENTRY]                  エンジンが公開している各エントリーの状態を表示する\n"
    "  start ENTRY                     エンジンにミラーリングの開始を依頼する\n"
    "  stop ENTRY                      ミラーリングの停止を依頼する\n"
    "  service start|stop|status       エントリーを自動で実行するサービスを操作する\n"
    "  service register|unregister|password  サービスを登録する、削除する、パスワードを保存する\n"
    "\n"
    "ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n"
    "各コマンドの説明とオプションは「sorvane <コマンド> --help」で表示されます。\n"
    "\n"
    "例:\n"
    "  sorvane mirror ~/写真 /mnt/backup/写真 --create\n"
    "  sorvane entry add --name 写真 --src ~/写真 --dst /mnt/backup/写真 --daily 2:30\n"
    "  sorvane run 写真\n"
    "\n"
    "終了コード:\n"
    "  0    成功\n"
    "  1    使い方の誤り（不明なコマンドやオプション、足りない引数、受け付けられない値）\n"
    "  2    エントリーを実行しているエンジンと通信出来ない（start, stop）\n"
    "  3    ミラーリングが失敗した（エラーのあった項目を含む）か受け付けられなかった、\n"
    "       または start / stop に応答がなかった\n"
    "  4    エントリーが見つからない、または名前が複数のエントリーに当てはまる\n"
    "  5    設定を読み書き出来ない\n"
    "  130  Ctrl-C などで中断した\n");

// Shown only when the word after "entry" is a help word; it lists the same subcommands as
// kEntryCommands.
constexpr char kEntryHelp[] =
    N_("使い方: sorvane entry <add|list|show|set|remove> ...\n"
       "\n"
       "  entry add [オプション]          エントリーを登録し、オブジェクトIDを表示する\n"
       "  entry list                      エントリーの一覧を表示する\n"
       "  entry show ENTRY                エントリーの設定を表示する\n"
       "  entry set ENTRY [オプション]    エントリーの設定を変える\n"
       "  entry remove ENTRY              エントリーを削除する\n"
       "\n"
       "各コマンドの説明は「sorvane entry <コマンド> --help」で表示されます。\n");

// A subcommand word and the function that runs it; the function gets the words after that word and
// its return value becomes the exit code.
struct SCommand {
    std::wstring_view name;
    int (*run)(const Arguments&);
};

// Names are compared exactly, so "Add" or "ADD" is an unknown command.
constexpr SCommand kEntryCommands[] = {
    {L"add", CommandEntryAdd}, {L"list", CommandEntryList},     {L"show", CommandEntryShow},
    {L"set", CommandEntrySet}, {L"remove", CommandEntryRemove},
};

constexpr SCommand kCommands[] = {
    {L"run", CommandRun},     {L"mirror", CommandMirror}, {L"status", CommandStatus},
    {L"start", CommandStart}, {L"stop", CommandStop},     {L"service", CommandService},
};

// Only the first word of a level is tested, so in "sorvane run --help" the --help goes to the run
// command among its arguments.
bool IsHelp(std::wstring_view word) {
    return word == L"--help" || word == L"-h" || word == L"help";
}

template <std::size_t N>
int Dispatch(const SCommand (&commands)[N], const Arguments& words, std::wstring_view prefix) {
    for (const SCommand& command : commands) {
        // `words` must not be empty, as both callers ensure. The matched word is dropped, so
        // "entry show x" runs CommandEntryShow with just "x".
        if (words[0] == command.name)
            return command.run(Arguments(words.begin() + 1, words.end()));
    }
    // `prefix` names the command level in the usage text, for example "sorvane entry" for an
    // unknown entry subcommand.
    return Usage(std::wstring(prefix), FormatMessage("不明なコマンドです: %s", words[0].c_str()));
}

}  // namespace

int main(int argc, char** argv) {
    Arguments words;
    // Each argument is decoded from UTF-8 to wide text before any comparison.
    for (int i = 1; i < argc; ++i)
        words.push_back(platform::FromUtf8(argv[i]));
    if (words.empty())
        return Usage(L"sorvane", Translate("コマンドを指定して下さい。"));
    // Help and --version count only as the first word; later on they go to a subcommand.
    if (IsHelp(words[0]))
        return Help(Translate(kHelp));
    // SORVANE_VERSION must be a narrow string literal; adjacent literals join into the wide
    // string.
    if (words[0] == L"--version")
        return Help(L"sorvane " SORVANE_VERSION "\n");
    // "entry" is a second level, with its own missing-word and help checks before its subcommands
    // are dispatched.
    if (words[0] == L"entry") {
        const Arguments rest(words.begin() + 1, words.end());
        if (rest.empty())
            return Usage(L"sorvane entry",
                         Translate("entry のコマンド（add, list, show, set, remove）を"
                                   "指定して下さい。"));
        if (IsHelp(rest[0]))
            return Help(Translate(kEntryHelp));
        return Dispatch(kEntryCommands, rest, L"sorvane entry");
    }
    // Every other first word is looked up in the top-level table.
    return Dispatch(kCommands, words, L"sorvane");
}
