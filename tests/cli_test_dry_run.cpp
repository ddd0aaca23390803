// sorvane run and mirror with --dry-run: the lines a dry run prints are what the real run then
// does (as its log tells), and the dry run leaves every tree, the file list, the history list
// and the log as they were.
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CDryRun.h"
#include "file_ops.h"

#include "cli_test_fixture.h"

namespace {

namespace fs = std::filesystem;

// Everything a run could change below `dir`: each item's kind, permissions, size, time and
// contents (a link's target).
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> items;
    if (!fs::exists(fs::symlink_status(dir)))
        return items;
    auto describe = [](const fs::path& path) {
        const fs::file_status status = fs::symlink_status(path);
        std::ostringstream text;
        text << static_cast<int>(status.type()) << ' ' << static_cast<int>(status.permissions())
             << ' ' << fs::last_write_time(path).time_since_epoch().count();
        if (fs::is_symlink(status))
            text << " -> " << fs::read_symlink(path).native();
        else if (fs::is_regular_file(status))
            text << ' ' << fs::file_size(path) << ' ' << test::ReadFile(path);
        return text.str();
    };
    items["."] = describe(dir);
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(dir))
        items[fs::relative(item.path(), dir).native()] = describe(item.path());
    return items;
}

// The lines of a dry run in its output, in order.
std::vector<std::string> DryRunLines(const std::string& output) {
    static const std::regex kLine("^(copy|mkdir|delete|conflict|skip)\t.*");
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, kLine))
            lines.push_back(line);
    }
    return lines;
}

// What a real run did, from its log, in the dry run's form.
std::vector<std::string> LoggedActs(const std::string& log) {
    static const std::regex kLine(
        "^[0-9/]+ [0-9:]+\t(COPY|CREA|DELE|DELT|CONF|KEEP) \\(([FD])\\) ([^\t]*)(\t(.*))?$");
    std::vector<std::string> acts;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        if (!std::regex_match(line, m, kLine))
            continue;
        const std::string op = m[1];
        const std::string kind = m[2];
        const std::string path = m[3];
        const std::string other = m[5];
        if (op == "COPY")
            acts.push_back("copy\t" + kind + "\t" + path + "\t" + other);
        else if (op == "CREA")
            acts.push_back("mkdir\t" + kind + "\t" + path);
        else if (op == "DELE" || op == "DELT")
            acts.push_back("delete\t" + kind + "\t" + path);
        else if (op == "CONF")
            acts.push_back("conflict\t" + kind + "\t" + path + "\t" + other);
        else
            acts.push_back("skip\t" + kind + "\t" + path + "\tchanged");
    }
    return acts;
}

// A conflict copy's name holds the time of its run.
std::vector<std::string> WithoutTimes(std::vector<std::string> lines) {
    static const std::regex kStamp("-[0-9]{8}-[0-9]{6}");
    for (std::string& line : lines)
        line = std::regex_replace(line, kStamp, "-TIME");
    return lines;
}

class DryRun : public SorvaneCommand {
  protected:
    // What a dry run may not change: both trees, the lists' folder, the log.
    std::vector<std::map<std::string, std::string>> State() {
        return {Snapshot(one),
                Snapshot(two),
                Snapshot(root.File("lists")),
                Snapshot(root.File("config")),
                {{"log", Read(log)}}};
    }

    // A dry run of `args` that changes nothing, then the real run: the dry run's lines equal
    // the real run's acts, besides skips and the lines `unlogged` matches, which the log does
    // not name. Returns the dry run's lines.
    std::vector<std::string> DryThenReal(std::vector<std::string> args, int expectedCode,
                                         const std::regex& unlogged = std::regex("^$")) {
        const auto before = State();
        std::vector<std::string> dry = args;
        dry.push_back("--dry-run");
        const SResult dryResult = Run(dry);
        EXPECT_EQ(dryResult.code, expectedCode) << dryResult.output;
        EXPECT_EQ(State(), before) << dryResult.output;

        // An entry has its log in its settings.
        if (args.front() == "mirror")
            args.insert(args.end(), {"--log", log});
        const SResult real = Run(args);
        EXPECT_EQ(real.code, expectedCode) << real.output;
        const std::vector<std::string> lines = DryRunLines(dryResult.output);
        std::vector<std::string> acts;
        for (const std::string& line : lines) {
            if ((line.rfind("skip\t", 0) != 0 || line.ends_with("\tchanged")) &&
                !std::regex_match(line, unlogged))
                acts.push_back(line);
        }
        EXPECT_EQ(WithoutTimes(acts), WithoutTimes(LoggedActs(test::ReadUnicodeLog(log))))
            << dryResult.output;
        fs::remove(log);
        return lines;
    }

