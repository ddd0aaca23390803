// The commands as users see them: English under any locale but Japanese (C and unset included),
// the system's own Japanese texts, unchanged, under a Japanese one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TestSupport.h"
#include "process.h"
#include "text.h"

namespace {

// Runs the built programs as child processes under a chosen LANG. Their combined output goes to a
// file in a per-test TempRoot.
class CommandLanguage : public testing::Test {
  protected:
    struct SResult {
        int code;
        std::string output;  // standard output and error together
    };

    // The config folder is pointed into the temporary root, so no child run uses the real one.
    CommandLanguage() { setenv("XDG_CONFIG_HOME", root.File("config").c_str(), 1); }
    // After each test LANG is left at ja_JP.UTF-8, whatever Run last set, and the config override
    // is removed.
    ~CommandLanguage() override {
        unsetenv("XDG_CONFIG_HOME");
        setenv("LANG", "ja_JP.UTF-8", 1);
    }

    // `program` (built beside the test) with `args` under LANG=`lang`.
    SResult Run(const char* lang, const char* program, const std::vector<std::string>& args) {
        // LANG is set in this process just before Start, so the child started next runs under it.
        setenv("LANG", lang, 1);
        const std::string file = root.File("out.txt");
        platform::ChildProcess child;
        // Every run writes to the same out.txt, so each result is read before the next run starts.
        EXPECT_EQ(child.Start(test::PeerProgram(program), args, file), 0u);
        // An empty Wait result becomes -1, a code no case expects.
        const int code = child.Wait(std::chrono::seconds(120)).value_or(-1);
        return {code, test::ReadFile(file)};
    }

    TempRoot root;
};

// The first line of `text` that holds Japanese (kana, CJK ideographs and punctuation, full-width
// forms); empty when none does.
std::string JapaneseLine(const std::string& text) {
    // Walks the text one line at a time and checks each character after converting the line to
    // wide characters.
    std::size_t begin = 0;
    while (begin < text.size()) {
        // When no newline is left, find gives npos and min turns it into size(). A last line
        // without a newline is still checked.
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        const std::string line = text.substr(begin, end - begin);
        for (wchar_t c : platform::FromUtf8(line)) {
            if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                (c >= 0xFF00 && c <= 0xFFEF))
                return line;
        }
        // end + 1 steps past the newline. After the last line it exceeds size() and ends the loop.
        begin = end + 1;
    }
    return {};
}

// The commands the English main help lists under "Commands:" ("entry add [options]  ...",
// "service start|stop|status  ..."), each as the words that name it.
std::vector<std::vector<std::string>> ListedCommands(const std::string& help) {
    std::vector<std::vector<std::string>> commands;
    // The substring starts at "Commands:", so the first getline below consumes that heading line.
    std::istringstream lines(help.substr(help.find("\nCommands:\n") + 1));
    std::string line;
    std::getline(lines, line);
    // The block ends at the first empty line.
    while (std::getline(lines, line) && !line.empty()) {
        std::istringstream words(line);
        std::vector<std::string> command;
        // Only leading lowercase words are kept, so "[options]" or a description ends the command.
        // A word holding '|' ends it too. "entry add [options]" gives {entry, add}, and "service
        // start|stop|status" gives {service}.
        for (std::string word;
             words >> word && std::islower(static_cast<unsigned char>(word[0]));) {
            if (word.find('|') != std::string::npos)
                break;
            command.push_back(word);
        }
        // Several lines that reduce to the same words, such as more than one "service ..." line,
        // add the command once.
        if (!command.empty() &&
            std::find(commands.begin(), commands.end(), command) == commands.end())
            commands.push_back(command);
    }
    return commands;
}

// Rebuilds the command line as typed, for the failure messages.
std::string Words(const std::vector<std::string>& args) {
    std::string text = "sorvane";
    for (const std::string& arg : args)
        text += " " + arg;
    return text;
}

