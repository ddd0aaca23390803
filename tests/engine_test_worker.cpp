// A real worker against real trees and a real SQLite list, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CMirroringEngine.h"
#include "CMirroringPublish.h"
#include "CPubEntry.h"
#include "CSharedMemory.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "engine_test_mirror.h"
#include "file_ops.h"
#include "file_time.h"
#include "process.h"
#include "text.h"

namespace {

using namespace mirror_test;

TEST_F(Mirror, OneWayCopiesOverwritesAndRemoves) {
    Write(one, "a.txt", "new a", 10s);
    Write(one, "sub/b.txt", "b");
    // Side 2's copy is 500s old against side 1's 10s, so side 1's newer a.txt overwrites it.
    Write(two, "a.txt", "old a", 500s);
    Write(two, "gone.txt", "only on side 2");
    Write(two, "olddir/x.txt", "x");
    TakeOver();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "a.txt"), "new a");
    EXPECT_EQ(Read(two, "sub/b.txt"), "b");
    EXPECT_EQ(Read(two, "gone.txt"), "<absent>");
    EXPECT_FALSE(fs::exists(fs::path(two) / "olddir"));
    // GetValue(5) is the counter that the two-way fixture reads as its error count; zero means no
    // item failed.
    EXPECT_EQ(worker->GetValue(5), 0u) << Log();

    // "None" keeps what side 2 alone has.
    Write(two, "kept.txt", "k");
    entry.SetString(L"trush", L"None");
    TakeOver();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "kept.txt"), "k");
}

TEST_F(Mirror, TwoWayFollowsNewFilesDeletionsAndChangesOnEitherSide) {
    entry.SetString(L"direction", L"Both");
    Write(one, "a.txt", "a");
    Write(one, "sub/b.txt", "b");
    Write(two, "c.txt", "c");
    TakeOver();
    ASSERT_EQ(Run(), 0);
    for (const char* name : {"a.txt", "sub/b.txt", "c.txt"}) {
        EXPECT_NE(Read(one, name), "<absent>") << name;
        EXPECT_EQ(Read(one, name), Read(two, name)) << name;
    }

    fs::remove(fs::path(one) / "a.txt");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "a.txt"), "<absent>");

    fs::remove(fs::path(two) / "c.txt");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "c.txt"), "<absent>");

    // An age of 5s makes side 1's b.txt newer than the version the list saw, so the change goes to
    // side 2.
    Write(one, "sub/b.txt", "b from one", 5s);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "sub/b.txt"), "b from one");

    // An age of 1s makes side 2's copy newer than side 1's 5s copy, so this time the change flows
    // back to side 1.
    Write(two, "sub/b.txt", "b from two", 1s);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "sub/b.txt"), "b from two");

    // Both changed: the newer wins.
    Write(one, "sub/b.txt", "older", 3s);
    // Side 2's copy is 0s old against side 1's 3s, so side 2's text wins on both sides.
    Write(two, "sub/b.txt", "newer", 0s);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "sub/b.txt"), "newer");

    // A name that differs only in case between the sides is one item.
    Write(one, "Case.txt", "one", 50s);
    // Side 2's case.TXT is newer (10s against 50s), so its content lands under side 1's spelling
    // Case.txt, and neither side gains the other spelling.
    Write(two, "case.TXT", "two", 10s);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "Case.txt"), "two");
    EXPECT_FALSE(fs::exists(fs::path(one) / "case.TXT"));
    EXPECT_FALSE(fs::exists(fs::path(two) / "Case.txt"));
    EXPECT_EQ(worker->GetValue(5), 0u) << Log();
}

