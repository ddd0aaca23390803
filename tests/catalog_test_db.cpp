// The database list on real SQLite files: what a new database holds, how changes are stored
// (upper-cased, NUL-terminated, replaced, removed with their subtree but not with look-alike
// siblings), transactions, rebuilding over an old list file, delivery in the folder trackers'
// order through a queue smaller than the list, and files that are damaged, locked or missing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CListDb.h"
#include "CListFile.h"
#include "CNTFSFileTrackingMT.h"
#include "CPassFiles.h"
#include "PathNameComp.h"
#include "SVEventIds.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "catalog_test_events.h"
#include "environment.h"
#include "file_time.h"
#include "sqlite_setup.h"
#include "text.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace catalogtest {

// Events reach the traces as "event 0x%08X [where] [detail]": the trace file tells which were
// written. Traces read SORVANE_TRACE once, at the first trace: set it before anything runs.
class TraceFile {
  public:
    TraceFile()
        : m_path((fs::temp_directory_path() /
                  ("sorvane-catalog-trace-" + std::to_string(platform::ProcessId()) + ".log"))
                     .string()) {
        fs::remove(m_path);
        setenv("SORVANE_TRACE", m_path.c_str(), 1);
    }
    ~TraceFile() {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    std::size_t Count(DWORD eventId) const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        char needle[32];
        std::snprintf(needle, sizeof needle, "event 0x%08X", eventId);
        std::size_t count = 0;
        const std::string all = text.str();
        for (std::size_t at = all.find(needle); at != std::string::npos;
             at = all.find(needle, at + 1))
            ++count;
        return count;
    }

  private:
    std::string m_path;
};

const TraceFile g_trace;

std::size_t CountEvents(DWORD eventId) {
    return g_trace.Count(eventId);
}

}  // namespace catalogtest

namespace {

using catalogtest::CountEvents;

using test::Wide;

using test::WriteFile;

// A record as a tracker hands it over: under some root, with the attribute word it read.
class CRecord : public CFileAttributes {
  public:
    CRecord(const wchar_t* relDir, const wchar_t* name, DWORD attributes) {
        SetNameBuff(L"/data", relDir, name);
        m_data.dwFileAttributes = attributes;
    }
};

CRecord Dir(const wchar_t* relDir, const wchar_t* name) {
    return CRecord(relDir, name, FILE_ATTRIBUTE_DIRECTORY);
}
CRecord File(const wchar_t* relDir, const wchar_t* name, DWORD attributes = 0x20) {
    return CRecord(relDir, name, attributes);
}

struct Delivered {
    std::vector<std::wstring> paths;
    std::vector<DWORD> attributes;
    bool ended = false;  // with the end record, not null
};

Delivered Drain(CListDb& list) {
    Delivered d;
    for (int guard = 0; guard < 100000; ++guard) {
        CFileAttributes* r = list.GetNext();
        if (r == nullptr)
            return d;
        if (r->GetEOF()) {
            d.ended = true;
            return d;
        }
        d.paths.emplace_back(r->GetRelPath());
        d.attributes.push_back(r->GetAttribute());
    }
    ADD_FAILURE() << "the delivery does not end";
    return d;
}

Delivered ReadAll(CListDb& list) {
    EXPECT_EQ(list.MoveFirst(), 0);
    return Drain(list);
}

// The list takes records by reference, as the engine hands over its own.
template <class T>
T& Ref(T&& record) {
    return record;
}

std::vector<std::wstring> Paths(std::initializer_list<const wchar_t*> paths) {
    return {paths.begin(), paths.end()};
}

// Another connection to the list's file, for what the list's interface does not show.
class RawDb {
  public:
    explicit RawDb(const fs::path& file) {
        EXPECT_TRUE(platform::PrepareSqlite());
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Column 0 of every row, as the bytes stored (a terminating NUL included).
    std::vector<std::string> Bytes(const char* sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(s, 0));
            rows.emplace_back(p != nullptr ? p : "", sqlite3_column_bytes(s, 0));
        }
        sqlite3_finalize(s);
        return rows;
    }
    sqlite3_int64 Number(const char* sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        sqlite3_int64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }
    int Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