// The Japanese help of every command is held by cli_test (its programs run under a Japanese
// locale); here, every other locale gets English, with no Japanese left in any help.
TEST_F(CommandLanguage, HelpIsEnglishUnderAnyOtherLocale) {
    std::vector<std::vector<std::string>> commands =
        ListedCommands(Run("C", "sorvane", {"--help"}).output);
    // At least 10 commands shows the "Commands:" block was found and parsed.
    ASSERT_GE(commands.size(), 10u);
    // The bare program (plain "--help") and the "entry" group are checked as well.
    commands.insert(commands.begin(), {{}, {"entry"}});
    // An empty LANG is checked like an unset one.
    for (const char* lang : {"C", "", "en_US.UTF-8", "de_DE.UTF-8"}) {
        for (std::vector<std::string> args : commands) {
            args.push_back("--help");
            const SResult result = Run(lang, "sorvane", args);
            EXPECT_EQ(result.code, 0) << Words(args);
            // rfind(..., 0) == 0 means the output starts with this text.
            EXPECT_EQ(result.output.rfind("Usage: sorvane", 0), 0u)
                << "LANG=" << lang << " " << Words(args) << ":\n"
                << result.output;
            EXPECT_EQ(JapaneseLine(result.output), "")
                << "LANG=" << lang << " " << Words(args) << " left Japanese";
        }
    }
}

TEST_F(CommandLanguage, MessagesInBothLanguages) {
    const struct {
        const char* program;
        std::vector<std::string> args;
        int code;
        std::string english;
        std::string japanese;
    } cases[] = {
        {"sorvane",
         {"bogus"},
         1,
         "sorvane: Unknown command: bogus\nSee \"sorvane --help\" for more.\n",
         "sorvane: 不明なコマンドです: bogus\n詳しくは「sorvane --help」を参照して下さい。\n"},
        {"sorvane",
         {"entry", "list", "--bogus"},
         1,
         "sorvane: Unknown option: --bogus\nSee \"sorvane entry list --help\" for more.\n",
         "sorvane: 不明なオプションです: --bogus\n"
         "詳しくは「sorvane entry list --help」を参照して下さい。\n"},
        {"sorvane",
         {"entry", "show", "nosuch"},
         4,
         "sorvane: No entry [nosuch] was found.\n",
         "sorvane: エントリー[nosuch]が見つかりません。\n"},
        {"sorvane", {"entry", "list"}, 0, "There are no entries.\n", "エントリーはありません。\n"},
        {"SVCmd",
         {},
         1,
         "Usage : SVCmd /[Start|End] [Object-ID]\n\nStart : starts the mirroring.\n"
         "End   : ends the mirroring.\n",
         "Usage : SVCmd /[Start|End] [Object-ID]\n\nStart : ミラーリングを開始します。\n"
         "End   : ミラーリングを終了します。\n"},
        {"SVCmd",
         {"/Start", "0b8c7a5e-1d2f-4e3a-9b6c-7d8e9f0a1b2c"},
         2,
         "Cannot reach the Sorvane service\n",
         "Sorvaneサービスと通信出来ません\n"},
    };
    for (const auto& c : cases) {
        for (const char* lang : {"C", "ja_JP.UTF-8"}) {
            const SResult result = Run(lang, c.program, c.args);
            // Only the ja_JP locale expects the Japanese text.
            const bool japanese = lang[0] == 'j';
            EXPECT_EQ(result.code, c.code) << c.program << " " << Words(c.args);
            EXPECT_EQ(result.output, japanese ? c.japanese : c.english)
                << "LANG=" << lang << " " << c.program << " " << Words(c.args);
        }
    }
}