    std::string one = Dir("one");
    std::string two = Dir("two");
    std::string log = root.File("run.log");
};

TEST_F(DryRun, OneWayPrintsWhatTheRunDoes) {
    Write(one + "/new.txt", "new");
    Write(one + "/same.txt", "same");
    Write(one + "/changed.txt", "changed, longer");
    Write(one + "/sub/deep/a.txt", "a");
    Write(one + "/was-file", "now a directory below");
    fs::remove(one + "/was-file");
    Write(one + "/was-file/inside.txt", "inside");
    ASSERT_EQ(Run({"mirror", one, two}).code, 0);
    Write(two + "/changed.txt", "old");
    Write(two + "/gone.txt", "gone");
    Write(two + "/gone-dir/x/y.txt", "y");
    fs::remove_all(two + "/was-file");
    Write(two + "/was-file", "a file in the directory's place");
    Write(one + "/new2.txt", "new2");

    const std::vector<std::string> lines = DryThenReal({"mirror", one, two}, 0);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(Snapshot(one).size(), Snapshot(two).size());
}

TEST_F(DryRun, TwoWayPrintsDeletionsConflictsAndTheListStaysAsItWas) {
    for (int i = 0; i < 12; ++i)
        Write(one + "/f" + std::to_string(i) + ".txt", "v1");
    Write(one + "/d/inner.txt", "inner");
    ASSERT_EQ(Run({"mirror", one, two, "--both"}).code, 0);
    fs::remove(one + "/f0.txt");                  // deleted on side 1
    fs::remove(two + "/f1.txt");                  // deleted on side 2
    fs::remove_all(two + "/d");                   // a directory deleted on side 2
    Write(one + "/f2.txt", "changed on side 1");  // both changed: a conflict
    Write(two + "/f2.txt", "changed on side 2, too");
    Write(two + "/f3.txt", "changed on side 2 only");
    Write(two + "/only-two.txt", "new on side 2");
    fs::remove(two + "/f4.txt");  // deleted on side 2, changed on side 1
    Write(one + "/f4.txt", "changed after the deletion");

    const std::vector<std::string> lines = DryThenReal({"mirror", one, two, "--both"}, 0);
    const std::string joined = [&] {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }();
    EXPECT_NE(joined.find("delete\tF\t" + two + "/f0.txt\n"), std::string::npos) << joined;
    EXPECT_NE(joined.find("delete\tF\t" + one + "/f1.txt\n"), std::string::npos) << joined;
    EXPECT_NE(joined.find("delete\tD\t" + one + "/d\n"), std::string::npos) << joined;
    EXPECT_NE(joined.find("conflict\tF\t"), std::string::npos) << joined;
    EXPECT_NE(joined.find("skip\tF\t" + one + "/f4.txt\tchanged\n"), std::string::npos) << joined;
}

TEST_F(DryRun, ADeletionPastTheLimitIsShownAsSkippedAndNothingIsRemoved) {
    for (int i = 0; i < 20; ++i)
        Write(one + "/f" + std::to_string(i) + ".txt", "v1");
    ASSERT_EQ(Run({"mirror", one, two, "--both"}).code, 0);
    for (int i = 0; i < 15; ++i)
        fs::remove(one + "/f" + std::to_string(i) + ".txt");
    Write(one + "/new.txt", "new");

    const std::vector<std::string> lines =
        DryThenReal({"mirror", one, two, "--both", "--max-delete", "5"}, 3);
    int skipped = 0;
    for (const std::string& line : lines)
        skipped +=
            line.rfind("skip\tF\t" + two + "/f", 0) == 0 && line.ends_with("\tdeletion-limit");
    EXPECT_EQ(skipped, 15);
    EXPECT_EQ(Read(two + "/f0.txt"), "v1");
}

