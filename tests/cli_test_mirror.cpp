// sorvane mirror: a pair of directories mirrored without an entry, two-way calls remembering
// what they mirrored, and a run stopped by Ctrl-C.
#include <string>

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

}  // namespace
