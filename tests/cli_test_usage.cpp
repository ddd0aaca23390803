// What the sorvane command refuses, with which exit code and message, and its help.
#include <string>
#include <vector>

#include "cli_test_fixture.h"

namespace {

// Adds nothing to SorvaneCommand, so Dir, Write, Run and root below are all the shared fixture's.
class Refusals : public SorvaneCommand {};

// Each case is run as its own command and judged on two things only: the exit code, and whether
// the expected text appears somewhere in the output. The text is a substring, not the whole
// output, so several cases name just a telling fragment, for example "128文字以内" for a 129-character
// name.
TEST_F(Refusals, BadArgumentsAreRefusedWithTheirMessageAndCode) {
    const std::string one = Dir("one");
    const std::string two = Dir("two");
    Write(root.File("file.txt"), "x");
    // This base command is valid by itself: a name, and two directories that exist and do not
    // overlap. Each `with` case therefore differs from an accepted command by the one flaw it
    // adds.
    const std::vector<std::string> add = {"entry", "add", "--name", "n",
                                          "--src", one,   "--dst",  two};
    // Copies the base and appends `extra` after it. Cases such as --name " " or --src missing
    // repeat an option the base already has, and their expected messages arise only if the later
    // value is the one checked. For example, --name n followed by --name " " must give the
    // blank-name message.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = add;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // A command line, the exit code it must end with, and a fragment its output must contain.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Every refusal of arguments, options, values or schedules expects code 1. Only the three
    // commands naming an entry that does not exist expect code 4.
    const Case cases[] = {
        {{}, 1, "コマンドを指定して下さい。"},
        {{"frobnicate"}, 1, "不明なコマンドです: frobnicate"},
        {{"entry", "copy"}, 1, "不明なコマンドです: copy"},
        {with({"--bogus"}), 1, "不明なオプションです: --bogus"},
        {with({"--tolerance"}), 1, "オプション --tolerance には値が必要です。"},
        {with({"--create=yes"}), 1, "オプション --create は値を取りません。"},
        {{"run"}, 1, "引数 ENTRY が必要です。"},
        {{"entry", "show", "a", "b"}, 1, "余分な引数があります: b"},
        {{"entry", "add", "--src", one, "--dst", two},
         1,
         "スケジュール設定名称は必ず入力して下さい。"},
        {{"entry", "add", "--name", "n", "--src", one}, 1, "ディレクトリ２は必ず入力して下さい。"},
        {with({"--name", " "}), 1, "スケジュール設定名称は必ず入力して下さい。"},
        {with({"--name", std::string(129, 'n')}), 1, "128文字以内"},
        // Directories and files, with the settings application's messages.
        {with({"--src", root.File("missing")}), 1,
         "ディレクトリ[" + root.File("missing") + "]は存在しません。"},
        {with({"--dst", root.File("file.txt")}), 1, "はディレクトリではありません。"},
        {with({"--log", two}), 1, "[" + two + "]はディレクトリです。"},
        {with({"--log", two + "/mirror.log"}), 1,
         "ログファイル[" + two + "/mirror.log]はディレクトリ１、２の外に指定して下さい。"},
        {with({"--dst", one + "/inner", "--create"}), 1, "が重なっています。"},
        {with({"--list", root.File("l.db")}), 1,
         "ファイルリストは両方向のミラーリングでのみ使います。"},
        {with({"--both", "--history", "day"}), 1, "履歴は片方向のミラーリングでのみ保存出来ます。"},
        {with({"--history-count", "5"}), 1, "履歴保持個数は、履歴を保存する時"},
        {with({"--history", "day", "--history-count", "10000"}), 1,
         "履歴保持個数は数値が大きすぎます。9999以下の数値で入力して下さい。"},
        // Numbers and choices.
        {with({"--tolerance", "45"}), 1,
         "許容する時間差は数値が大きすぎます。30以下の数値で入力して下さい。"},
        {with({"--tolerance", "1s"}), 1, "許容する時間差は1から30までの数値で入力して下さい。"},
        {with({"--removal", "trash"}), 1,
         "オプション --removal の値[trash]が正しくありません。delete, shell-delete, keep"},
        {with({"--exclude", "*.tmp"}), 1, "除外の指定[*.tmp]が正しくありません。"},
        {with({"--exclude", "file:"}), 1, "ファイル／パス名は必ず入力して下さい。"},
        // Schedules, with the schedule editor's checks.
        {with({"--daily", "24:00"}), 1, "２４時以上は入力出来ません。正しく入力して下さい。"},
        {with({"--daily", "7:5"}), 1, "時刻の書式が不正です。正しく入力して下さい。"},
        {with({"--daily", "10:300"}), 1, "６０分以上は入力出来ません。正しく入力して下さい。"},
        {with({"--daily", "朝="}), 1, "時刻は必ず入力して下さい。"},
        {with({"--daily", "=9:00"}), 1, "スケジュール名は必ず入力して下さい。"},
        {with({"--weekly", "mon,xyz@9:00"}), 1, "曜日[xyz]が正しくありません。"},
        {with({"--weekly", "@9:00"}), 1, "実行する曜日が指定されていません。"},
        {with({"--weekly", "mon"}), 1, "「曜日@時刻」の形で"},
        {with({"--monthly", "0,32@3:00"}), 1, "実行日に範囲外の数値が含まれています。"},
        {with({"--monthly", "13:1@3:00"}), 1, "月[13]が正しくありません。"},
        {with({"--hourly", "1-3-5"}), 1,
         "毎時実行する分にハイフンが連続している箇所が含まれています。"},
        {with({"--hourly", "5,,6"}), 1, "毎時実行する分の書式[,,]が間違っています。"},
        {with({"--every", "60"}), 1,
         "実行間隔は数値が大きすぎます。59以下の数値で入力して下さい。"},
        {with({"--schedule", "0 61 * * * *"}), 1,
         "スケジュール文字列[0 61 * * * *]の書式が正しくありません。"},
        {with({"--schedule", "X"}), 1, "スケジュール文字列[X]の書式が正しくありません。"},
        // Mirror pairs.
        {{"mirror", one}, 1, "引数 DIR2 が必要です。"},
        {{"mirror", one, one}, 1, "が重なっています。"},
        {{"mirror", one, root.File("absent/two")},
         1,
         "ディレクトリ[" + root.File("absent/two") + "]は存在しません。"},
        {{"mirror", one, two, "--daily", "9:00"}, 1, "不明なオプションです: --daily"},
        // Entries that are not there.
        {{"run", "nope"}, 4, "エントリー[nope]が見つかりません。"},
        {{"entry", "set", "nope", "--fastcomp"}, 4, "エントリー[nope]が見つかりません。"},
        {{"start", "nope"}, 4, "エントリー[nope]が見つかりません。"},
    };
    // `line` exists only to label a failing case; each argument gets a trailing space.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        const SResult result = Run(c.args);
        EXPECT_EQ(result.code, c.code) << line << "\n" << result.output;
        // find on the whole output means the message may come with other text around it, such as
        // usage lines.
        EXPECT_NE(result.output.find(c.message), std::string::npos) << line << "\n"
                                                                    << result.output;
    }
    // Nothing refused was stored.
    EXPECT_EQ(Run({"entry", "list"}).output, "エントリーはありません。\n");
    // The refused --src missing case must not have created the directory it named.
    EXPECT_FALSE(std::filesystem::exists(root.File("missing")));
    // The overlap case passed --create, yet one/inner must not exist: the overlap check refuses
    // before any directory is made.
    EXPECT_FALSE(std::filesystem::exists(one + "/inner"));
}