// A system error text within a message speaks the message's language: the Japanese one exactly as
// the system gives it, never mixed into an English message.
TEST_F(CommandLanguage, ErrorDetailsFollowTheMessage) {
    // A regular file, used below as a machine root that is not a directory.
    const std::string file = root.File("a-file");
    std::ofstream(file) << "not a folder";
    // A directory stands where the hive file belongs, so with the temp root as machine root the
    // settings cannot be loaded.
    std::filesystem::create_directories(root.File("registry/machine.hive"));
    const struct {
        std::string machineRoot;
        std::string english;
        std::string japanese;
    } cases[] = {
        {root.Path(), "sorvane: The settings cannot be loaded. [The directory name is invalid.]\n",
         "sorvane: レジストリ情報をロード出来ません。[ディレクトリ名が無効です。]\n"},
        {file,
         "sorvane: The machine root [" + file +
             "] cannot be used. [The directory name is invalid.]\n"
             "Name a writable directory in the environment variable SORVANE_ROOT.\n",
         "sorvane: マシンルート[" + file +
             "]を使えません。[ディレクトリ名が無効です。]\n"
             "環境変数 SORVANE_ROOT で、書き込めるディレクトリを指定して下さい。\n"},
        {root.File("missing/root"),
         "sorvane: The machine root [" + root.File("missing/root") +
             "] cannot be used. [The system cannot find the path specified.]\n"
             "Name a writable directory in the environment variable SORVANE_ROOT.\n",
         "sorvane: マシンルート[" + root.File("missing/root") +
             "]を使えません。[指定されたパスが見つかりません。]\n"
             "環境変数 SORVANE_ROOT で、書き込めるディレクトリを指定して下さい。\n"},
    };
    for (const auto& c : cases) {
        // Both languages of a case run against the same SORVANE_ROOT.
        setenv("SORVANE_ROOT", c.machineRoot.c_str(), 1);
        for (const char* lang : {"C", "ja_JP.UTF-8"}) {
            const SResult result = Run(lang, "sorvane", {"entry", "list"});
            EXPECT_NE(result.code, 0) << c.machineRoot;
            EXPECT_EQ(result.output, lang[0] == 'j' ? c.japanese : c.english)
                << "LANG=" << lang << " SORVANE_ROOT=" << c.machineRoot;
        }
    }
    // Leaves SORVANE_ROOT at the temp root rather than the last case's missing path.
    setenv("SORVANE_ROOT", root.Path().c_str(), 1);
}

// A run shows its error events on the console, their system texts in the user's language.
TEST_F(CommandLanguage, ErrorEventsOfARunFollowTheMessage) {
    const std::string source = root.File("source");
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(root.File("target"));
    // The entry is added while its source exists. Removing the source afterwards makes the run
    // report the missing file.
    ASSERT_EQ(
        Run("C", "sorvane",
            {"entry", "add", "--name", "vanished", "--src", source, "--dst", root.File("target")})
            .code,
        0);
    std::filesystem::remove(source);
    const struct {
        const char* lang;
        std::string line;
    } cases[] = {
        {"C", "sorvane: Error: " + source + ": The system cannot find the file specified.\n"},
        {"ja_JP.UTF-8", "sorvane: エラー: " + source + ": 指定されたファイルが見つかりません。\n"},
    };
    for (const auto& c : cases) {
        const SResult result = Run(c.lang, "sorvane", {"run", "vanished"});
        EXPECT_NE(result.code, 0) << c.lang;
        EXPECT_NE(result.output.find(c.line), std::string::npos)
            << "LANG=" << c.lang << ", expected " << c.line << "in:\n"
            << result.output;
    }
}