TEST_F(Mirror, AnEmptiedSideAgainstARememberedTreeRemovesNothing) {
    entry.SetString(L"direction", L"Both");
    Write(one, "a.txt", "a");
    Write(one, "d/b.txt", "b");
    TakeOver();
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(Read(two, "d/b.txt"), "b");

    // Side 2 comes back empty (an unmounted disk, say): nothing may go from side 1.
    fs::remove_all(two);
    // Side 2 is recreated with nothing in it, so the run fails with -1 and logs an empty directory
    // instead of removing side 1's files.
    fs::create_directories(two);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Read(one, "a.txt"), "a");
    EXPECT_EQ(Read(one, "d/b.txt"), "b");
    EXPECT_NE(Log().find("ERRO (D) Empty Directory Name = [" + two), std::string::npos) << Log();

    // With one item left on side 2, deletions there propagate as usual.
    Write(two, "d/b.txt", "b");
    // With d/b.txt back, side 2 is no longer empty, so the missing a.txt counts as a deletion and
    // goes from side 1.
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(one, "a.txt"), "<absent>");
    EXPECT_EQ(Read(one, "d/b.txt"), "b");
}

TEST_F(Mirror, AnEmptyDirectoryOneLeavesSideTwoAloneAndFailsTheRun) {
    Write(two, "x.txt", "x");
    // With copyatempty off, an empty directory 1 fails the run instead of being mirrored as a tree
    // that would empty side 2.
    entry.SetBool(L"copyatempty", 0);
    TakeOver();
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Read(two, "x.txt"), "x");
    EXPECT_NE(Log().find("ERRO (D) Empty Directory Name = [" + one), std::string::npos) << Log();
}

TEST_F(Mirror, ExclusionsAndNoSubdirectories) {
    Write(one, "a.txt", "a");
    Write(one, "a.tmp", "t");
    Write(one, "cache/c.bin", "c");
    Write(one, "sub/b.txt", "b");
    Write(two, "keep.tmp", "side 2 only, excluded");
    // Two exclusion rules in slots 0 and 1; the checks below show the first skips *.tmp files and
    // the second skips the cache directory.
    entry.SetExceptAt(0, 1, L"*.tmp");
    entry.SetExceptAt(1, 2, L"cache");
    TakeOver();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "a.txt"), "a");
    EXPECT_EQ(Read(two, "a.tmp"), "<absent>");
    EXPECT_FALSE(fs::exists(fs::path(two) / "cache"));
    // An excluded name that only side 2 holds is neither copied nor removed.
    EXPECT_EQ(Read(two, "keep.tmp"), "side 2 only, excluded");
    EXPECT_EQ(Read(two, "sub/b.txt"), "b");

    // The second half starts from an empty side 2, so only what nosubdirectory still copies
    // appears there.
    fs::remove_all(two);
    fs::create_directories(two);
    entry.SetBool(L"nosubdirectory", 1);
    TakeOver();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(two, "a.txt"), "a");
    EXPECT_FALSE(fs::exists(fs::path(two) / "sub"));
}

TEST_F(Mirror, HistoryKeepsTheNewestGenerationsAndLinksUnchangedFiles) {
    entry.SetString(L"dsthistory", L"Date");
    entry.SetString(L"dsthistformat", L"%YYYY%%MM%%DD%");
    entry.SetInt(L"dsthistcount", 3);
    Write(one, "same.txt", "unchanged");
    TakeOver();
    // Four runs on consecutive days; each write uses an age of 100 minus the day in seconds, so
    // every day's daily.txt is newer than the one before.
    for (WORD day = 1; day <= 4; ++day) {
        Write(one, "daily.txt", "day " + std::to_string(day), std::chrono::seconds(100 - day));
        ASSERT_EQ(Run(SYSTEMTIME{2026, 12, 0, day, 9, 0, 0, 0}), 0) << day;
    }
    std::vector<std::string> folders;
    for (const auto& item : fs::directory_iterator(two))
        if (item.is_directory())
            folders.push_back(item.path().filename().string());
    std::sort(folders.begin(), folders.end());
    // With dsthistcount 3, the fourth run leaves only the three newest date-named folders, so the
    // first day's folder is gone.
    EXPECT_EQ(folders, (std::vector<std::string>{"20261202", "20261203", "20261204"}));
    EXPECT_EQ(Read(two + "/20261204", "daily.txt"), "day 4");
    EXPECT_EQ(Read(two + "/20261203", "daily.txt"), "day 3");
    // fs::equivalent holds only when both names are one file on disk, so an unchanged file is
    // linked between generations instead of copied.
    EXPECT_TRUE(
        fs::equivalent(fs::path(two) / "20261203/same.txt", fs::path(two) / "20261204/same.txt"));
}