  private:
    sqlite3* m_db = nullptr;
};

std::string Stored(const char* text) {
    return std::string(text) + '\0';
}

class ListDb : public ::testing::Test {
  protected:
    fs::path Dic() const { return fs::path(m_root.Path()) / "Mirror1.lst"; }
    std::unique_ptr<CListDb> Make(int rebuild = 0, int capacity = 512) {
        return std::make_unique<CListDb>(Wide(Dic()).c_str(), rebuild, capacity);
    }
    // One change in its own transaction, as the engine brackets it.
    static void Change(CListDb& list, int (CListDb::*operation)(CFileAttributes&),
                       CFileAttributes&& record) {
        ASSERT_EQ(list.Begin(), 0);
        ASSERT_EQ((list.*operation)(record), 0) << platform::ToUtf8(record.GetRelPath());
        ASSERT_EQ(list.Commit(), 0);
    }

    TempRoot m_root;
};

TEST_F(ListDb, NewDatabaseHoldsTheTablesAndOnlyTheRoot) {
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    Delivered d = ReadAll(*list);
    EXPECT_TRUE(d.ended);
    EXPECT_TRUE(d.paths.empty());
    list.reset();

    RawDb raw(Dic());
    EXPECT_EQ(raw.Bytes("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite*_%' ESCAPE '*' "
                        "ORDER BY name"),
              (std::vector<std::string>{"TBL_DIRLIST", "TBL_DIRLIST_IDX", "TBL_FILELIST",
                                        "TBL_FILELIST_IDX", "TBL_FILESIZE", "TBL_PAIR"}));
    EXPECT_EQ(raw.Bytes("SELECT dirname FROM TBL_DIRLIST"), std::vector<std::string>{Stored("")});
    EXPECT_EQ(raw.Number("SELECT count(*) FROM TBL_FILELIST"), 0);
    const std::string created = raw.Bytes("SELECT cretime FROM TBL_DIRLIST").at(0);
    EXPECT_TRUE(std::regex_match(created, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\x00)")))
        << created;
}

TEST_F(ListDb, EntriesComeBackUpperCasedEachDirectoryBeforeItsContents) {
    {
        auto list = Make();
        ASSERT_EQ(list->Open(), 0);
        Change(*list, &CListDb::Add, Dir(L"", L"sub"));
        Change(*list, &CListDb::Add, File(L"sub", L"a.txt"));
        Change(*list, &CListDb::Add, File(L"", L"b.TXT"));
        // Only a-z are upper-cased: "ä" stays as it is.
        Change(*list, &CListDb::Add, File(L"sub", L"mä.txt"));
        EXPECT_EQ(list->IsExists(Ref(File(L"SUB", L"A.Txt"))), 1);
        EXPECT_EQ(list->IsExists(Ref(File(L"sub", L"c.txt"))), 0);
        EXPECT_EQ(list->IsExists(Ref(File(L"none", L"a.txt"))), 0);
    }
    // A list opened again reads what was committed.
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    Delivered d = ReadAll(*list);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.paths, Paths({L"B.TXT", L"SUB", L"SUB/A.TXT", L"SUB/Mä.TXT"}));
    EXPECT_EQ(d.attributes, (std::vector<DWORD>{0, FILE_ATTRIBUTE_DIRECTORY, 0, 0}));
    list.reset();

    RawDb raw(Dic());
    EXPECT_EQ(raw.Bytes("SELECT dirname FROM TBL_DIRLIST ORDER BY idx"),
              (std::vector<std::string>{Stored(""), Stored("SUB")}));
    EXPECT_EQ(raw.Bytes("SELECT name FROM TBL_FILELIST WHERE idx = 2 ORDER BY name"),
              (std::vector<std::string>{Stored("A.TXT"), Stored("Mä.TXT")}));
    EXPECT_EQ(raw.Number("SELECT attr FROM TBL_FILELIST WHERE name = 'B.TXT' || char(0)"), 0x20);
    EXPECT_EQ(raw.Number("SELECT count(*) FROM TBL_FILELIST WHERE srctime IS NOT NULL OR "
                         "dsttime IS NOT NULL"),
              0);
}

