// File records with attributes: the base class's answers, copies, and the time comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CFileAttributes.h"
#include "file_time.h"

namespace {

// A record with a last-write time, as the trackers' records have.
class TimedRecord : public CFileAttributes {
  public:
    // The tick count is turned into a FILETIME once, so every GetLastWrite call hands back the
    // same stored value.
    explicit TimedRecord(std::int64_t ticks) : m_time(platform::FileTicks{ticks}.ToFileTime()) {}
    // The base class's GetLastWrite answers 0xFFFFFFFF and leaves its output alone, as the first
    // test shows. Returning 0 here is what marks this record's time as known.
    DWORD GetLastWrite(FILETIME* time) override {
        *time = m_time;
        return 0;
    }

  private:
    FILETIME m_time;
};

// 10:00:00 on some day, in FILETIME ticks, plus `ms` milliseconds.
std::int64_t At(std::int64_t ms) {
    constexpr std::int64_t kTenOClock = 132'000'000'000'000'000;  // a whole second
    // One FILETIME tick is 100 ns, so a millisecond is 10,000 ticks. At(1100), for example, lies
    // 11,000,000 ticks, or 1.1 s, past kTenOClock.
    return kTenOClock + ms * 10'000;
}

// A bare record has no file behind it. Both time getters fail with 0xFFFFFFFF without writing
// through the pointer, and the lock, existence and set-time calls all answer 0.
TEST(CFileAttributes, BaseClassHasNoTimesAndNoFileSystem) {
    CFileAttributes r;
    r.SetNameBuff(L"/a", nullptr, L"b");
    EXPECT_STREQ(r.GetType(), L"Virtual");
    // Nonzero starting values make any write through the pointer visible in the two checks after
    // the getters.
    FILETIME untouched{7, 9};
    EXPECT_EQ(r.GetLastWrite(&untouched), 0xFFFFFFFFu);
    EXPECT_EQ(r.GetCreation(&untouched), 0xFFFFFFFFu);
    EXPECT_EQ(untouched.dwLowDateTime, 7u);
    EXPECT_EQ(untouched.dwHighDateTime, 9u);
    EXPECT_EQ(r.IsExists(1), 0);
    EXPECT_EQ(r.SetLastWrite(&untouched), 0);
    EXPECT_EQ(r.Lock(0), 0);
    EXPECT_EQ(r.UnLock(), 0);
    EXPECT_EQ(r.GetAttribute(), 0u);
}

TEST(CFileAttributes, FlagSettersSetAndClearOnlyTheirBit) {
    struct Case {
        void (CFileAttributes::*set)(int);
        // A plain function pointer. The captureless lambdas in the table convert to it implicitly.
        bool (*is)(CFileAttributes&);
        DWORD bit;
    };
    const std::vector<Case> cases = {
        {&CFileAttributes::SetDirectory, [](CFileAttributes& r) { return r.IsDirectory() == 1; },
         FILE_ATTRIBUTE_DIRECTORY},
        {&CFileAttributes::SetHiddenFile, [](CFileAttributes& r) { return r.IsHiddenFile() == 1; },
         FILE_ATTRIBUTE_HIDDEN},
        {&CFileAttributes::SetSystemFile, [](CFileAttributes& r) { return r.IsSystemFile() == 1; },
         FILE_ATTRIBUTE_SYSTEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        CFileAttributes r;
        r.SetDirectory(1);
        r.SetHiddenFile(1);
        r.SetSystemFile(1);
        const DWORD all = r.GetAttribute();
        (r.*c.set)(0);
        EXPECT_FALSE(c.is(r));
        EXPECT_EQ(r.GetAttribute(), all & ~c.bit);
        (r.*c.set)(5);
        // The setter was given 5 rather than 1, which shows that any nonzero argument turns the
        // bit on.
        EXPECT_TRUE(c.is(r));
        EXPECT_EQ(r.GetAttribute(), all);
    }
}

// The copy constructor carries the path parts but leaves the attribute word at 0, while assignment
// carries the flags as well. Code that needs a record's flags in a second record must therefore
// assign rather than copy-construct.
TEST(CFileAttributes, CopyLeavesTheDataBehindButAssignmentTakesIt) {
    CFileAttributes source;
    source.SetNameBuff(L"/a", L"b", L"c");
    source.SetDirectory(1);

    CFileAttributes copied(source);
    EXPECT_STREQ(copied.GetLongPath(), L"/a/b/c");
    EXPECT_STREQ(copied.GetRelPath(), L"b/c");
    EXPECT_EQ(copied.GetAttribute(), 0u);

    CFileAttributes assigned;
    assigned = source;
    EXPECT_STREQ(assigned.GetRelPath(), L"b/c");
    EXPECT_EQ(assigned.IsDirectory(), 1u);
}

// The child's long path is built under this record's full path. Its relative path is the bare name
// "x", not "b/x". The child starts with no attributes and not at EOF.
TEST(CFileAttributes, ChildEntryIsNamedUnderThisRecordsPath) {
    CFileAttributes r;
    r.SetNameBuff(L"/a", nullptr, L"b");
    r.SetDirectory(1);
    CFileAttributes child = r.GetChildEntry(L"x");
    EXPECT_STREQ(child.GetLongPath(), L"/a/b/x");
    EXPECT_STREQ(child.GetRelPath(), L"x");
    EXPECT_FALSE(child.GetEOF());
    EXPECT_EQ(child.GetAttribute(), 0u);
}

// Times are compared at the precision both sides keep. If either side lacks a sub-second part,
// both are cut to whole seconds, so At(0) equals At(900) while At(100) stays before At(900). A
// tolerance then makes differences of up to that many seconds equal: At(0) against At(5000) with
// tolerance 5 gives 0, but 5.1 s apart does not.
TEST(CompFileAttribute, ComparesAtThePrecisionBothKeepWithinTheTolerance) {
    struct Case {
        std::int64_t mine, theirs;
        int tolerance, expected;
    };
    // Formed in 64 bits, since 2^32 seconds in ticks is far beyond what 32 bits can hold.
    const std::int64_t k2Pow32Seconds = (std::int64_t{1} << 32) * platform::FileTicks::kPerSecond;
    const std::vector<Case> cases = {
        {At(900), At(1100), 0, -1},  // 10:00:00.9 against 10:00:01.1: different seconds
        {At(1100), At(900), 0, 1},
        {At(900), At(1100), 1, 0},
        {At(100), At(900), 0, -1},  // a rewrite within the same second
        {At(0), At(0), 0, 0},
        {At(0), At(900), 0, 0},  // one side keeps whole seconds only
        {At(0), At(5000), 5, 0},
        {At(100), At(5200), 5, -1},  // 5.1 s apart: past a tolerance of 5
        {At(5200), At(100), 5, 1},
        {At(0), At(6000), 5, -1},
        {At(6000), At(0), 5, 1},
        // 2^32 seconds apart: a 32-bit second count would call them equal.
        {0, k2Pow32Seconds, 0, -1},
        {k2Pow32Seconds + At(0), At(0), 2, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TimedRecord mine(cases[i].mine);
        TimedRecord theirs(cases[i].theirs);
        EXPECT_EQ(mine.CompFileAttribute(&theirs, cases[i].tolerance), cases[i].expected)
            << "case " << i;
    }
    // These two times are 0.2 s apart and equal under a tolerance of 1, yet the call without a
    // tolerance still tells them apart. So the default allows less than a second.
    TimedRecord early(At(900));
    TimedRecord late(At(1100));
    EXPECT_EQ(early.CompFileAttribute(&late), -1);
}

// Two records that both lack times compare as 0. A record with a time ranks after one without,
// giving 1.
TEST(CompFileAttribute, RecordsWithoutTimesCompareAsEqual) {
    CFileAttributes a;
    CFileAttributes b;
    EXPECT_EQ(a.CompFileAttribute(&b, 0), 0);
    TimedRecord timed(At(0));
    EXPECT_EQ(timed.CompFileAttribute(&a, 0), 1);
}

}  // namespace
