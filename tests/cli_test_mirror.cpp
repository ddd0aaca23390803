// sorvane mirror: a pair of directories mirrored without an entry, two-way calls remembering
// what they mirrored, and a run stopped by Ctrl-C.
#include <map>
#include <string>
#include <vector>

#include "text.h"

#include "cli_test_fixture.h"

namespace {

namespace fs = std::filesystem;

class Mirror : public SorvaneCommand {};

TEST_F(Mirror, TwoWayCallsRememberDeletions) {
    const std::string one = Dir("one");
    const std::string two = Dir("two");
    Write(one + "/a.txt", "a");
    Write(one + "/d/b.txt", "b");
    Write(two + "/c.txt", "c");
    SResult result = Run({"mirror", one, two, "--both"});
    ASSERT_EQ(result.code, 0) << result.output;
    for (const char* name : {"a.txt", "d/b.txt", "c.txt"}) {
        EXPECT_EQ(Read(one + "/" + name), Read(two + "/" + name)) << name;
        EXPECT_NE(Read(one + "/" + name), "<absent>") << name;
    }

    // Deleted on either side between two calls: deleted on both, not copied back.
    fs::remove(one + "/a.txt");
    fs::remove(two + "/c.txt");
    result = Run({"mirror", one, two, "--both"});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(Read(two + "/a.txt"), "<absent>");
    EXPECT_EQ(Read(one + "/c.txt"), "<absent>");
    EXPECT_EQ(Read(two + "/d/b.txt"), "b");
    EXPECT_NE(result.output.find("削除したファイル    ：2"), std::string::npos) << result.output;
    // The list lies in the machine root, one per pair.
    int lists = 0;
    for (const fs::directory_entry& item : fs::directory_iterator(root.File("lists")))
        lists += item.path().extension() == ".db";
    EXPECT_EQ(lists, 1);
}

// Every item below `dir` by its path's bytes: a file with its content, a directory as "/".
std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> items;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(dir))
        items[fs::relative(item.path(), dir).native()] =
            item.is_directory() ? "/" : test::ReadFile(item.path());
    return items;
}

// Any byte string is a file name: names that are not UTF-8 arrive byte for byte, in trees whose
// own paths are not UTF-8 either, and a two-way list remembers them, so that their deletion
// propagates.
TEST_F(Mirror, NamesThatAreNotUtf8ArriveByteForByte) {
    const std::string one = Dir("one\xFF");
    const std::string latin1 = "caf\xE9.txt";
    const std::string surrogate = "d\xE9/in\xED\xA0\x80";  // an encoded U+D800
    for (const std::string& name : {latin1, std::string("caf\xE8.txt"), std::string("\xFF\xFE"),
                                    std::string("caf\xC3\xA9.txt"), surrogate})
        Write(one + "/" + name, name);

    // One way, with a log that stays valid UTF-16.
    const std::string backup = Dir("backup\xE9");
    const std::string log = root.File("mirror.log");
    SResult result = Run({"mirror", one, backup, "--log", log});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(Tree(backup), Tree(one));
    EXPECT_NE(test::ReadUnicodeLog(log).find("COPY (F) " + one.substr(0, one.size() - 1) +
                                             "\uFFFD/caf\uFFFD.txt"),
              std::string::npos)
        << test::ReadUnicodeLog(log);
    fs::remove(one + "/\xFF\xFE");
    result = Run({"mirror", one, backup});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(Tree(backup), Tree(one));

    // An entry keeps such paths in the settings store.
    const std::string stored = Dir("stored\xE9");
    result = Run({"entry", "add", "--name", "e", "--src", one, "--dst", stored});
    ASSERT_EQ(result.code, 0) << result.output;
    result = Run({"run", "e"});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(Tree(stored), Tree(one));

    const std::string two = Dir("two\xE9");
    result = Run({"mirror", one, two, "--both"});
    ASSERT_EQ(result.code, 0) << result.output;
    const auto mirrored = Tree(one);
    EXPECT_EQ(Tree(two), mirrored);
    result = Run({"mirror", one, two, "--both"});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find("コピーしたファイル  ：0"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("削除したファイル    ：0"), std::string::npos) << result.output;
    EXPECT_EQ(Tree(one), mirrored);
    EXPECT_EQ(Tree(two), mirrored);

    // Deleted on either side: remembered, so deleted on the other, not copied back.
    fs::remove(two + "/" + latin1);
    fs::remove_all(one + "/d\xE9");
    result = Run({"mirror", one, two, "--both"});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find("削除したファイル    ：2"), std::string::npos) << result.output;
    EXPECT_EQ(Read(one + "/" + latin1), "<absent>");
    EXPECT_FALSE(fs::exists(two + "/d\xE9"));
    EXPECT_EQ(Read(two + "/caf\xE8.txt"), "caf\xE8.txt");
    EXPECT_EQ(Tree(two), Tree(one));
}