TEST_F(ListDb, AddingANameAgainReplacesItAndEverythingBelowIt) {
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    Change(*list, &CListDb::Add, Dir(L"", L"d"));
    Change(*list, &CListDb::Add, File(L"d", L"f"));
    Change(*list, &CListDb::Add, Dir(L"d", L"e"));
    Change(*list, &CListDb::Add, File(L"d/e", L"g"));
    Change(*list, &CListDb::Add, File(L"", L"x", 0x20));

    // The directory d becomes a file: its subtree goes with the old entry.
    Change(*list, &CListDb::Add, File(L"", L"D", 0x20));
    Change(*list, &CListDb::Add, File(L"", L"x", 0x01));
    Delivered d = ReadAll(*list);
    EXPECT_EQ(d.paths, Paths({L"D", L"X"}));
    EXPECT_EQ(d.attributes, (std::vector<DWORD>{0, 0}));
    list.reset();

    RawDb raw(Dic());
    EXPECT_EQ(raw.Number("SELECT count(*) FROM TBL_DIRLIST"), 1);
    EXPECT_EQ(raw.Number("SELECT count(*) FROM TBL_FILELIST"), 2);
    EXPECT_EQ(raw.Number("SELECT attr FROM TBL_FILELIST WHERE name = 'X' || char(0)"), 0x01);
}

TEST_F(ListDb, RemovingADirectoryKeepsSiblingsThatOnlyLookAlike) {
    struct SCase {
        const wchar_t* removed;
        const wchar_t* kept;
    };
    // A prefix, and the LIKE pattern's own characters: '_' and '%' match anything unless
    // escaped, and '*' is the escape character itself. Bytes that are not UTF-8 (escaped in the
    // wide names) are stored as they are and read back as the same names.
    const SCase cases[] = {{L"b", L"BC"},         {L"b_c", L"BXC"}, {L"p%", L"PX"},
                           {L"s*", L"S"},         {L"s*", L"S**"},  {L"\xDCE9", L"\xDCE9\xDC80"},
                           {L"\xDCE9", L"\xDCE8"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.removed) + " / " + platform::ToUtf8(c.kept));
        fs::remove(Dic());
        auto list = Make();
        ASSERT_EQ(list->Open(), 0);
        Change(*list, &CListDb::Add, Dir(L"", L"A"));
        for (const wchar_t* name : {c.removed, c.kept}) {
            const std::wstring dir = std::wstring(L"A/") + name;
            Change(*list, &CListDb::Add, Dir(L"A", name));
            Change(*list, &CListDb::Add, Dir(dir.c_str(), L"D"));
            Change(*list, &CListDb::Add, File((dir + L"/D").c_str(), L"f"));
        }
        Change(*list, &CListDb::Remove, Dir(L"a", c.removed));

        const std::wstring kept = std::wstring(L"A/") + c.kept;
        Delivered d = ReadAll(*list);
        EXPECT_TRUE(d.ended);
        EXPECT_EQ(d.paths, (std::vector<std::wstring>{L"A", kept, kept + L"/D", kept + L"/D/F"}));
        list.reset();
        RawDb raw(Dic());
        EXPECT_EQ(raw.Number("SELECT count(*) FROM TBL_DIRLIST"), 4);
        EXPECT_EQ(raw.Number("SELECT count(*) FROM TBL_FILELIST"), 4);
    }
}

TEST_F(ListDb, RemovingAFileKeepsItsDirectoryAndAnUnknownParentIsRefused) {
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    Change(*list, &CListDb::Add, Dir(L"", L"d"));
    Change(*list, &CListDb::Add, File(L"d", L"f"));
    Change(*list, &CListDb::Add, File(L"d", L"g"));
    Change(*list, &CListDb::Remove, File(L"d", L"F"));
    // Nothing of that name: nothing to forget.
    Change(*list, &CListDb::Remove, File(L"d", L"nothing"));
    EXPECT_EQ(ReadAll(*list).paths, Paths({L"D", L"D/G"}));

    // The engine adds a directory before its contents; one the list does not know is refused
    // without an event.
    const std::size_t events = CountEvents(EVENT_LIST_WRITE_FAILED);
    ASSERT_EQ(list->Begin(), 0);
    EXPECT_EQ(list->Add(Ref(File(L"unknown", L"x"))), -1);
    EXPECT_EQ(list->Remove(Ref(File(L"unknown", L"x"))), -1);
    EXPECT_EQ(list->Add(Ref(CFileAttributes())), -1);  // the end record names nothing
    EXPECT_EQ(list->RollBack(), 0);
    EXPECT_EQ(CountEvents(EVENT_LIST_WRITE_FAILED), events);
}