// One tree under two paths: whichever way round, a run would mirror the tree into itself.
TEST_F(Mirror, DirectoriesThatOverlapThroughABindMountAreRefused) {
    const std::string bound = root.File("bound");
    fs::create_directories(bound);
    test::BindMount mount(one, bound);
    // Making a bind mount needs root; otherwise the test is skipped.
    if (!mount.IsMounted())
        GTEST_SKIP() << "a bind mount needs root";
    Write(one, "a.txt", "a");
    Write(one, "inner/b.txt", "b");
    const std::string inner = bound + "/inner";
    // Three pairs: the same tree under two names, side 2 inside side 1 reached through the mount,
    // and side 1 inside side 2.
    for (const auto& [src, dst] :
         {std::pair{one, bound}, std::pair{one, inner}, std::pair{inner, one}}) {
        SCOPED_TRACE(src + " => " + dst);
        entry.SetString(L"src", W(src).c_str());
        entry.SetString(L"dst", W(dst).c_str());
        TakeOver();
        EXPECT_EQ(Run(), -1);
        EXPECT_EQ(Read(one, "a.txt"), "a");
        EXPECT_EQ(Read(one, "inner/b.txt"), "b");
        // If inner/a.txt were present, the run would have mirrored the tree into its own
        // subdirectory.
        EXPECT_EQ(Read(one, "inner/a.txt"), "<absent>");
        EXPECT_NE(Log().find("ERRO (D) Overlapping Directories Name = "), std::string::npos)
            << Log();
    }
}

// A link where side 1 has a directory, made so that link and directory have equal times: were
// it entered, the run would overwrite what it points to outside both trees.
TEST_F(Mirror, ALinkInSideTwoIsReplacedByTheDirectoryNeverWrittenThrough) {
    const std::string outside = root.File("outside");
    Write(outside, "f.txt", "outside the trees");
    Write(one, "sub/f.txt", "from one");
    fs::create_directory_symlink(outside, fs::path(two) / "sub");
    WIN32_FILE_ATTRIBUTE_DATA directory{};
    ASSERT_EQ(platform::GetFileAttributeData(W(one + "/sub"), &directory), 0u);
    // Copying the directory's time onto the link makes the two times equal, so the times alone do
    // not mark them as different.
    ASSERT_EQ(platform::SetLastWriteTime(W(two + "/sub"), directory.ftLastWriteTime), 0u);
    TakeOver();
    EXPECT_EQ(Run(), 0) << Log();
    EXPECT_EQ(Read(outside, "f.txt"), "outside the trees");
    // symlink_status does not follow links, so this passes only if sub has become a real
    // directory.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(fs::path(two) / "sub")));
    EXPECT_EQ(Read(two, "sub/f.txt"), "from one");
}

