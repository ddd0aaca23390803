// Two-way runs never lose a version: deletions against edits, conflicts, type clashes, sides that
// stand in for an absent tree, the deletion limit and one list per pair, on a real worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "CListFile.h"
#include "TestSupport.h"
#include "account.h"
#include "catalog_list_file_support.h"
#include "engine_test_mirror.h"

namespace {

using namespace mirror_test;

class TwoWay : public Mirror {
  protected:
    TwoWay() { entry.SetString(L"direction", L"Both"); }

    // The names in `dir` that are conflict copies.
    static int ConflictCopies(const std::string& dir) {
        int found = 0;
        for (const auto& item : fs::recursive_directory_iterator(dir))
            found += item.path().filename().string().find(".sorvane-conflict-") != std::string::npos
                         ? 1
                         : 0;
        return found;
    }
    std::uint64_t Errors() const { return worker->GetValue(5); }
};

TEST_F(TwoWay, ADeletionNeverTakesAnEditAlong) {
    Write(one, "doc.txt", "first");
    Write(one, "d/old.txt", "old");
    Write(one, "d/sub/deep.txt", "deep");
    TakeOver();
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(Read(two, "d/sub/deep.txt"), "deep");

    // Side 2 deletes the file, side 1 edits it before the next run: the edit wins.
    fs::remove(fs::path(two) / "doc.txt");
    Write(one, "doc.txt", "edited on side 1", 10s);
    // Side 1 removes a directory, side 2 makes a new file in it: that file and its directory
    // stay; what the list saw unchanged goes.
    fs::remove_all(fs::path(one) / "d");
    Write(two, "d/new.txt", "exists nowhere else");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "doc.txt"), "edited on side 1");
    EXPECT_EQ(Read(two, "doc.txt"), "edited on side 1");
    EXPECT_EQ(Read(one, "d/new.txt"), "exists nowhere else");
    EXPECT_EQ(Read(two, "d/new.txt"), "exists nowhere else");
    EXPECT_EQ(Read(two, "d/old.txt"), "<absent>");
    EXPECT_EQ(Read(two, "d/sub/deep.txt"), "<absent>");
    EXPECT_NE(Log().find("KEEP (F) " + one + "/doc.txt"), std::string::npos) << Log();
    EXPECT_EQ(Errors(), 0u) << Log();

    // A deletion of something unchanged still goes through, a whole tree at once.
    Write(one, "e/x.txt", "x");
    ASSERT_EQ(Run(), 0);
    fs::remove_all(fs::path(two) / "e");
    ASSERT_EQ(Run(), 0);
    EXPECT_FALSE(fs::exists(fs::path(one) / "e"));
    EXPECT_EQ(Errors(), 0u) << Log();
}

TEST_F(TwoWay, BothChangedKeepsTheLoserAsAConflictCopy) {
    // Different contents under one name on a first run, then both sides edited.
    Write(one, "report.txt", "side 1 first", 50s);
    Write(two, "report.txt", "side 2 first", 40s);
    TakeOver();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "report.txt"), "side 2 first");
    EXPECT_EQ(ConflictCopies(one), 1);

    ASSERT_EQ(Run(), 0);  // the conflict copy reaches side 2
    Write(one, "report.txt", "edited on 1", 20s);
    Write(two, "report.txt", "edited on 2, newer", 10s);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "report.txt"), "edited on 2, newer");
    EXPECT_EQ(Read(two, "report.txt"), "edited on 2, newer");
    EXPECT_EQ(ConflictCopies(one), 2);
    bool kept = false;
    for (const auto& item : fs::directory_iterator(one))
        kept = kept || Read(one, item.path().filename().string()) == "edited on 1";
    EXPECT_TRUE(kept);
    EXPECT_EQ(worker->GetValue(6), 2u);
    EXPECT_NE(
        Log().find("CONF (F) " + one + "/report.txt\t" + one + "/report.sorvane-conflict-side1-"),
        std::string::npos)
        << Log();
}

TEST_F(TwoWay, AFileAgainstADirectoryKeepsBothAndFails) {
    for (const auto& [file, directory] : {std::pair{one, two}, std::pair{two, one}}) {
        fs::remove_all(one);
        fs::remove_all(two);
        Write(file, "x", "a file");
        Write(directory, "x/inside.txt", "never mirrored");
        Write(directory, "x/sub/deeper.txt", "never mirrored either");
        TakeOver();
        Run();
        EXPECT_EQ(Read(file, "x"), "a file");
        EXPECT_EQ(Read(directory, "x/inside.txt"), "never mirrored");
        EXPECT_EQ(Read(directory, "x/sub/deeper.txt"), "never mirrored either");
        // One error: the conflict, not one for each item below the directory.
        EXPECT_EQ(Errors(), 1u) << Log();
        EXPECT_NE(Log().find("Type Conflict"), std::string::npos) << Log();
        worker->Clear();
    }
}