// The engine's own event texts are shown in the user's language too, also where the event
// names what it is about after its sentence.
TEST_F(CommandLanguage, EngineEventsNameTheirItemsAfterATranslatedSentence) {
    const std::string source = root.File("clash");
    std::filesystem::create_directories(source);
    // "Report.txt" and "report.txt" differ only in letter case. "other.txt" does not clash, and
    // the check at the end expects it to be mirrored anyway.
    for (const char* name : {"Report.txt", "report.txt", "other.txt"})
        std::ofstream(source + "/" + name) << name;
    const struct {
        const char* lang;
        std::string sentence;
    } cases[] = {
        {"C", "Not mirrored, because these names differ only in letter case: "},
        {"ja_JP.UTF-8", "大文字と小文字だけが違う名前があるため、ミラーリングしませんでした: "},
    };
    for (const auto& c : cases) {
        // Each language gets its own target, so the second run does not see the first one's
        // output.
        const std::string target = root.File(std::string("clash-target-") + c.lang);
        const SResult result = Run(c.lang, "sorvane", {"mirror", source, target, "--create"});
        EXPECT_NE(result.code, 0) << c.lang;
        EXPECT_NE(result.output.find(c.sentence), std::string::npos)
            << "LANG=" << c.lang << ", expected " << c.sentence << "in:\n"
            << result.output;
        EXPECT_TRUE(std::filesystem::exists(target + "/other.txt")) << c.lang;
    }
}

// LANGUAGE goes before the locale, LC_ALL before LANG.
TEST_F(CommandLanguage, LanguageListsAreHonoured) {
    // A Japanese LANG with LANGUAGE=en must give English.
    setenv("LANGUAGE", "en", 1);
    const SResult english = Run("ja_JP.UTF-8", "sorvane", {"bogus"});
    // Each override is removed right after its run, so it cannot reach the next one.
    unsetenv("LANGUAGE");
    EXPECT_EQ(english.output.rfind("sorvane: Unknown command", 0), 0u) << english.output;
    // A Japanese LANG with LC_ALL=C must give English too.
    setenv("LC_ALL", "C", 1);
    const SResult c = Run("ja_JP.UTF-8", "sorvane", {"bogus"});
    unsetenv("LC_ALL");
    EXPECT_EQ(c.output.rfind("sorvane: Unknown command", 0), 0u) << c.output;
}

// An installed program finds the catalog in the locale folder beside its own folder, wherever the
// installation lies; without one it shows the ids.
TEST_F(CommandLanguage, TheCatalogIsFoundBesideTheProgram) {
    namespace fs = std::filesystem;
    // The program and its catalog are copied into a fresh prefix, with the same relative layout as
    // the build.
    const fs::path built = test::PeerProgram("sorvane");
    const fs::path catalog =
        built.parent_path() / SORVANE_LOCALE_FROM_PROGRAM / "en" / "LC_MESSAGES" / "sorvane.mo";
    ASSERT_TRUE(fs::exists(catalog)) << catalog;
    const fs::path prefix = root.File("prefix");
    const fs::path program = prefix / "bin" / "sorvane";
    const fs::path installed =
        program.parent_path() / SORVANE_LOCALE_FROM_PROGRAM / "en" / "LC_MESSAGES" / "sorvane.mo";
    fs::create_directories(program.parent_path());
    fs::create_directories(installed.parent_path());
    fs::copy_file(built, program);
    fs::copy_file(catalog, installed);

    // Runs the installed copy, not the built one, under LANG=C, and expects exit code 1 for the
    // unknown command.
    auto run = [&] {
        setenv("LANG", "C", 1);
        const std::string file = root.File("installed.txt");
        platform::ChildProcess child;
        EXPECT_EQ(child.Start(program.string(), {"bogus"}, file), 0u);
        EXPECT_EQ(child.Wait(std::chrono::seconds(120)).value_or(-1), 1);
        return test::ReadFile(file);
    };
    EXPECT_EQ(run().rfind("sorvane: Unknown command: bogus", 0), 0u);
    // Without the catalog beside the program, the ids show, and the ids are the Japanese texts.
    fs::remove(installed);
    // Unless an installation under the configured prefix holds one.
    if (!fs::exists(fs::path(SORVANE_LOCALE_DIR_INSTALLED) / "en/LC_MESSAGES/sorvane.mo")) {
        EXPECT_EQ(run().rfind("sorvane: 不明なコマンドです: bogus", 0), 0u);
    }
}

}  // namespace