TEST_F(Mirror, OneWayWithRelativePathsAndACreatedTarget) {
    const std::string one = Dir("one");
    Write(one + "/x/y.txt", "y");
    Write(one + "/.hidden", "h");
    const std::string relative =
        fs::relative(one, fs::current_path()).string();  // resolved against the working folder
    const SResult result =
        Run({"mirror", relative, root.File("new/two"), "--create", "--no-hidden"});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(Read(root.File("new/two/x/y.txt")), "y");
    EXPECT_EQ(Read(root.File("new/two/.hidden")), "<absent>");
}

// As cp and rsync do, mirror makes its target inside an existing folder; a missing folder above
// it usually means a disk that is not mounted, and is refused. Stored entries keep their check.
TEST_F(Mirror, TheTargetIsMadeOnlyInsideAnExistingFolder) {
    const std::string one = Dir("one");
    Write(one + "/a.txt", "a");
    SResult result = Run({"mirror", one, root.File("backup")});
    ASSERT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(Read(root.File("backup/a.txt")), "a");

    result = Run({"mirror", one, root.File("unmounted/backup")});
    EXPECT_EQ(result.code, 1) << result.output;
    EXPECT_FALSE(fs::exists(root.File("unmounted")));

    result = Run({"entry", "add", "--name", "e", "--src", one, "--dst", root.File("other")});
    EXPECT_EQ(result.code, 1) << result.output;
    EXPECT_FALSE(fs::exists(root.File("other")));
}

TEST_F(Mirror, CtrlCStopsTheRunLikeAStopRequest) {
    const std::string one = Dir("one");
    for (int d = 0; d < 20; ++d)
        for (int f = 0; f < 200; ++f)
            Write(one + "/d" + std::to_string(d) + "/f" + std::to_string(f), "x");
    // Without fastcomp the worker yields a millisecond per item: long enough to interrupt.
    const std::string output = root.File("interrupted.out");
    platform::ChildProcess child = Start({"mirror", one, Dir("two"), "--no-fastcomp"}, output);
    ASSERT_TRUE(test::Eventually(
        [&] { return Read(output) != "<absent>" && fs::exists(root.File("two/d0")); }));
    child.Interrupt();
    const std::optional<int> code = child.Wait(std::chrono::seconds(60));
    EXPECT_EQ(code, 130) << Read(output);
    EXPECT_NE(Read(output).find("ミラーリングを中断しました。"), std::string::npos) << Read(output);
    int copied = 0;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(root.File("two")))
        copied += item.is_regular_file();
    EXPECT_LT(copied, 4000);
}

// Runs of one new pair started at once: each either runs alone or is refused before it touches
// the pair's list (which run starts late enough to find the pair free is the machine's choice).
TEST_F(Mirror, RunsOfOnePairStartedAtOnceRunAloneOrAreRefused) {
    constexpr int kRuns = 4;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string one = Dir("one" + std::to_string(round));
        const std::string two = Dir("two" + std::to_string(round));
        for (int i = 0; i < 100; ++i)
            Write(one + "/f" + std::to_string(i), "x");
        std::vector<platform::ChildProcess> runs;
        for (int i = 0; i < kRuns; ++i)
            runs.push_back(Start({"mirror", one, two, "--both"},
                                 root.File("run" + std::to_string(i) + ".out")));
        int done = 0;
        for (int i = 0; i < kRuns; ++i) {
            const int code = runs[i].Wait(std::chrono::seconds(120)).value_or(-1);
            const std::string output = Read(root.File("run" + std::to_string(i) + ".out"));
            done += code == 0;
            if (code != 0) {
                EXPECT_EQ(code, 3) << output;
                EXPECT_NE(output.find("既に他のプロセス"), std::string::npos) << output;
            }
        }
        EXPECT_GE(done, 1);
        EXPECT_EQ(Read(two + "/f99"), "x");
    }
}

