// CPassFiles: which records a filter passes over, as a table of patterns and records, and what
// the run-time set, the flags and copies do.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CEntry.h"
#include "CFileAttributes.h"
#include "CPassFiles.h"
#include "text.h"

namespace {

// Builds a record below the root "/data" by cutting relPath at its last '/': "sub/deep/b.tmp"
// gives directory "sub/deep" and name "b.tmp", while "a.TMP" gives an empty directory. Only the
// hidden, system and directory bits of attributes are carried over; any other bit is ignored.
CFileAttributes Record(const std::wstring& relPath, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    std::size_t cut = relPath.rfind(L'/');
    std::wstring dir = cut == std::wstring::npos ? L"" : relPath.substr(0, cut);
    std::wstring name = cut == std::wstring::npos ? relPath : relPath.substr(cut + 1);
    CFileAttributes record;
    record.SetNameBuff(L"/data", dir.c_str(), name.c_str());
    record.SetHiddenFile((attributes & FILE_ATTRIBUTE_HIDDEN) != 0);
    record.SetSystemFile((attributes & FILE_ATTRIBUTE_SYSTEM) != 0);
    record.SetDirectory((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    return record;
}

// The four arguments of CPassFiles::Add in call order. In these tests kind 1 is a file-name item
// and kind 2 a path item. Pattern 1 is a wildcard pattern, and pattern 0 an entry of the run-time
// set that Clear empties.
struct Rule {
    const wchar_t* text;
    int alsoContents;
    char kind;
    int pattern;
};

// One relative path and the IsPass result it must give: 1 when the filter passes over it, 0 when
// it does not.
struct Probe {
    std::wstring relPath;
    int expected;
};

// A description, the rules added to one fresh filter, and the probes checked against that filter.
struct Case {
    const char* what;
    std::vector<Rule> rules;
    std::vector<Probe> probes;
};

// Rules as the engine adds an entry's "file,…" and "path,…" items.
Rule FileItem(const wchar_t* text) {
    // File-name pattern with alsoContents 1, the form the table's cases call the engine's "file,"
    // item.
    return {text, 1, 1, 1};
}
// Path pattern with alsoContents 1. With it, "cache" passes "cache" and "cache/x/b.bin" alike,
// whereas with alsoContents 0 "log" passes "log" but not "log/x".
Rule PathItem(const wchar_t* text) {
    return {text, 1, 2, 1};
}

// The last two cases add the same text "a/b" twice with both kinds. The result follows the first
// Add: as a file pattern it can never match, because a file-name pattern never holds a separator,
// and the later path Add does not change that.
TEST(CPassFiles, PatternsPassOverWhatTheyDescribe) {
    // A 200-character run of 'a' against eleven stars ending in 'b': no match, and with a 'b'
    // appended it matches. The case checks that the result comes back in bounded time.
    const std::wstring longName(200, L'a');
    const std::vector<Case> cases = {
        {"file name pattern at any depth, in any letter case",
         {FileItem(L"*.tmp")},
         {{L"a.TMP", 1}, {L"sub/deep/b.tmp", 1}, {L"a.tmpx", 0}, {L"tmp", 0}, {L"a.tmp.txt", 0}}},
        {"leading tilde", {FileItem(L"~*")}, {{L"~$doc.docx", 1}, {L"sub/~x", 1}, {L"a~", 0}}},
        {"path pattern names an item at any depth",
         {{L"log", 0, 2, 1}},
         {{L"log", 1}, {L"sub/log", 1}, {L"logs", 0}, {L"log/x", 0}}},
        {"path pattern with contents only",
         {{L"cache/*", 0, 2, 1}},
         {{L"cache/a.bin", 1}, {L"cache/x/b.bin", 1}, {L"cache", 0}, {L"sub/cache/a", 0}}},
        {"path item as the engine adds it: the directory and everything below",
         {PathItem(L"cache")},
         {{L"cache", 1}, {L"cache/x/b.bin", 1}, {L"cachex", 0}}},
        {"directory components count from the start, the last may lie deeper",
         {{L"doc/*.bak", 0, 2, 1}},
         {{L"doc/x.bak", 1}, {L"doc/old/x.bak", 1}, {L"x.bak", 0}, {L"other/doc/x.bak", 0}}},
        {"star dot star takes names without a dot", {FileItem(L"*.*")}, {{L"README", 1}}},
        {"base and extension matched apart", {FileItem(L"READ*.*")}, {{L"README", 1}}},
        {"question mark is one character", {FileItem(L"?")}, {{L"a", 1}, {L"ab", 0}}},
        {"empty patterns match nothing, also as the engine adds them",
         {{L"", 0, 1, 1}, {L"", 0, 2, 1}, FileItem(L""), PathItem(L"")},
         {{L"a", 0}, {L"a.b", 0}, {L"sub/a", 0}}},
        {"many stars on a long name end in time",
         {FileItem(L"*a*a*a*a*a*a*a*a*a*a*a*b")},
         {{longName, 0}, {longName + L"b", 1}}},
        {"a file name pattern never holds a separator", {FileItem(L"a/b")}, {{L"a/b", 0}}},
        {"a rooted pattern never matches a relative path",
         {PathItem(L"/cache"), FileItem(L"/x.txt")},
         {{L"cache", 0}, {L"cache/a", 0}, {L"x.txt", 0}}},
        {"the first kind of a pattern stays",
         {{L"a/b", 0, 1, 1}, {L"a/b", 0, 2, 1}},
         {{L"a/b", 0}}},
        {"the first kind of a pattern stays, the other way round",
         {{L"a/b", 0, 2, 1}, {L"a/b", 0, 1, 1}},
         {{L"a/b", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh filter for each case, so no rule carries over into the next case.
        CPassFiles filter;
        for (const Rule& rule : c.rules)
            ASSERT_EQ(filter.Add(rule.text, rule.alsoContents, rule.kind, rule.pattern), 0);
        for (const Probe& probe : c.probes) {
            // The probe path is traced as UTF-8 alongside the case text, so a failure names both.
            SCOPED_TRACE(platform::ToUtf8(probe.relPath));
            CFileAttributes record = Record(probe.relPath);
            EXPECT_EQ(filter.IsPass(&record), probe.expected);
        }
    }
}

// With copyhiddenfile and copysystemfile off, the entry-built filter passes hidden and system
// records with no patterns at all, yet keeps a plain one. A default filter does not pass them for
// those flags alone, but a hidden record is still checked against its patterns.
TEST(CPassFiles, HiddenAndSystemFilesFollowTheEntrysFlags) {
    CEntry entry;
    ASSERT_EQ(entry.SetBool(L"copyhiddenfile", 0), 0);
    ASSERT_EQ(entry.SetBool(L"copysystemfile", 0), 0);
    CPassFiles strict(&entry);
    CPassFiles open;  // both mirrored
    ASSERT_EQ(open.Add(L"*.tmp", 1, 1, 1), 0);

    CFileAttributes hidden = Record(L".profile", FILE_ATTRIBUTE_HIDDEN);
    CFileAttributes system = Record(L"fifo", FILE_ATTRIBUTE_SYSTEM);
    CFileAttributes hiddenTmp = Record(L".x.tmp", FILE_ATTRIBUTE_HIDDEN);
    CFileAttributes plain = Record(L"a.txt");
    EXPECT_EQ(strict.IsPass(&hidden), 1);
    EXPECT_EQ(strict.IsPass(&system), 1);
    EXPECT_EQ(strict.IsPass(&plain), 0);
    EXPECT_EQ(open.IsPass(&hidden), 0);
    EXPECT_EQ(open.IsPass(&system), 0);
    EXPECT_EQ(open.IsPass(&hiddenTmp), 1);  // still tested against the patterns
}

// Entries added with pattern 0 are literal relative paths, compared without regard to letter case.
// "sub/locked" with alsoContents 1 covers itself and everything below it, but not "sub/lockedx", a
// top-level "locked", or its parent "sub".
TEST(CPassFiles, RunTimeSetHoldsRelativePathsUntilCleared) {
    CPassFiles filter;
    ASSERT_EQ(filter.Add(L"*.tmp", 1, 1, 1), 0);
    ASSERT_EQ(filter.Add(L"Failed.txt", 0, 2, 0), 0);
    ASSERT_EQ(filter.Add(L"sub/locked", 1, 2, 0), 0);

    const std::vector<Probe> probes = {
        {L"failed.TXT", 1},
        // A name at the top does not pass over its namesakes further down.
        {L"sub/failed.txt", 0},
        {L"sub/locked", 1},
        {L"sub/locked/a", 1},
        {L"sub/locked/a/b.txt", 1},
        {L"sub/lockedx", 0},
        {L"locked", 0},
        {L"sub", 0},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(platform::ToUtf8(probe.relPath));
        CFileAttributes record = Record(probe.relPath);
        EXPECT_EQ(filter.IsPass(&record), probe.expected);
    }

    // Clear empties only the run-time set: the entries added with pattern 0 stop passing, while
    // the *.tmp pattern keeps passing.
    EXPECT_EQ(filter.Clear(), 0);
    CFileAttributes failed = Record(L"failed.txt");
    CFileAttributes locked = Record(L"sub/locked/a");
    CFileAttributes tmp = Record(L"x.tmp");
    EXPECT_EQ(filter.IsPass(&failed), 0);
    EXPECT_EQ(filter.IsPass(&locked), 0);
    EXPECT_EQ(filter.IsPass(&tmp), 1);  // patterns stay
}

TEST(CPassFiles, UnreadableRootPassesOverEverything) {
    CPassFiles filter;
    // An empty path entry with pattern 0 and alsoContents 1 passes every record. An empty wildcard
    // pattern, by contrast, matches nothing.
    ASSERT_EQ(filter.Add(L"", 1, 2, 0), 0);  // what a tracker adds for its root
    for (const wchar_t* path : {L"a", L"a/b", L"deep/er/c.txt"}) {
        CFileAttributes record = Record(path);
        EXPECT_EQ(filter.IsPass(&record), 1) << platform::ToUtf8(path);
    }
}

TEST(CPassFiles, CopyIsIndependent) {
    CPassFiles original;
    ASSERT_EQ(original.Add(L"*.tmp", 1, 1, 1), 0);
    ASSERT_EQ(original.Add(L"done", 0, 2, 0), 0);
    // The copy starts with both the pattern and the run-time entry. The Add and Clear that follow
    // on the copy leave the original with "done" still set and without *.bak.
    CPassFiles copy(original);
    ASSERT_EQ(copy.Add(L"*.bak", 1, 1, 1), 0);
    copy.Clear();

    CFileAttributes tmp = Record(L"a.tmp");
    CFileAttributes bak = Record(L"a.bak");
    CFileAttributes done = Record(L"done");
    EXPECT_EQ(copy.IsPass(&tmp), 1);
    EXPECT_EQ(copy.IsPass(&done), 0);
    EXPECT_EQ(original.IsPass(&bak), 0);
    EXPECT_EQ(original.IsPass(&done), 1);

    CPassFiles assigned;
    // Assignment brings over both parts as well: the run-time entry "done" and the *.tmp pattern.
    assigned = original;
    EXPECT_EQ(assigned.IsPass(&done), 1);
    EXPECT_EQ(assigned.IsPass(&tmp), 1);
}

TEST(CPassFiles, ReadersAndTheWorkerShareOneFilter) {
    CPassFiles filter;
    ASSERT_EQ(filter.Add(L"*.tmp", 1, 1, 1), 0);
    // The readers run until stop is set. Every answer that disagrees with the *.tmp pattern is
    // counted in wrong.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back([&] {
            CFileAttributes tmp = Record(L"sub/a.tmp");
            CFileAttributes txt = Record(L"sub/a.txt");
            while (!stop) {
                if (filter.IsPass(&tmp) != 1 || filter.IsPass(&txt) != 0)
                    ++wrong;
            }
        });
    }
    // The main thread adds 2000 "run/N" entries and clears every hundredth pass, including right
    // after the first. These paths never match the readers' records, so their expected answers
    // stay fixed throughout.
    for (int i = 0; i < 2000; ++i) {
        std::wstring name = L"run/" + std::to_wstring(i);
        ASSERT_EQ(filter.Add(name.c_str(), 1, 2, 0), 0);
        if (i % 100 == 0)
            filter.Clear();
    }
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