TEST_F(TwoWay, AFirstRunUnitesDirectoriesOfDifferentTimes) {
    Write(one, "d/a.txt", "a");
    Write(two, "d/b.txt", "b");
    fs::last_write_time(fs::path(one) / "d", base - 300s);
    fs::last_write_time(fs::path(two) / "d", base - 30s);
    TakeOver();
    ASSERT_EQ(Run(), 0);
    for (const std::string& side : {one, two}) {
        EXPECT_EQ(Read(side, "d/a.txt"), "a");
        EXPECT_EQ(Read(side, "d/b.txt"), "b");
    }
    EXPECT_EQ(Errors(), 0u) << Log();
}

TEST_F(TwoWay, ASideThatStandsInForAnAbsentTreeDrivesNoRemoval) {
    Write(one, "a.txt", "a");
    Write(one, "d/b.txt", "b");
    TakeOver();
    ASSERT_EQ(Run(), 0);

    // A fresh file system mounted where side 2 was: nothing but an empty lost+found.
    fs::remove_all(two);
    fs::create_directories(fs::path(two) / "lost+found");
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Read(one, "a.txt"), "a");
    EXPECT_EQ(Read(one, "d/b.txt"), "b");
    EXPECT_NE(Log().find("ERRO (D) Empty Directory Name = [" + two), std::string::npos) << Log();
}

TEST_F(TwoWay, TheDeletionLimitStopsBeforeTheFirstRemoval) {
    for (int i = 0; i < 20; ++i)
        Write(one, "f" + std::to_string(i), "x");
    TakeOver();
    ASSERT_EQ(Run(), 0);
    for (int i = 0; i < 15; ++i)
        fs::remove(fs::path(one) / ("f" + std::to_string(i)));
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Read(two, "f0"), "x");
    EXPECT_NE(Log().find("ERRO (D) Deletion Limit"), std::string::npos) << Log();

    // A limit set for the entry decides instead.
    entry.SetString(L"maxdelete", L"100%");
    TakeOver();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "f0"), "<absent>");
    EXPECT_EQ(Read(two, "f19"), "x");

    entry.SetString(L"maxdelete", L"2");
    TakeOver();
    for (int i = 15; i < 18; ++i)
        fs::remove(fs::path(two) / ("f" + std::to_string(i)));
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Read(one, "f15"), "x");
}

TEST_F(TwoWay, AListServesOnePairOnly) {
    Write(one, "a.txt", "a");
    TakeOver();
    ASSERT_EQ(Run(), 0);

    // Another entry given the same list: refused before it touches anything.
    const std::string three = root.File("three");
    Write(three, "other.txt", "o");
    CEntry other = entry;
    ASSERT_EQ(other.AllocateUuid(), 0);
    other.SetString(L"src", W(three).c_str());
    auto second = std::make_unique<CMirroringEngine>(nullptr);
    ASSERT_EQ(second->SetEntry(&other), 0);
    ASSERT_EQ(second->ReSetting(Today()), 1);
    EXPECT_EQ(second->TimerProc(Today()), -1);
    EXPECT_EQ(Read(three, "other.txt"), "o");
    EXPECT_EQ(Read(three, "a.txt"), "<absent>");
    EXPECT_EQ(Read(two, "other.txt"), "<absent>");
    EXPECT_EQ(Run(), 0);
}

// The list's folder may be reached through a link, as the trees' roots may: it is resolved once.
TEST_F(TwoWay, AListInALinkedFolderIsUsed) {
    const fs::path real = root.File("real-lists");
    fs::create_directories(real);
    fs::create_directory_symlink(real, root.File("lists"));
    entry.SetString(L"dic", W(root.File("lists") + "/pair.db").c_str());
    Write(one, "a.txt", "a");
    TakeOver();
    ASSERT_EQ(Run(), 0) << Log();
    EXPECT_EQ(Read(two, "a.txt"), "a");
    EXPECT_TRUE(fs::exists(real / "pair.db"));
}

TEST_F(TwoWay, ADeletionThatFailsIsAnErrorAndStaysRemembered) {
    Write(one, "ro/f.txt", "f");
    Write(one, "stays.txt", "s");  // side 1 is no stand-in
    TakeOver();
    ASSERT_EQ(Run(), 0);
    fs::remove(fs::path(one) / "ro" / "f.txt");
    const std::string ro = (fs::path(two) / "ro").string();
    {
        // Root removes from a directory without write permission: a read-only mount stops it.
        std::optional<test::BindMount> readOnly;
        if (platform::CurrentUserId() == 0) {
            readOnly.emplace(ro, ro);
            if (!readOnly->IsMounted() ||
                test::RunProgram("/bin/mount", {"-o", "remount,ro,bind", ro}) != 0)
                GTEST_SKIP() << "no read-only bind mount here";
        } else {
            fs::permissions(ro, fs::perms::owner_write, fs::perm_options::remove);
        }
        Run();
        EXPECT_GE(Errors(), 1u);
        EXPECT_EQ(Read(two, "ro/f.txt"), "f");
        EXPECT_NE(Log().find("DeleteFile Failed"), std::string::npos) << Log();
        if (platform::CurrentUserId() != 0)
            fs::permissions(ro, fs::perms::owner_write, fs::perm_options::add);
    }

    // Still remembered: once it can go, the deletion propagates; it never comes back.
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "ro/f.txt"), "<absent>");
    EXPECT_EQ(Read(one, "ro/f.txt"), "<absent>");
}