// A new generation: the dry run names its folder, the copies into it (hard links from the
// newest older generation included) and the oldest generation's removal, and writes neither
// folder nor history list.
TEST_F(DryRun, AHistoryEntryPlansItsGenerationAndTheRemovalOfTheOldest) {
    Write(one + "/a.txt", "a");
    Write(one + "/sub/b.txt", "b");
    SResult added = Run({"entry", "add", "--name", "history", "--src", one, "--dst", two,
                         "--history", "day", "--history-count", "2", "--log", log});
    ASSERT_EQ(added.code, 0) << added.output;
    const std::string id = added.output.substr(0, added.output.find('\n'));
    // Two generations of earlier days, as their runs recorded them.
    Write(two + "/20200101/old.txt", "old");
    Write(two + "/20200102/a.txt", "a");
    ASSERT_EQ(platform::WriteNamedStream(
                  test::Wide(two), test::Wide(id),
                  platform::ToUtf16Le(test::Wide(two + "/20200101/\n" + two + "/20200102/\n"))),
              0u);
    std::string listBefore;
    ASSERT_EQ(platform::ReadNamedStream(test::Wide(two), test::Wide(id), &listBefore), 0u);
    // The history list may be an extended attribute, which the trees' snapshot does not see.
    ASSERT_EQ(Run({"run", "history", "-n"}).code, 0);
    std::string listAfterDryRun;
    ASSERT_EQ(platform::ReadNamedStream(test::Wide(two), test::Wide(id), &listAfterDryRun), 0u);
    EXPECT_EQ(listAfterDryRun, listBefore);

    const std::string generation = two + "/[0-9]{8}";
    const std::vector<std::string> lines =
        DryThenReal({"run", "history"}, 0,
                    std::regex("^(mkdir\tD\t" + generation + "|delete\tD\t" + two + "/20200101)$"));
    int copies = 0, made = 0, removed = 0;
    for (const std::string& line : lines) {
        copies += line.rfind("copy\tF\t", 0) == 0;
        made += std::regex_match(line, std::regex("mkdir\tD\t" + generation));
        removed += line == "delete\tD\t" + two + "/20200101";
    }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(removed, 1);
    // The real run did what the dry run said: the oldest generation went, a new one came.
    EXPECT_FALSE(fs::exists(two + "/20200101"));
    EXPECT_EQ(Read(two + "/20200102/a.txt"), "a");
    int generations = 0;
    for (const fs::directory_entry& item : fs::directory_iterator(two))
        generations += item.is_directory();
    EXPECT_EQ(generations, 2);
    std::string listAfter;
    EXPECT_EQ(platform::ReadNamedStream(test::Wide(two), test::Wide(id), &listAfter), 0u);
    EXPECT_NE(listAfter, listBefore);
}

TEST_F(DryRun, AMissingDirectoryTwoIsShownAsMadeAndIsNotMade) {
    Write(one + "/a.txt", "a");
    const std::string target = root.File("target");
    const SResult result = Run({"mirror", one, target, "-n"});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(DryRunLines(result.output),
              (std::vector<std::string>{"mkdir\tD\t" + target,
                                        "copy\tF\t" + one + "/a.txt\t" + target + "/a.txt"}));
    // Named through a link to the folder above it: the same.
    fs::create_directory_symlink(root.File(""), root.File("link"));
    const SResult linked = Run({"mirror", one, root.File("link/target"), "-n"});
    EXPECT_EQ(linked.code, 0) << linked.output;
    EXPECT_FALSE(fs::exists(target));
    // A two-way list that does not exist is not made either.
    EXPECT_EQ(Run({"mirror", one, two, "--both", "-n"}).code, 0);
    EXPECT_FALSE(fs::exists(root.File("lists")) && !fs::is_empty(root.File("lists")));
}

TEST_F(DryRun, NamesWithLineBreaksAndOddBytesAreEscaped) {
    const std::string odd = "a\tb\nc\\d\xFF\x01 é.txt";
    Write(one + "/" + odd, "x");
    const SResult result = Run({"mirror", one, two, "--dry-run"});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(DryRunLines(result.output),
              (std::vector<std::string>{"copy\tF\t" + one + "/a\\tb\\nc\\\\d\\xFF\\x01 é.txt\t" +
                                        two + "/a\\tb\\nc\\\\d\\xFF\\x01 é.txt"}));
    EXPECT_EQ(CDryRun::Escape(platform::FromUtf8("\xED\xA0\x80\x7F")), "\\xED\\xA0\\x80\\x7F");
}

}  // namespace
