// Bash completion (tools/completion/sorvane) offers the commands, options and values the command's
// own help lists, and the stored entries' names, quoted for the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_fixture.h"

namespace {

// Runs the shipped bash completion function in a separate bash process and collects what it
// offers, so each test checks the script the way the shell itself would use it.
class Completion : public SorvaneCommand {
  protected:
    // What the completion offers for the command line `words`, the last one being completed.
    std::vector<std::string> Offered(std::vector<std::string> words) {
        // The program path becomes word 0, as the shell would see it; for the words {"entry", ""}
        // the completion sees three words and COMP_CWORD is 2.
        words.insert(words.begin(), test::PeerProgram("sorvane"));
        // bash -c takes "bash" as $0 and the completion script as $1; the script sources it,
        // shifts it off, sets COMP_WORDS to the remaining arguments with COMP_CWORD on the last
        // one, and prints each COMPREPLY item on its own line.
        std::vector<std::string> args = {
            "-c",
            "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _sorvane; "
            "printf '%s\\n' \"${COMPREPLY[@]}\"",
            "bash", SORVANE_COMPLETION};
        args.insert(args.end(), words.begin(), words.end());
        const std::string file = root.File("completion.txt");
        platform::ChildProcess bash;
        EXPECT_EQ(bash.Start("/bin/bash", args, file), 0u);
        // A timeout gives no value and becomes -1, which fails this check instead of passing
        // silently.
        EXPECT_EQ(bash.Wait(std::chrono::seconds(120)).value_or(-1), 0);
        std::vector<std::string> offered;
        std::istringstream lines(Read(file));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty())
                offered.push_back(line);
        }
        // Empty lines were dropped; sorting makes the result comparable to an expected list
        // whatever order the script produced.
        std::sort(offered.begin(), offered.end());
        return offered;
    }

    // A membership check for cases that test only part of a long list.
    static bool Holds(const std::vector<std::string>& offered, const std::string& item) {
        return std::find(offered.begin(), offered.end(), item) != offered.end();
    }
};

TEST_F(Completion, CommandsOptionsAndValuesComeFromTheHelp) {
    // Each expected list is written already sorted to match what Offered returns.
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> expected;  // exactly these
    } cases[] = {
        {{"entry", ""}, {"add", "list", "remove", "set", "show"}},
        {{"service", "st"}, {"start", "status", "stop"}},
        {{"run", "--"}, {"--dry-run", "--help", "--max-delete"}},
        {{"status", "--"}, {"--help", "--json"}},
        {{"entry", "list", "--"}, {"--help", "--json", "--names"}},
        {{"entry", "add", "--rem"}, {"--removal"}},
        {{"entry", "add", "--removal", ""}, {"delete", "keep", "shell-delete"}},
        {{"mirror", "a", "b", "--history", "m"}, {"minute", "month"}},
        {{"entry", "set", "x", "--log-level", ""}, {"all", "errors"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Offered(c.words), c.expected) << c.words.size();

    // Only some top-level words are required here, so further commands in the help do not break
    // the test.
    const std::vector<std::string> commands = Offered({""});
    for (const char* command :
         {"entry", "run", "mirror", "status", "start", "stop", "service", "--help"})
        EXPECT_TRUE(Holds(commands, command)) << command;
    const std::vector<std::string> options = Offered({"entry", "add", "--"});
    for (const char* option : {"--name", "--src", "--dst", "--both", "--one-way", "--no-hidden",
                               "--daily", "--exclude", "--max-delete", "--log"})
        EXPECT_TRUE(Holds(options, option)) << option;
}

TEST_F(Completion, EntryNamesAreOfferedQuoted) {
    for (const char* name : {"photos", "my photos", "写真"}) {
        const SResult added =
            Run({"entry", "add", "--name", name, "--src", Dir(std::string("s-") + name), "--dst",
                 Dir(std::string("d-") + name)});
        ASSERT_EQ(added.code, 0) << added.output;
    }
    // The name with a space comes back backslash-escaped; compared bytewise, the UTF-8 name sorts
    // after the ASCII ones.
    EXPECT_EQ(Offered({"run", ""}), (std::vector<std::string>{"my\\ photos", "photos", "写真"}));
    EXPECT_EQ(Offered({"entry", "show", "my"}), (std::vector<std::string>{"my\\ photos"}));
    // Past the entry, nothing more is an entry.
    EXPECT_EQ(Offered({"run", "photos", ""}), (std::vector<std::string>{}));
}

}  // namespace
