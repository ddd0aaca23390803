// sorvane: defines, runs and watches mirroring entries from a shell or a script. The entries are
// the user's own settings, which the settings application edits too; runs go through the same
// worker as the engine's. Subcommands and their help are Japanese, option names English.
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "text.h"

namespace {

constexpr wchar_t kHelp[] =
    L"使い方: sorvane <コマンド> [引数] [オプション]\n"
    L"\n"
    L"ミラーリングのエントリーを登録し、実行し、その様子を見ます。エントリーは設定\n"
    L"アプリケーションと同じユーザーの設定に保存されます。\n"
    L"\n"
    L"コマンド:\n"
    L"  entry add [オプション]          エントリーを登録し、オブジェクトIDを表示する\n"
    L"  entry list                      エントリーの一覧を表示する\n"
    L"  entry show ENTRY                エントリーの設定を表示する\n"
    L"  entry set ENTRY [オプション]    エントリーの設定を変える\n"
    L"  entry remove ENTRY              エントリーを削除する\n"
    L"  run ENTRY                       エントリーを今すぐ一回、このプロセスで実行する\n"
    L"  mirror DIR1 DIR2 [オプション]   エントリーを登録せずに一回ミラーリングする\n"
    L"  status [ENTRY]                  エンジンが公開している各エントリーの状態を表示する\n"
    L"  start ENTRY                     エンジンにミラーリングの開始を依頼する\n"
    L"  stop ENTRY                      ミラーリングの停止を依頼する\n"
    L"  service start|stop|status       エントリーを自動で実行するサービスを操作する\n"
    L"  service register|unregister|password  サービスを登録する、削除する、パスワードを保存する\n"
    L"\n"
    L"ENTRY はオブジェクトID（大文字小文字は問わず、{} は省略可）か名前です。\n"
    L"各コマンドの説明とオプションは「sorvane <コマンド> --help」で表示されます。\n"
    L"\n"
    L"例:\n"
    L"  sorvane mirror ~/写真 /mnt/backup/写真 --create\n"
    L"  sorvane entry add --name 写真 --src ~/写真 --dst /mnt/backup/写真 --daily 2:30\n"
    L"  sorvane run 写真\n"
    L"\n"
    L"終了コード:\n"
    L"  0    成功\n"
    L"  1    使い方の誤り（不明なコマンドやオプション、足りない引数、受け付けられない値）\n"
    L"  2    エントリーを実行しているエンジンと通信出来ない（start, stop）\n"
    L"  3    ミラーリングが失敗した（エラーのあった項目を含む）か受け付けられなかった、\n"
    L"       または start / stop に応答がなかった\n"
    L"  4    エントリーが見つからない、または名前が複数のエントリーに当てはまる\n"
    L"  5    設定を読み書き出来ない\n"
    L"  130  Ctrl-C などで中断した\n";

constexpr wchar_t kEntryHelp[] =
    L"使い方: sorvane entry <add|list|show|set|remove> ...\n"
    L"\n"
    L"  entry add [オプション]          エントリーを登録し、オブジェクトIDを表示する\n"
    L"  entry list                      エントリーの一覧を表示する\n"
    L"  entry show ENTRY                エントリーの設定を表示する\n"
    L"  entry set ENTRY [オプション]    エントリーの設定を変える\n"
    L"  entry remove ENTRY              エントリーを削除する\n"
    L"\n"
    L"各コマンドの説明は「sorvane entry <コマンド> --help」で表示されます。\n";

struct SCommand {
    std::wstring_view name;
    int (*run)(const Arguments&);
};

constexpr SCommand kEntryCommands[] = {
    {L"add", CommandEntryAdd}, {L"list", CommandEntryList},     {L"show", CommandEntryShow},
    {L"set", CommandEntrySet}, {L"remove", CommandEntryRemove},
};

constexpr SCommand kCommands[] = {
    {L"run", CommandRun},     {L"mirror", CommandMirror}, {L"status", CommandStatus},
    {L"start", CommandStart}, {L"stop", CommandStop},     {L"service", CommandService},
};

bool IsHelp(std::wstring_view word) {
    return word == L"--help" || word == L"-h" || word == L"help";
}

template <std::size_t N>
int Dispatch(const SCommand (&commands)[N], const Arguments& words, std::wstring_view prefix) {
    for (const SCommand& command : commands) {
        if (words[0] == command.name)
            return command.run(Arguments(words.begin() + 1, words.end()));
    }
    return Usage(std::wstring(prefix), L"不明なコマンドです: " + words[0]);
}

}  // namespace

int main(int argc, char** argv) {
    Arguments words;
    for (int i = 1; i < argc; ++i)
        words.push_back(platform::FromUtf8(argv[i]));
    if (words.empty())
        return Usage(L"sorvane", L"コマンドを指定して下さい。");
    if (IsHelp(words[0]))
        return Help(kHelp);
    if (words[0] == L"entry") {
        const Arguments rest(words.begin() + 1, words.end());
        if (rest.empty())
            return Usage(L"sorvane entry",
                         L"entry のコマンド（add, list, show, set, remove）を"
                         L"指定して下さい。");
        if (IsHelp(rest[0]))
            return Help(kEntryHelp);
        return Dispatch(kEntryCommands, rest, L"sorvane entry");
    }
    return Dispatch(kCommands, words, L"sorvane");
}