// 30 levels of 200-byte names: far more than one system call takes as a path. Made and read
// through the platform, as the standard library cannot reach such paths.
class DeepMirror : public Mirror {
  protected:
    static constexpr int kLevels = 30;
    // Each level is 200 copies of one letter; DeepFile takes n % 26, so levels 26 to 29 reuse the
    // first four letters, and the path exceeds 30 × 201 = 6030 characters.
    static std::wstring Level(int n) { return std::wstring(200, static_cast<wchar_t>(L'a' + n)); }
    static std::wstring DeepFile(const std::string& side) {
        std::wstring path = W(side);
        for (int n = 0; n < kLevels; ++n)
            path += L'/' + Level(n % 26);
        return path + L"/f.txt";
    }
    static void MakeDeep(const std::string& side, std::string text) {
        std::wstring path = W(side);
        for (int n = 0; n < kLevels; ++n) {
            path += L'/' + Level(n % 26);
            ASSERT_EQ(platform::CreateDirectory(path), 0u) << n;
        }
        // The callback hands out what remains of text up to capacity bytes and erases what it
        // gave, so once the text is used up it reports 0 bytes. The file's time is fixed at the
        // given Unix second.
        ASSERT_EQ(platform::WriteNewFile(
                      DeepFile(side), false,
                      [&](void* buffer, std::size_t capacity, std::size_t* got) {
                          *got = text.copy(static_cast<char*>(buffer), capacity);
                          text.erase(0, *got);
                          return DWORD{0};
                      },
                      platform::FileTicks::FromUnix(1'600'000'000, 0).ToFileTime()),
                  0u);
    }
    static std::string ReadDeep(const std::string& side) {
        platform::FileHold file;
        if (file.Open(DeepFile(side), platform::FILE_SHARE_READ) != 0)
            return "<absent>";
        // A single read of at most 256 bytes is enough for the short texts these tests write.
        char buffer[256];
        std::size_t got = 0;
        return file.Read(buffer, sizeof(buffer), &got) == 0 ? std::string(buffer, got) : "<error>";
    }
};

TEST_F(DeepMirror, PathsLongerThanPathMaxAreMirroredAndRemovedEitherWay) {
    // A limit of 100% lets the whole deep tree go at once without the deletion limit stopping the
    // run.
    entry.SetString(L"maxdelete", L"100%");
    Write(one, "keep.txt", "an emptied side stops a run");
    // One-way from side 1, then two-way in each direction. Each pass builds the deep tree, checks
    // that it arrives, deletes it at its first level, and checks that the removal follows.
    for (const auto& [direction, from, to] :
         {std::tuple{L"1to2", one, two}, std::tuple{L"Both", one, two},
          std::tuple{L"Both", two, one}}) {
        SCOPED_TRACE(platform::ToUtf8(direction) + " from " + from);
        entry.SetString(L"direction", direction);
        MakeDeep(from, "deep");
        TakeOver();
        ASSERT_EQ(Run(), 0) << Log();
        EXPECT_EQ(ReadDeep(to), "deep");
        ASSERT_EQ(platform::DeleteTree(W(from) + L"/" + Level(0)), 0u);
        ASSERT_EQ(Run(), 0) << Log();
        EXPECT_FALSE(fs::exists(fs::path(to) / Level(0))) << Log();
        EXPECT_EQ(worker->GetValue(5), 0u) << Log();
    }
}

class HistoryMirror : public Mirror {
  protected:
    HistoryMirror() {
        entry.SetString(L"dsthistory", L"Date");
        entry.SetString(L"dsthistformat", L"%YYYY%%MM%%DD%");
        entry.SetInt(L"dsthistcount", 2);
    }
    // A SYSTEMTIME at 9:00 on the given day of one fixed month, so the generation folder names
    // differ only in their last two digits.
    static SYSTEMTIME Day(WORD day) { return SYSTEMTIME{2026, 12, 0, day, 9, 0, 0, 0}; }
    std::vector<std::string> Generations() const {
        std::vector<std::string> folders;
        for (const auto& item : fs::directory_iterator(two))
            if (item.is_directory())
                folders.push_back(item.path().filename().string());
        std::sort(folders.begin(), folders.end());
        return folders;
    }
};

// A link planted in directory 2 under the name of the next generation folder: the run's copies
// must not follow it out of the tree.
TEST_F(HistoryMirror, ALinkInPlaceOfTheGenerationFolderIsNeverWrittenThrough) {
    const std::string outside = root.File("outside");
    Write(outside, "a.txt", "outside the trees");
    Write(one, "a.txt", "from one", 10s);
    Write(one, "d/b.txt", "b");
    // The link takes the name that day 1's generation folder would get, so the first run meets the
    // link where it would create that folder.
    fs::create_directory_symlink(outside, fs::path(two) / "20261201");
    const auto before = fs::last_write_time(fs::path(outside) / "a.txt");
    TakeOver();
    Run(Day(1));
    EXPECT_GE(worker->GetValue(5), 1u) << Log();
    EXPECT_EQ(Read(outside, "a.txt"), "outside the trees");
    // Comparing times as well as text shows the file outside the trees was not rewritten, even
    // with the same content.
    EXPECT_EQ(fs::last_write_time(fs::path(outside) / "a.txt"), before);
    EXPECT_FALSE(fs::exists(fs::path(outside) / "d"));
    EXPECT_TRUE(fs::is_symlink(fs::path(two) / "20261201"));
}

TEST_F(HistoryMirror, AFailedRunRemovesNoGenerationAndRecordsNone) {
    Write(one, "a.txt", "a");
    TakeOver();
    ASSERT_EQ(Run(Day(1)), 0);
    ASSERT_EQ(Run(Day(2)), 0);

    // Directory 1 unreachable, then empty and refused: both runs fail and keep both backups.
    const std::string moved = root.File("moved");
    // Moving directory 1 away makes it unreachable for the day-3 run.
    fs::rename(one, moved);
    EXPECT_NE(Run(Day(3)), 0);
    fs::create_directories(one);
    // copyatempty must be off and the settings taken over before the day-4 run, so that the empty
    // directory 1 is refused.
    entry.SetBool(L"copyatempty", 0);
    TakeOver();
    EXPECT_NE(Run(Day(4)), 0);
    EXPECT_EQ(Generations(), (std::vector<std::string>{"20261201", "20261202"}));
    EXPECT_EQ(Read(two + "/20261201", "a.txt"), "a");

    // The next good run removes the oldest; the failed days never took a place.
    fs::remove_all(one);
    fs::rename(moved, one);
    ASSERT_EQ(Run(Day(5)), 0);
    // With dsthistcount 2, the good day-5 run drops day 1's folder. Days 3 and 4 made no folder,
    // so they took no place in the count.
    EXPECT_EQ(Generations(), (std::vector<std::string>{"20261202", "20261205"}));
    ASSERT_EQ(Run(Day(6)), 0);
    EXPECT_EQ(Generations(), (std::vector<std::string>{"20261205", "20261206"}));
}

TEST_F(HistoryMirror, AnUpdateReplacesTheGenerationsFileAndKeepsTheOlderGenerationsLink) {
    Write(one, "a.txt", "first", 100s);
    TakeOver();
    ASSERT_EQ(Run(Day(1)), 0);
    ASSERT_EQ(Run(Day(2)), 0);
    const fs::path older = fs::path(two) / "20261201/a.txt";
    const fs::path newer = fs::path(two) / "20261202/a.txt";
    // The unchanged file is one linked file in both generations before the change.
    ASSERT_TRUE(fs::equivalent(older, newer));

    // A second run on the same day, after a change: only the newest generation's file changes.
    Write(one, "a.txt", "second", 50s);
    // GetValue(3) is read before the same-day run; the equality afterwards shows this run added
    // nothing to that counter.
    const std::uint64_t removed = worker->GetValue(3);
    ASSERT_EQ(Run(Day(2)), 0) << Log();
    EXPECT_EQ(test::ReadFile(newer), "second");
    // The older generation still reads "first", so the newest copy replaced the shared link
    // instead of writing through it.
    EXPECT_EQ(test::ReadFile(older), "first");
    EXPECT_EQ(worker->GetValue(3), removed);
    EXPECT_EQ(Log().find("DELE (F)"), std::string::npos) << Log();
}

// Only the very same version is linked from the previous generation.
TEST_F(HistoryMirror, AFileRewrittenWithinTheSameSecondIsCopiedNotLinked) {
    struct SCase {
        const char* name;
        const char* rewrite;
        std::chrono::nanoseconds later;
    };
    // Both rewrites fall within the same whole second as the first version. The first differs in
    // size. The second keeps the 6-byte size and moves only 300ms later, so only sub-second time
    // tells it apart, and it must still be copied.
    const SCase cases[] = {
        {"other-size.txt", "a longer text", 0ns},
        {"same-size.txt", "second", 300ms},
    };
    // base is truncated to whole seconds and then moved back 100s, so second + 100ms and second +
    // 400ms fall in one whole second.
    const auto second = std::chrono::time_point_cast<std::chrono::seconds>(base) - 100s;
    for (const SCase& c : cases) {
        Write(one, c.name, "first_");
        fs::last_write_time(fs::path(one) / c.name, second + 100ms);
    }
    TakeOver();
    ASSERT_EQ(Run(Day(1)), 0);
    for (const SCase& c : cases) {
        Write(one, c.name, c.rewrite);
        fs::last_write_time(fs::path(one) / c.name, second + 100ms + c.later);
    }
    ASSERT_EQ(Run(Day(2)), 0) << Log();
    for (const SCase& c : cases) {
        EXPECT_EQ(Read(two + "/20261202", c.name), c.rewrite) << c.name;
        EXPECT_EQ(Read(two + "/20261201", c.name), "first_") << c.name;
    }
}

TEST_F(Mirror, AnArchiveAsDirectoryOneIsMirroredOut) {
    const std::string files = root.File("files");
    Write(files, "a/x.txt", "x in the archive", 3600s);
    Write(files, "b.txt", "b in the archive", 7200s);
    const std::string archive = root.File("source.lzh");
    platform::ChildProcess lha;
    // The shell gets the files directory as $0 and the archive as $1, so the names inside the
    // archive are a/x.txt and b.txt, relative to that directory.
    ASSERT_EQ(
        lha.Start("/bin/sh",
                  {"-c", "cd \"$0\" && exec /usr/bin/lha a \"$1\" a/x.txt b.txt", files, archive},
                  root.File("lha.out")),
        0);
    ASSERT_EQ(lha.Wait(120s), 0);
    Write(two, "stale.txt", "not in the archive");
    // With srctype LZH, src names an archive whose contents act as directory 1.
    entry.SetString(L"srctype", L"LZH");
    entry.SetString(L"src", W(archive).c_str());
    TakeOver();
    ASSERT_EQ(Run(), 0) << Log();
    EXPECT_EQ(Read(two, "a/x.txt"), "x in the archive");
    EXPECT_EQ(Read(two, "b.txt"), "b in the archive");
    EXPECT_EQ(Read(two, "stale.txt"), "<absent>");

    // Nothing changed: the second run copies nothing.
    const std::uint64_t copied = worker->GetValue(1);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(worker->GetValue(1), copied);

    // A missing archive fails the run instead of emptying directory 2.
    fs::remove(archive);
    // Without the archive the run fails and leaves directory 2 as it was, instead of treating
    // directory 1 as empty.
    EXPECT_NE(Run(), 0);
    EXPECT_EQ(Read(two, "b.txt"), "b in the archive");
}

TEST_F(Mirror, AStopRequestGivenWhileWaitingEndsTheNextRunAtOnce) {
    Write(one, "a.txt", "a");
    TakeOver();
    // The stop is set on the worker's board row before any run. The run returns 0 but is marked
    // stopped and copies nothing, and the control goes back to none, so the next run goes ahead.
    worker->GetPublish()->SetEntryControl(CPubEntry::CONTROL_STOP);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(worker->WasStopped());
    EXPECT_EQ(Read(two, "a.txt"), "<absent>");
    EXPECT_EQ(worker->GetPublish()->GetEntryControl(), CPubEntry::CONTROL_NONE);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(worker->WasStopped());
    EXPECT_EQ(Read(two, "a.txt"), "a");
}

TEST_F(Mirror, SVCmdStartsARunOfTheWorkerThread) {
    Write(one, "a.txt", "a");
    ASSERT_EQ(worker->SetEntry(&entry), 0);
    ASSERT_EQ(worker->Start(), 0);
    // The worker's thread publishes its row asynchronously. SVCmd addresses that row by the
    // entry's object identifier, so the command starts only after the row exists and reads
    // waiting.
    ASSERT_TRUE(test::Eventually([&] {
        return worker->GetPublish() != nullptr &&
               worker->GetPublish()->GetStatus() == CPubEntry::STATUS_WAITING;
    }));
    platform::ChildProcess svcmd;
    ASSERT_EQ(
        svcmd.Start(test::PeerProgram("SVCmd"), {"/start", platform::ToUtf8(entry.GetObjectID())}),
        0);
    EXPECT_EQ(svcmd.Wait(120s), 0);
    EXPECT_TRUE(test::Eventually([&] { return worker->GetRunCount() >= 1; }));
    EXPECT_EQ(Read(two, "a.txt"), "a");
    // The end flag is set before End.
    worker->SetEndFlag(1);
    worker->End();

    // Once the worker has ended, its row is gone with it.
    worker.reset();
    CSharedMemory row(entry.GetObjectID(), CPubEntry::kSize);
    EXPECT_NE(row.Open(), 0);
}

}  // namespace