// The list names every file of the user's trees: neither it nor the journal SQLite keeps beside
// it during a change may be readable by anyone else.
TEST_F(ListDb, TheListAndItsJournalArePrivateToTheirUser) {
    constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    EXPECT_EQ(fs::status(Dic()).permissions(), kPrivate);
    ASSERT_EQ(list->Begin(), 0);
    ASSERT_EQ(list->Add(Ref(File(L"", L"secret plans.txt"))), 0);
    const fs::path journal = Dic().string() + "-journal";
    ASSERT_TRUE(fs::exists(journal));
    EXPECT_EQ(fs::status(journal).permissions(), kPrivate);
    ASSERT_EQ(list->Commit(), 0);
}

TEST_F(ListDb, RolledBackChangesLeaveNoTrace) {
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    Change(*list, &CListDb::Add, File(L"", L"kept"));

    ASSERT_EQ(list->Begin(), 0);
    ASSERT_EQ(list->Begin(), 0);  // inside a transaction: nothing more
    ASSERT_EQ(list->Add(Ref(Dir(L"", L"new"))), 0);
    ASSERT_EQ(list->Add(Ref(File(L"new", L"x"))), 0);
    ASSERT_EQ(list->Remove(Ref(File(L"", L"kept"))), 0);
    ASSERT_EQ(list->RollBack(), 0);
    EXPECT_EQ(list->RollBack(), 0);  // outside one: nothing
    EXPECT_EQ(list->Commit(), 0);

    EXPECT_EQ(ReadAll(*list).paths, Paths({L"KEPT"}));
    EXPECT_EQ(list->IsExists(Ref(Dir(L"", L"new"))), 0);
}

TEST_F(ListDb, RebuildReplacesAnOldListFileOrAFullList) {
    std::string header(4096, '\0');
    header.replace(0, 8, std::string("SV\0\0\1\0\0\0", 8));
    WriteFile(Dic(), header);
    WriteFile(Dic().string() + "-journal", "left over");
    ASSERT_TRUE(CListFile::IsFileList(Wide(Dic()).c_str()));

    auto list = Make(1);
    ASSERT_EQ(list->Open(), 0);
    EXPECT_FALSE(fs::exists(Dic().string() + "-journal"));
    Change(*list, &CListDb::Add, File(L"", L"f"));
    EXPECT_EQ(ReadAll(*list).paths, Paths({L"F"}));
    list.reset();
    EXPECT_FALSE(CListFile::IsFileList(Wide(Dic()).c_str()));
    std::ifstream in(Dic(), std::ios::binary);
    std::string magic(16, '\0');
    in.read(magic.data(), 16);
    EXPECT_EQ(magic, std::string("SQLite format 3\0", 16));

    // The flag means a fresh list whatever the file held; without it the list stays.
    list = Make(0);
    ASSERT_EQ(list->Open(), 0);
    EXPECT_EQ(ReadAll(*list).paths, Paths({L"F"}));
    list = Make(1);
    ASSERT_EQ(list->Open(), 0);
    EXPECT_TRUE(ReadAll(*list).paths.empty());
    ASSERT_EQ(list->Open(), 0);  // the flag served once: a second Open keeps the list
    Change(*list, &CListDb::Add, File(L"", L"g"));
    ASSERT_EQ(list->Open(), 0);
    EXPECT_EQ(ReadAll(*list).paths, Paths({L"G"}));
}