// None of a, a/b or a/b/c exists beforehand, so success means --create made all three levels, not
// just the last.
TEST_F(Refusals, CreateMakesAMissingDirectoryWithItsParents) {
    const std::string one = Dir("one");
    const std::string deep = root.File("a/b/c");
    const SResult result =
        Run({"entry", "add", "--name", "n", "--src", one, "--dst", deep, "--create"});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_TRUE(std::filesystem::is_directory(deep));
}

// Help at the top level, for each group, and for each subcommand, written with either --help or
// -h.
TEST_F(Refusals, EveryCommandHasHelp) {
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"-h"},
        {"entry", "--help"},
        {"entry", "add", "--help"},
        {"entry", "list", "--help"},
        {"entry", "show", "-h"},
        {"entry", "set", "--help"},
        {"entry", "remove", "--help"},
        {"run", "--help"},
        {"mirror", "--help"},
        {"status", "--help"},
        {"start", "--help"},
        {"stop", "--help"},
    };
    for (const auto& args : commands) {
        const SResult result = Run(args);
        EXPECT_EQ(result.code, 0) << args[0];
        // rfind(prefix, 0) can match only at position 0, so this checks that the output starts
        // with the usage line rather than merely containing it.
        EXPECT_EQ(result.output.rfind("使い方: sorvane", 0), 0u) << result.output;
    }
    // The overview documents the exit codes.
    const std::string overview = Run({"--help"}).output;
    // The two leading spaces and the trailing space make each code match only as its own row. "  1
    // " cannot be satisfied by the "  130 " row, because a space must follow the 1.
    for (const char* code : {"  0 ", "  1 ", "  2 ", "  3 ", "  4 ", "  5 ", "  130 "})
        EXPECT_NE(overview.find(code), std::string::npos) << code;
}

}  // namespace