TEST_F(Mirror, DirectoriesThatOverlapThroughABindMountAreRefused) {
    const std::string one = Dir("one");
    const std::string bound = Dir("bound");
    test::BindMount mount(one, bound);
    if (!mount.IsMounted())
        GTEST_SKIP() << "a bind mount needs root";
    Write(one + "/a.txt", "a");
    Dir("one/inner");
    for (const auto& [src, dst] : {std::pair{one, bound}, std::pair{one, bound + "/inner"},
                                   std::pair{bound + "/inner", one}}) {
        SCOPED_TRACE(src + " => " + dst);
        const SResult result = Run({"mirror", src, dst});
        EXPECT_EQ(result.code, 1) << result.output;
        EXPECT_NE(result.output.find("重なっています"), std::string::npos) << result.output;
        const SResult add = Run({"entry", "add", "--name", "e", "--src", src, "--dst", dst});
        EXPECT_EQ(add.code, 1) << add.output;
    }
    EXPECT_EQ(Read(one + "/a.txt"), "a");
    EXPECT_EQ(Read(one + "/inner/a.txt"), "<absent>");
}

// Closed directories, the command run as an owner bound by permissions.
class Unreadable : public SorvaneCommand {
  protected:
    ~Unreadable() override {
        for (const std::string& path : m_closed)
            fs::permissions(path, fs::perms::owner_all);
    }
    void Close(const std::string& path) {
        fs::permissions(path, fs::perms::none);
        m_closed.push_back(path);
    }
    static std::string Log(const std::string& path) {
        const std::string raw = Read(path);
        return raw.size() < 2
                   ? ""
                   : platform::ToUtf8(platform::FromUtf16Le(raw.data() + 2, raw.size() - 2));
    }

    std::vector<std::string> m_closed;
};

// A directory that cannot be read is an error of the run, and never taken for an empty one.
TEST_F(Unreadable, ADirectoryThatCannotBeReadFailsTheRunAndLosesNothing) {
    struct SCase {
        const char* direction;
        bool closeSide1;
    };
    int pair = 0;
    for (const SCase c : {SCase{"--one-way", true}, SCase{"--one-way", false},
                          SCase{"--both", false}, SCase{"--both", true}}) {
        SCOPED_TRACE(std::string(c.direction) + (c.closeSide1 ? " side 1" : " side 2"));
        // A pair of its own: a two-way pair's list outlives its trees.
        const std::string one = Dir("one" + std::to_string(++pair));
        const std::string two = Dir("two" + std::to_string(pair));
        Write(one + "/d/b.txt", "b");
        Write(one + "/a.txt", "a");
        const std::string log = root.File("mirror" + std::to_string(pair) + ".log");
        const std::vector<std::string> args = {"mirror", one, two, c.direction, "--log", log};
        ASSERT_EQ(Run(args).code, 0);

        const std::string closed = (c.closeSide1 ? one : two) + "/d";
        Close(closed);
        const SResult result = RunLimited(args);
        EXPECT_EQ(result.code, 3) << result.output;
        EXPECT_NE(Log(log).find("ERRO (D) Directory List Failed = [" + closed + "]"),
                  std::string::npos)
            << Log(log);
        fs::permissions(closed, fs::perms::owner_all);
        EXPECT_EQ(Read(one + "/d/b.txt"), "b");
        EXPECT_EQ(Read(two + "/d/b.txt"), "b");
    }
}

}  // namespace