// A list of the older format at the list's path comes over with what it remembered, but with
// no state: the runs that follow remove nothing that both sides hold, nor anything it
// remembered; once a run has seen an item equal on both sides, a deletion propagates again.
TEST_F(TwoWay, AnOldListFileIsConvertedAndRemovesNothing) {
    const fs::path dic = root.File("old.lst");
    ASSERT_TRUE(catalogtest::WriteListFile(
        dic, {L"a.txt", L"d", L"d/b.txt", L"d/e", L"one-only.txt", L"two-only.txt"}));
    entry.SetString(L"dic", W(dic.string()).c_str());
    for (const std::string& side : {one, two}) {
        Write(side, "a.txt", "a");
        Write(side, "d/b.txt", "b");
        fs::create_directories(fs::path(side) / "d" / "e");
    }
    Write(one, "one-only.txt", "1");
    Write(two, "two-only.txt", "2");
    TakeOver();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Run(), 0) << Log();
        for (const std::string& side : {one, two}) {
            EXPECT_EQ(Read(side, "a.txt"), "a");
            EXPECT_EQ(Read(side, "d/b.txt"), "b");
            EXPECT_TRUE(fs::is_directory(fs::path(side) / "d" / "e"));
            EXPECT_EQ(Read(side, "one-only.txt"), "1");
            EXPECT_EQ(Read(side, "two-only.txt"), "2");
        }
        EXPECT_EQ(Errors(), 0u) << Log();
    }
    EXPECT_FALSE(CListFile::IsFileList(W(dic.string()).c_str()));

    fs::remove(fs::path(two) / "a.txt");
    ASSERT_EQ(Run(), 0) << Log();
    EXPECT_EQ(Read(one, "a.txt"), "<absent>");
}

// One that cannot be read whole stays as it is, and the entry does not run.
TEST_F(TwoWay, ADamagedOldListFileStopsTheEntry) {
    const fs::path dic = root.File("old.lst");
    ASSERT_TRUE(catalogtest::WriteListFile(dic, {L"a.txt", L"b.txt"}));
    std::string bytes = test::ReadFile(dic);
    bytes[4096 + 64 + 16] = 1;  // b.txt's only piece says another follows
    test::WriteFile(dic, bytes);
    entry.SetString(L"dic", W(dic.string()).c_str());
    Write(one, "a.txt", "a");
    ASSERT_EQ(worker->SetEntry(&entry), 0);
    EXPECT_NE(worker->ReSetting(Today()), 1);
    EXPECT_EQ(Read(two, "a.txt"), "<absent>");
    EXPECT_TRUE(test::ReadFile(dic) == bytes);
}

}  // namespace

namespace {

using namespace mirror_test;

class NameClash : public Mirror, public testing::WithParamInterface<const wchar_t*> {};

// Names equal but for letter case are one item to the merge and two files on disk: every one
// of them is passed over with an error, and the rest is mirrored.
TEST_P(NameClash, IsPassedOverWithAnErrorAndTheRestIsMirrored) {
    entry.SetString(L"direction", GetParam());
    Write(one, "A.txt", "upper");
    Write(one, "a.txt", "lower");
    Write(one, "été", "lower accent");
    Write(one, "ÉTÉ", "upper accent");
    Write(one, "plain.txt", "plain");
    Write(two, "a.txt", "side 2's own");
    TakeOver();
    Run();
    EXPECT_EQ(Read(two, "plain.txt"), "plain");
    EXPECT_EQ(Read(two, "a.txt"), "side 2's own");
    EXPECT_EQ(Read(two, "A.txt"), "<absent>");
    EXPECT_EQ(Read(two, "été"), "<absent>");
    EXPECT_EQ(Read(two, "ÉTÉ"), "<absent>");
    EXPECT_EQ(Read(one, "A.txt"), "upper");
    EXPECT_EQ(Read(one, "a.txt"), "lower");
    EXPECT_EQ(worker->GetValue(5), 2u) << Log();
    EXPECT_NE(Log().find("ERRO (F) Name Clash Name = ["), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(BothDirections, NameClash, testing::Values(L"1to2", L"Both"));

}  // namespace
