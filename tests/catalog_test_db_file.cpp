// What lies at a list's path: the test for a list file of the older format, and emptying the
// file for a rebuild, which an open list refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CEntry.h"
#include "CListDb.h"
#include "CListFile.h"
#include "SVEventIds.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "catalog_test_events.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using catalogtest::CountEvents;

using test::Wide;

using test::WriteFile;

// Returns size zero bytes whose start is overwritten by up to eight header bytes: the two magic
// letters, two zeros, the version byte and three zeros. Header(1, 4096) is one whole block of
// version 1, and a size under 8 keeps only the first size bytes of that header.
std::string Header(std::uint8_t version, std::size_t size) {
    std::string bytes(size, '\0');
    const char head[8] = {'S', 'V', 0, 0, static_cast<char>(version), 0, 0, 0};
    bytes.replace(0, std::min<std::size_t>(8, size), head, std::min<std::size_t>(8, size));
    return bytes;
}

// A file passes only with the magic, version 1 and at least 4096 bytes: 4095 bytes fails while
// 8192 passes, and the database file made first must fail too.
TEST(CListFile, RecognisesOnlyAWholeHeaderBlockOfVersionOne) {
    TempRoot root;
    const fs::path database = fs::path(root.Path()) / "database.lst";
    {
        // The scope closes the database list before the checks, leaving its file at database.
        CListDb list(Wide(database).c_str(), 0, 512);
        ASSERT_EQ(list.Open(), 0);
    }
    struct SCase {
        const char* name;
        const char* content;  // null: no file
        std::string bytes;
        bool expected;
    };
    const SCase cases[] = {
        {"header", "", Header(1, 4096), true},
        {"two blocks", "", Header(1, 8192), true},
        {"short", "", Header(1, 4095), false},
        {"version 2", "", Header(2, 4096), false},
        {"other magic", "", "SX" + Header(1, 4096).substr(2), false},
        {"empty", "", "", false},
        {"missing", nullptr, "", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = fs::path(root.Path()) / c.name;
        // The missing case has null content, so no file is written before the check.
        if (c.content != nullptr)
            WriteFile(p, c.bytes);
        EXPECT_EQ(CListFile::IsFileList(Wide(p).c_str()), c.expected);
        // A missing file is left behind empty: the list then makes its database there.
        EXPECT_TRUE(fs::is_regular_file(p));
        // IsFileList changes no file's size, and the missing one ends up at zero bytes.
        EXPECT_EQ(fs::file_size(p), c.bytes.size());
    }
    EXPECT_FALSE(CListFile::IsFileList(Wide(database).c_str()));
}

// Each path that cannot be opened as a file makes IsFileList throw its int code and write one more
// EVENT_LIST_OPEN_FAILED event.
TEST(CListFile, WhatCannotBeOpenedIsAnEventAndAThrownCode) {
    TempRoot root;
    const fs::path base(root.Path());
    fs::create_directory(base / "dir");
    // Opening a FIFO for reading would wait for a writer for good.
    platform::ChildProcess mkfifo;
    ASSERT_EQ(mkfifo.Start("/usr/bin/mkfifo", {(base / "fifo").string()}), 0u);
    ASSERT_EQ(mkfifo.Wait(), 0);
    struct SCase {
        const char* name;
        fs::path path;
        int code;
    };
    const SCase cases[] = {
        {"directory", base / "dir", static_cast<int>(ERROR_ACCESS_DENIED)},
        {"fifo", base / "fifo", static_cast<int>(ERROR_ACCESS_DENIED)},
        {"missing directory", base / "none" / "x.lst", static_cast<int>(ERROR_PATH_NOT_FOUND)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken before each call, so every case must add exactly one event.
        const std::size_t events = CountEvents(EVENT_LIST_OPEN_FAILED);
        try {
            CListFile::IsFileList(Wide(c.path).c_str());
            ADD_FAILURE() << "no exception";
        } catch (int code) {
            EXPECT_EQ(code, c.code);
        }
        EXPECT_EQ(CountEvents(EVENT_LIST_OPEN_FAILED), events + 1);
    }
    // Unlike a missing file, a missing folder is not created by the check.
    EXPECT_FALSE(fs::exists(base / "none"));
}

TEST(ClearDicFile, RefusedWhileAListIsOpenThenEmptiesTheFileAndWhatSqliteKeptBesideIt) {
    TempRoot root;
    const fs::path dic = fs::path(root.Path()) / "Mirror1.lst";
    CEntry entry;
    // ClearDicFile works on the path stored under "dic".
    entry.SetString(L"dic", Wide(dic).c_str());
    auto list = std::make_unique<CListDb>(Wide(dic).c_str(), 0, 512);
    ASSERT_EQ(list->Open(), 0);
    const auto size = fs::file_size(dic);
    ASSERT_GT(size, 0u);

    // While the list is open, ClearDicFile returns -1 and leaves the file's size as it was, and
    // the list still delivers its end record.
    EXPECT_EQ(entry.ClearDicFile(), -1);
    EXPECT_EQ(fs::file_size(dic), size);
    ASSERT_EQ(list->MoveFirst(), 0);
    CFileAttributes* end = list->GetNext();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->GetEOF());

    // Resetting closes the list. Files with the SQLite journal, WAL and shared-memory suffixes are
    // then put beside it, and clearing must delete them as well as empty the list file to zero
    // bytes.
    list.reset();
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        WriteFile(dic.string() + suffix, "stale");
    EXPECT_EQ(entry.ClearDicFile(), 0);
    EXPECT_EQ(fs::file_size(dic), 0u);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(dic.string() + suffix)) << suffix;

    // An emptied list is made anew at the next Open.
    list = std::make_unique<CListDb>(Wide(dic).c_str(), 0, 512);
    ASSERT_EQ(list->Open(), 0);
    ASSERT_EQ(list->MoveFirst(), 0);
    end = list->GetNext();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->GetEOF());
}

}  // namespace