TEST_F(ListDb, AFileThatIsNoListFailsCleanly) {
    struct SCase {
        const char* what;
        fs::path path;
        std::function<void(const fs::path&)> make;
    };
    const fs::path root(m_root.Path());
    const SCase cases[] = {
        {"garbage", root / "garbage.lst",
         [](const fs::path& p) { WriteFile(p, std::string(8192, 'x')); }},
        {"a foreign database", root / "foreign.lst",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             ASSERT_TRUE(platform::PrepareSqlite());
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a directory", root / "dir.lst", [](const fs::path& p) { fs::create_directory(p); }},
        {"a missing directory", root / "none" / "x.lst", [](const fs::path&) {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(c.path);
        const std::size_t opened = CountEvents(EVENT_LIST_OPEN_FAILED);
        CListDb list(Wide(c.path).c_str(), 0, 512);
        EXPECT_NE(list.Open(), 0);
        EXPECT_EQ(CountEvents(EVENT_LIST_OPEN_FAILED), opened + 1);
        EXPECT_FALSE(list.GetErrorMsg().empty());
        // Whatever the engine does next fails without harm.
        EXPECT_EQ(list.MoveFirst(), 0);
        EXPECT_EQ(list.GetNext(), nullptr);
        EXPECT_NE(list.Begin(), 0);
        EXPECT_EQ(list.Add(Ref(File(L"", L"x"))), -1);
        EXPECT_EQ(list.Remove(Ref(File(L"", L"x"))), -1);
        EXPECT_EQ(list.IsExists(Ref(File(L"", L"x"))), 0);
        EXPECT_EQ(list.Close(), 0);
    }
    // The failed list left its file alone.
    EXPECT_EQ(fs::file_size(root / "garbage.lst"), 8192u);
}

TEST_F(ListDb, AReadThatFailsEndsDeliveryWithNullAndIsReportedOnce) {
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    Change(*list, &CListDb::Add, Dir(L"", L"d"));
    Change(*list, &CListDb::Add, File(L"d", L"f"));
    RawDb raw(Dic());
    ASSERT_EQ(raw.Exec("ALTER TABLE TBL_FILELIST RENAME TO SAVED"), SQLITE_OK);

    const std::size_t events = CountEvents(EVENT_LIST_READ_FAILED);
    for (int run = 0; run < 2; ++run) {
        Delivered d = ReadAll(*list);
        EXPECT_FALSE(d.ended);
        EXPECT_TRUE(d.paths.empty());
    }
    EXPECT_EQ(CountEvents(EVENT_LIST_READ_FAILED), events + 1);

    ASSERT_EQ(raw.Exec("ALTER TABLE SAVED RENAME TO TBL_FILELIST"), SQLITE_OK);
    Delivered d = ReadAll(*list);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.paths, Paths({L"D", L"D/F"}));

    // Reported again once a read has succeeded in between.
    ASSERT_EQ(raw.Exec("ALTER TABLE TBL_FILELIST RENAME TO SAVED"), SQLITE_OK);
    EXPECT_FALSE(ReadAll(*list).ended);
    EXPECT_EQ(CountEvents(EVENT_LIST_READ_FAILED), events + 2);
}

TEST_F(ListDb, ALockedDatabaseFailsAfterTheBusyLimitNotNever) {
    Make()->Open();  // a list file to lock
    RawDb raw(Dic());
    ASSERT_EQ(raw.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    auto list = Make();
    list->SetBusyLimit(300ms);
    const std::size_t opened = CountEvents(EVENT_LIST_OPEN_FAILED);
    const auto start = Clock::now();
    EXPECT_EQ(list->Open(), SQLITE_BUSY);
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_EQ(CountEvents(EVENT_LIST_OPEN_FAILED), opened + 1);

    // A lock that goes within the limit is waited for.
    list->SetBusyLimit(20s);
    std::thread release([&] {
        std::this_thread::sleep_for(300ms);
        raw.Exec("COMMIT");
    });
    EXPECT_EQ(list->Open(), 0) << platform::ToUtf8(list->GetErrorMsg());
    release.join();

    // A change under another process's lock fails with an event, and works once it is gone.
    ASSERT_EQ(raw.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    list->SetBusyLimit(300ms);
    const std::size_t written = CountEvents(EVENT_LIST_WRITE_FAILED);
    ASSERT_EQ(list->Begin(), 0);
    EXPECT_EQ(list->Add(Ref(File(L"", L"x"))), -1);
    EXPECT_EQ(list->RollBack(), 0);
    EXPECT_EQ(CountEvents(EVENT_LIST_WRITE_FAILED), written + 1);
    ASSERT_EQ(raw.Exec("COMMIT"), SQLITE_OK);
    Change(*list, &CListDb::Add, File(L"", L"x"));
    EXPECT_EQ(ReadAll(*list).paths, Paths({L"X"}));
}

TEST_F(ListDb, DeliversInTheFolderTrackersOrder) {
    const fs::path tree = fs::path(m_root.Path()) / "tree";
    fs::create_directories(tree);
    for (const char* dir : {"a", "dir", "dir-2", "a_b", "x%", "ü"})
        fs::create_directory(tree / dir);
    for (const char* file : {"a/x", "a/X y", "a b", "b", "dir/f", "dir x", "dir-2/z", "a_b/1",
                             "x%/2", "Zeta", "_u", "é", "ü/ä", "10", "9"})
        WriteFile(tree / file, "x");

    CPassFiles filter;
    CNTFSFileTrackingMT tracker(&filter, 1, 0, 16);
    tracker.SetPath(Wide(tree));
    ASSERT_EQ(tracker.MoveFirst(), 0);
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    std::vector<std::wstring> walked;
    std::vector<DWORD> directories;
    for (CFileAttributes* r = tracker.GetNext(); r != nullptr && !r->GetEOF();
         r = tracker.GetNext()) {
        walked.emplace_back(r->GetRelPath());
        directories.push_back(r->IsDirectory() != 0 ? FILE_ATTRIBUTE_DIRECTORY : 0);
        // Added in the order the engine meets them: a directory before its contents.
        Change(*list, &CListDb::Add, std::move(*r));
    }
    tracker.Close();
    ASSERT_EQ(walked.size(), 21u);

    Delivered d = ReadAll(*list);
    EXPECT_TRUE(d.ended);
    ASSERT_EQ(d.paths.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(PathNameComp(d.paths[i].c_str(), walked[i].c_str()), 0)
            << i << ": " << platform::ToUtf8(d.paths[i]) << " / " << platform::ToUtf8(walked[i]);
    }
    EXPECT_EQ(d.attributes, directories);
}

TEST_F(ListDb, TheReaderWalksMoreEntriesThanTheQueueHolds) {
    auto list = Make(0, 4);
    ASSERT_EQ(list->Open(), 0);
    ASSERT_EQ(list->Begin(), 0);
    std::vector<std::wstring> expected;
    for (const wchar_t* dir : {L"D1", L"D2", L"D3"}) {
        ASSERT_EQ(list->Add(Ref(Dir(L"", dir))), 0);
        expected.emplace_back(dir);
        for (int i = 10; i < 60; ++i) {
            const std::wstring name = L"F" + std::to_wstring(i);
            ASSERT_EQ(list->Add(Ref(File(dir, name.c_str()))), 0);
            expected.push_back(std::wstring(dir) + L"/" + name);
        }
    }
    ASSERT_EQ(list->Commit(), 0);

    Delivered d = ReadAll(*list);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.paths, expected);

    // A new MoveFirst in the middle starts over: nothing of the old walk opens the new one.
    ASSERT_EQ(list->MoveFirst(), 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(list->GetNext(), nullptr);
    d = ReadAll(*list);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.paths, expected);

    // Close while the reader waits for room: GetNext and the end of the list come at once.
    ASSERT_EQ(list->MoveFirst(), 0);
    ASSERT_NE(list->GetNext(), nullptr);
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    EXPECT_EQ(list->Close(), 0);
    EXPECT_EQ(list->GetNext(), nullptr);
    list.reset();
    EXPECT_LT(Clock::now() - start, 5s);
}

TEST_F(ListDb, ChangesWhileTheReaderWalksShareTheConnectionSafely) {
    auto list = Make(0, 4);
    ASSERT_EQ(list->Open(), 0);
    ASSERT_EQ(list->Begin(), 0);
    ASSERT_EQ(list->Add(Ref(Dir(L"", L"late"))), 0);
    for (int i = 100; i < 300; ++i)
        ASSERT_EQ(list->Add(Ref(File(L"", (L"F" + std::to_wstring(i)).c_str()))), 0);
    ASSERT_EQ(list->Commit(), 0);

    ASSERT_EQ(list->MoveFirst(), 0);
    std::size_t seen = 0;
    int added = 0;
    for (CFileAttributes* r = list->GetNext(); r != nullptr && !r->GetEOF(); r = list->GetNext()) {
        const std::wstring path = r->GetRelPath();
        // Each change in its own transaction: the files read go, and a directory the reader
        // reads last fills.
        if (path.starts_with(L"F")) {
            ++seen;
            Change(*list, &CListDb::Remove, File(L"", path.c_str()));
        }
        const std::wstring name = L"n" + std::to_wstring(added++);
        Change(*list, &CListDb::Add, File(L"late", name.c_str()));
    }
    EXPECT_EQ(seen, 200u);
    // The directory read after the changes delivers them in the same walk.
    Delivered d = ReadAll(*list);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.paths.size(), static_cast<std::size_t>(added) + 1);
}

// A record with a last-write time and a size, as each side's record is when a run remembers it.
class CStamped : public CRecord {
  public:
    CStamped(const wchar_t* relDir, const wchar_t* name, DWORD attributes, std::int64_t ticks,
             std::uint64_t size)
        : CRecord(relDir, name, attributes) {
        m_data.ftLastWriteTime = platform::FileTicks{ticks}.ToFileTime();
        m_data.nFileSizeLow = static_cast<DWORD>(size);
    }
    DWORD GetLastWrite(FILETIME* time) override {
        *time = m_data.ftLastWriteTime;
        return 0;
    }
};

// What each side held comes back with each delivered record, and through Lookup.
TEST_F(ListDb, RemembersWhatEachSideHeld) {
    {
        auto list = Make();
        ASSERT_EQ(list->Open(), 0);
        ASSERT_EQ(list->Begin(), 0);
        CStamped dir1(L"", L"d", FILE_ATTRIBUTE_DIRECTORY, 5, 0);
        CStamped dir2(L"", L"d", FILE_ATTRIBUTE_DIRECTORY, 6, 0);
        ASSERT_EQ(list->Remember(dir1, dir2), 0);
        CStamped file1(L"d", L"f.txt", 0x20, 111, 10);
        CStamped file2(L"d", L"f.txt", 0x20, 222, 20);
        ASSERT_EQ(list->Remember(file1, file2), 0);
        // Remembering the directory again keeps what is below it.
        ASSERT_EQ(list->Remember(dir1, dir2), 0);
        // An item of the old kind of list: known, without state.
        ASSERT_EQ(list->Add(Ref(File(L"", L"old.txt"))), 0);
        ASSERT_EQ(list->Commit(), 0);
    }
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    ASSERT_EQ(list->MoveFirst(), 0);
    std::vector<std::wstring> paths;
    for (CFileAttributes* r = list->GetNext(); r != nullptr && !r->GetEOF(); r = list->GetNext()) {
        paths.emplace_back(r->GetRelPath());
        const SListedState& state = list->GetState();
        if (paths.back() == L"D/F.TXT") {
            ASSERT_TRUE(state.Known);
            EXPECT_EQ(platform::FileTicks::From(state.Side1Time).value, 111);
            EXPECT_EQ(platform::FileTicks::From(state.Side2Time).value, 222);
            EXPECT_EQ(state.Side1Size, 10u);
            EXPECT_EQ(state.Side2Size, 20u);
            EXPECT_EQ(state.Attributes, 0x20u);
        } else if (paths.back() == L"OLD.TXT") {
            EXPECT_FALSE(state.Known);
        } else {
            EXPECT_EQ(state.Attributes, FILE_ATTRIBUTE_DIRECTORY);
        }
    }
    EXPECT_EQ(paths, Paths({L"D", L"D/F.TXT", L"OLD.TXT"}));

    SListedState state;
    EXPECT_EQ(list->Lookup(Ref(File(L"d", L"F.txt")), &state), 1);
    EXPECT_EQ(state.Side2Size, 20u);
    EXPECT_EQ(list->Lookup(Ref(File(L"d", L"missing")), &state), 0);
    EXPECT_EQ(list->CountRemembered(), 3);

    // Another kind under the name replaces the directory with everything below it.
    ASSERT_EQ(list->Begin(), 0);
    CStamped file(L"", L"d", 0x20, 7, 1);
    ASSERT_EQ(list->Remember(file, file), 0);
    ASSERT_EQ(list->Commit(), 0);
    EXPECT_EQ(ReadAll(*list).paths, Paths({L"D", L"OLD.TXT"}));
}

// The states of a directory are read beside its names in the tables' own order, which sorts
// '_', '[' and '~' around the letters unlike the stored upper-case bytes do: every remembered
// name gets its own state back, also between names the list knows without one.
TEST_F(ListDb, EachNameGetsItsOwnStateWhateverItsCharacters) {
    const std::vector<const wchar_t*> remembered = {
        L"_u", L"a", L"a_b", L"ab", L"a[b", L"A~", L"é", L"ü", L"x%", L"10", L"9", L"Zeta", L"z y"};
    const std::vector<const wchar_t*> stateless = {L"_", L"a-", L"aa", L"y"};
    {
        auto list = Make();
        ASSERT_EQ(list->Open(), 0);
        ASSERT_EQ(list->Begin(), 0);
        for (std::size_t i = 0; i < remembered.size(); ++i) {
            CStamped side1(L"", remembered[i], 0x20, 1000 + i, 10 + i);
            CStamped side2(L"", remembered[i], 0x20, 2000 + i, 20 + i);
            ASSERT_EQ(list->Remember(side1, side2), 0);
        }
        for (const wchar_t* name : stateless)
            ASSERT_EQ(list->Add(Ref(File(L"", name))), 0);
        ASSERT_EQ(list->Commit(), 0);
    }
    auto list = Make();
    ASSERT_EQ(list->Open(), 0);
    ASSERT_EQ(list->MoveFirst(), 0);
    std::size_t seen = 0;
    for (CFileAttributes* r = list->GetNext(); r != nullptr && !r->GetEOF(); r = list->GetNext()) {
        ++seen;
        const std::wstring path = r->GetRelPath();
        const SListedState& state = list->GetState();
        const auto at = std::find_if(remembered.begin(), remembered.end(), [&](const wchar_t* n) {
            return PathNameComp(n, path.c_str()) == 0;
        });
        if (at == remembered.end()) {
            EXPECT_FALSE(state.Known) << platform::ToUtf8(path);
            continue;
        }
        const auto i = static_cast<std::int64_t>(at - remembered.begin());
        ASSERT_TRUE(state.Known) << platform::ToUtf8(path);
        EXPECT_EQ(platform::FileTicks::From(state.Side1Time).value, 1000 + i);
        EXPECT_EQ(platform::FileTicks::From(state.Side2Time).value, 2000 + i);
        EXPECT_EQ(state.Side1Size, static_cast<std::uint64_t>(10 + i));
        EXPECT_EQ(state.Side2Size, static_cast<std::uint64_t>(20 + i));
    }
    EXPECT_EQ(seen, remembered.size() + stateless.size());
}

// A list records the pair it serves; another pair is refused at Open, and nothing changes.
TEST_F(ListDb, ServesThePairItWasMadeFor) {
    {
        auto list = Make();
        list->BindPair(L"/a", L"/b");
        ASSERT_EQ(list->Open(), 0);
        Change(*list, &CListDb::Add, File(L"", L"x"));
    }
    auto other = Make();
    other->BindPair(L"/a", L"/c");
    const int before = CountEvents(EVENT_LIST_OPEN_FAILED);
    EXPECT_NE(other->Open(), 0);
    EXPECT_EQ(CountEvents(EVENT_LIST_OPEN_FAILED), before + 1);
    other.reset();
    auto same = Make();
    same->BindPair(L"/a", L"/b");
    ASSERT_EQ(same->Open(), 0);
    EXPECT_EQ(ReadAll(*same).paths, Paths({L"X"}));
}

}  // namespace
