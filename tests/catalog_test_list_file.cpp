// The list file of the older block format on real files: round trips of many names, changes in
// the middle of a delivery, the byte layout, and damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CListFile.h"
#include "SVEventIds.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "catalog_list_file_support.h"
#include "catalog_test_events.h"

namespace {

namespace fs = std::filesystem;
using catalogtest::CountEvents;
using catalogtest::ReadAll;
using catalogtest::WriteListFile;
using test::ReadFile;
using test::Wide;
using test::WriteFile;

constexpr std::size_t kBlock = 4096;

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

std::size_t ItemAt(std::int32_t block, std::int32_t index) {
    return static_cast<std::size_t>(block) * kBlock + static_cast<std::size_t>(index) * 64;
}

CFileAttributes Named(const std::wstring& relPath) {
    CFileAttributes record;
    record.SetNameBuff(L"", L"", relPath.c_str());
    return record;
}

class ListFile : public testing::Test {
  protected:
    fs::path Path() const { return fs::path(root.Path()) / "old.lst"; }
    std::vector<std::wstring> Reopened() {
        CListFile list(Wide(Path()).c_str(), 0);
        if (list.Open() != 0)
            return {L"<open failed>"};
        auto names = ReadAll(list);
        EXPECT_EQ(list.Close(), 0);
        return names;
    }

    TempRoot root;
};

TEST_F(ListFile, ManyNamesOfEveryLengthComeBackInOrder) {
    // Lengths around the 21-unit pieces, characters beyond the BMP (two code units each), and
    // enough names that the cache of 256 blocks has to evict and read back.
    std::vector<std::wstring> names;
    for (int i = 0; i < 12000; ++i) {
        std::wstring name = L"dir" + std::to_wstring(i % 7) + L"/";
        name += std::wstring(static_cast<std::size_t>(i % 45), L'x');
        name += (i % 3 == 0) ? L"写真" : (i % 3 == 1 ? L"\U0001F600" : L"");
        name += std::to_wstring(i);
        names.push_back(name);
    }
    ASSERT_TRUE(WriteListFile(Path(), names));
    EXPECT_EQ(Reopened(), names);
    EXPECT_TRUE(CListFile::IsFileList(Wide(Path()).c_str()));
    // The header counts exactly the blocks in the file.
    const std::string bytes = ReadFile(Path());
    EXPECT_EQ(bytes.size(), (Get32(bytes, 24) + 1) * kBlock);
    EXPECT_GT(Get32(bytes, 24), 256u);
}

TEST_F(ListFile, ANewFileHasTheHeaderAndOneFreeBlock) {
    ASSERT_TRUE(WriteListFile(Path(), {}));
    const std::string bytes = ReadFile(Path());
    ASSERT_EQ(bytes.size(), 2 * kBlock);
    EXPECT_EQ(bytes.substr(0, 4), std::string("SV\0\0", 4));
    EXPECT_EQ(Get32(bytes, 4), 1u);
    EXPECT_EQ(Get32(bytes, 8), 0u);   // top: none
    EXPECT_EQ(Get32(bytes, 16), 1u);  // free: (1, 0)
    EXPECT_EQ(Get32(bytes, 20), 0u);
    EXPECT_EQ(Get32(bytes, 24), 1u);
    // Item 5 of block 1 links to items 4 and 6; the last one ends the chain.
    EXPECT_EQ(Get32(bytes, ItemAt(1, 5)), 1u);
    EXPECT_EQ(Get32(bytes, ItemAt(1, 5) + 4), 4u);
    EXPECT_EQ(Get32(bytes, ItemAt(1, 5) + 12), 6u);
    EXPECT_EQ(Get32(bytes, ItemAt(1, 63) + 8), 0u);
    EXPECT_EQ(Get32(bytes, ItemAt(1, 0)), 0u);
}

TEST_F(ListFile, NamesTakeOneItemPer21CodeUnits) {
    struct SCase {
        std::size_t length;
        std::vector<std::uint16_t> kinds;
    };
    const SCase cases[] = {{1, {2}}, {21, {2}}, {22, {1, 2}}, {42, {1, 2}}, {43, {1, 1, 2}}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.length);
        const std::wstring name(c.length, L'n');
        ASSERT_TRUE(WriteListFile(Path(), {name}));
        const std::string bytes = ReadFile(Path());
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            const std::size_t at = ItemAt(1, static_cast<std::int32_t>(i));
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[at + 16]), c.kinds[i]);
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[at + 18]), c.length);
        }
        // The free chain starts right after the name.
        EXPECT_EQ(Get32(bytes, 20), c.kinds.size());
        EXPECT_EQ(Reopened(), std::vector<std::wstring>{name});
    }
}

TEST_F(ListFile, ChangesGoWhereTheDeliveryStands) {
    ASSERT_TRUE(WriteListFile(Path(), {L"b", L"d", L"f"}));
    CListFile list(Wide(Path()).c_str(), 0);
    ASSERT_EQ(list.Open(), 0);
    list.MoveFirst();
    // Before anything is delivered: in front of the top, and the old names stay.
    CFileAttributes a = Named(L"a");
    ASSERT_EQ(list.Add(a), 0);
    ASSERT_EQ(list.Commit(), 0);
    CFileAttributes* r = list.GetNext();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->GetRelPath(), L"b");
    // Before the delivered name.
    CFileAttributes b0 = Named(L"b0");
    ASSERT_EQ(list.Add(b0), 0);
    ASSERT_EQ(list.Commit(), 0);
    r = list.GetNext();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->GetRelPath(), L"d");
    // The delivered name goes; the next delivery is the one that followed.
    ASSERT_EQ(list.Remove(*r), 0);
    ASSERT_EQ(list.Commit(), 0);
    r = list.GetNext();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->GetRelPath(), L"f");
    r = list.GetNext();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->GetEOF());
    // After the end: at the end.
    CFileAttributes g = Named(L"g");
    ASSERT_EQ(list.Add(g), 0);
    ASSERT_EQ(list.Commit(), 0);
    EXPECT_EQ(ReadAll(list), (std::vector<std::wstring>{L"a", L"b0", L"b", L"f", L"g"}));
    ASSERT_EQ(list.Close(), 0);
    EXPECT_EQ(Reopened(), (std::vector<std::wstring>{L"a", L"b0", L"b", L"f", L"g"}));
}

TEST_F(ListFile, RemovingEveryNameLeavesAnEmptyListWhoseItemsAreReused) {
    ASSERT_TRUE(WriteListFile(Path(), {L"only"}));
    {
        CListFile list(Wide(Path()).c_str(), 0);
        ASSERT_EQ(list.Open(), 0);
        list.MoveFirst();
        CFileAttributes* r = list.GetNext();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(list.Remove(*r), 0);
        ASSERT_EQ(list.Commit(), 0);
        EXPECT_TRUE(ReadAll(list).empty());
        ASSERT_EQ(list.Close(), 0);
    }
    EXPECT_EQ(Get32(ReadFile(Path()), 8), 0u);  // no top
    // 64 one-item names fit in the freed and free items of block 1: the file does not grow.
    std::vector<std::wstring> names;
    for (int i = 0; i < 64; ++i)
        names.push_back(L"n" + std::to_wstring(i));
    {
        CListFile list(Wide(Path()).c_str(), 0);
        ASSERT_EQ(list.Open(), 0);
        ReadAll(list);
        for (const std::wstring& name : names) {
            CFileAttributes record = Named(name);
            ASSERT_EQ(list.Add(record), 0);
            ASSERT_EQ(list.Commit(), 0);
        }
        ASSERT_EQ(list.Close(), 0);
    }
    EXPECT_EQ(ReadFile(Path()).size(), 2 * kBlock);
    EXPECT_EQ(Reopened(), names);
}

TEST_F(ListFile, ANameLongerThanTheFreeChainAppendsABlock) {
    // 63 one-item names leave one free item; a three-item name needs a new block.
    std::vector<std::wstring> names;
    for (int i = 0; i < 63; ++i)
        names.push_back(L"n" + std::to_wstring(i));
    names.push_back(std::wstring(50, L'L'));
    ASSERT_TRUE(WriteListFile(Path(), names));
    const std::string bytes = ReadFile(Path());
    EXPECT_EQ(Get32(bytes, 24), 2u);
    EXPECT_EQ(bytes.size(), 3 * kBlock);
    EXPECT_EQ(Reopened(), names);
}

TEST_F(ListFile, RollBackAndASecondAddLeaveOnlyWhatWasCommitted) {
    ASSERT_TRUE(WriteListFile(Path(), {L"keep"}));
    CListFile list(Wide(Path()).c_str(), 0);
    ASSERT_EQ(list.Open(), 0);
    ReadAll(list);
    CFileAttributes dropped = Named(L"dropped/with/a/name/longer/than/one/item");
    ASSERT_EQ(list.Add(dropped), 0);
    ASSERT_EQ(list.RollBack(), 0);
    EXPECT_EQ(ReadAll(list), std::vector<std::wstring>{L"keep"});
    CFileAttributes first = Named(L"first");
    CFileAttributes second = Named(L"second");
    ASSERT_EQ(list.Add(first), 0);
    ASSERT_EQ(list.Add(second), 0);
    ASSERT_EQ(list.Commit(), 0);
    // Nothing staged: a commit changes nothing (it removes no name).
    ASSERT_EQ(list.Commit(), 0);
    ASSERT_EQ(list.Close(), 0);
    EXPECT_EQ(Reopened(), (std::vector<std::wstring>{L"keep", L"second"}));
}

TEST_F(ListFile, RecreateStartsANewListAlsoInAMissingFolder) {
    ASSERT_TRUE(WriteListFile(Path(), {L"old"}));
    CListFile list(Wide(Path()).c_str(), 1);
    ASSERT_EQ(list.Open(), 0);
    EXPECT_TRUE(ReadAll(list).empty());
    ASSERT_EQ(list.Close(), 0);

    const fs::path deep = fs::path(root.Path()) / "a" / "b" / "new.lst";
    CListFile made(Wide(deep).c_str(), 1);
    ASSERT_EQ(made.Open(), 0);
    ASSERT_EQ(made.Close(), 0);
    EXPECT_TRUE(CListFile::IsFileList(Wide(deep).c_str()));
}

// Random deliveries and changes against a plain model of the names and the cursor: the gap an
// addition goes into is before the delivered name, after the last one at the end, and where a
// removed name was.
TEST_F(ListFile, RandomChangesMatchAModel) {
    ASSERT_TRUE(WriteListFile(Path(), {}));
    auto list = std::make_unique<CListFile>(Wide(Path()).c_str(), 0);
    ASSERT_EQ(list->Open(), 0);
    std::vector<std::wstring> model;
    std::ptrdiff_t current = -1;  // index of the delivered name
    std::size_t gap = 0;          // where an addition goes
    std::mt19937 random(15);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto name = [&] {
        std::wstring n(1 + random() % 70, L'a');
        for (wchar_t& c : n)
            c = chance(10) ? L'語' : static_cast<wchar_t>(L'a' + random() % 26);
        return n;
    };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int what = static_cast<int>(random() % 100);
        if (what < 35) {
            const std::size_t next = current >= 0 ? static_cast<std::size_t>(current) + 1 : gap;
            CFileAttributes* r = list->GetNext();
            ASSERT_NE(r, nullptr);
            if (next >= model.size()) {
                ASSERT_TRUE(r->GetEOF());
                current = -1;
                gap = model.size();
            } else {
                ASSERT_FALSE(r->GetEOF());
                ASSERT_EQ(std::wstring(r->GetRelPath()), model[next]);
                current = static_cast<std::ptrdiff_t>(next);
                gap = next;
            }
        } else if (what < 70) {
            CFileAttributes record = Named(name());
            ASSERT_EQ(list->Add(record), 0);
            if (chance(20)) {
                ASSERT_EQ(list->RollBack(), 0);
                continue;
            }
            ASSERT_EQ(list->Commit(), 0);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(gap), record.GetRelPath());
            ++gap;
            if (current >= 0)
                ++current;
        } else if (what < 90) {
            CFileAttributes record;
            if (current < 0) {
                EXPECT_EQ(list->Remove(record), -1);
                continue;
            }
            ASSERT_EQ(list->Remove(record), 0);
            ASSERT_EQ(list->Commit(), 0);
            model.erase(model.begin() + current);
            gap = static_cast<std::size_t>(current);
            current = -1;
        } else if (what < 95) {
            ASSERT_EQ(ReadAll(*list), model);
            list->MoveFirst();
            current = -1;
            gap = 0;
        } else {
            ASSERT_EQ(list->Close(), 0);
            list = std::make_unique<CListFile>(Wide(Path()).c_str(), 0);
            ASSERT_EQ(list->Open(), 0);
            current = -1;
            gap = 0;
        }
    }
    ASSERT_EQ(list->Close(), 0);
    EXPECT_EQ(Reopened(), model);
}

// Damage done to a good list of three names (the second one two items long).
struct SDamage {
    const char* name;
    std::function<void(std::string&)> apply;
    bool opens;  // false: Open refuses it; true: it opens and delivery fails
};

const SDamage kDamages[] = {
    {"other magic", [](std::string& b) { b[1] = 'X'; }, false},
    {"one byte", [](std::string& b) { b.resize(1); }, false},
    {"version 2", [](std::string& b) { Put32(b, 4, 2); }, false},
    {"cut inside the header", [](std::string& b) { b.resize(100); }, false},
    {"cut inside an item block", [](std::string& b) { b.resize(kBlock + 100); }, false},
    {"block count beyond the file", [](std::string& b) { Put32(b, 24, 0x7FFFFFFF); }, false},
    {"no blocks", [](std::string& b) { Put32(b, 24, 0); }, false},
    {"top outside the file", [](std::string& b) { Put32(b, 8, 9); }, false},
    {"top index outside its block", [](std::string& b) { Put32(b, 12, 64); }, false},
    {"free outside the file", [](std::string& b) { Put32(b, 16, 0xFFFFFFFF); }, false},
    {"a name running past its pieces", [](std::string& b) { b[ItemAt(1, 1) + 18] = 60; }, true},
    {"a piece of another length", [](std::string& b) { b[ItemAt(1, 2) + 18] = 31; }, true},
    {"a name without its last piece", [](std::string& b) { b[ItemAt(1, 2) + 16] = 1; }, true},
    {"a piece pointing outside the file", [](std::string& b) { Put32(b, ItemAt(1, 1) + 8, 7); },
     true},
    {"a free item inside the chain", [](std::string& b) { b[ItemAt(1, 3) + 16] = 0; }, true},
    {"a cycle of names",
     [](std::string& b) {
         Put32(b, ItemAt(1, 3) + 8, 1);  // the last name links back to the top
         Put32(b, ItemAt(1, 3) + 12, 0);
     },
     true},
    {"a cycle inside a name",
     [](std::string& b) {
         b[ItemAt(1, 2) + 16] = 1;  // the second piece says more follow, and points back
         Put32(b, ItemAt(1, 2) + 12, 1);
     },
     true},
};

class DamagedListFile : public ListFile, public testing::WithParamInterface<SDamage> {};

TEST_P(DamagedListFile, FailsCleanlyWithAnEventAndKeepsTheFile) {
    ASSERT_TRUE(WriteListFile(Path(), {L"a", std::wstring(30, L'b'), L"c"}));
    std::string bytes = ReadFile(Path());
    GetParam().apply(bytes);
    WriteFile(Path(), bytes);
    const std::size_t events = CountEvents(EVENT_LIST_READ_FAILED);
    {
        CListFile list(Wide(Path()).c_str(), 0);
        const int opened = list.Open();
        if (!GetParam().opens) {
            EXPECT_EQ(opened, -6);
            // Nothing to deliver from a list that is not open.
            list.MoveFirst();
            EXPECT_EQ(list.GetNext(), nullptr);
            CFileAttributes record = Named(L"x");
            EXPECT_EQ(list.Add(record), -1);
        } else {
            ASSERT_EQ(opened, 0);
            const auto names = ReadAll(list);
            ASSERT_FALSE(names.empty());
            EXPECT_EQ(names.back(), L"<failed>");
            // A loop ends once more names came than the file has items.
            EXPECT_LE(names.size(), 65u);
            ASSERT_EQ(list.Close(), 0);
        }
    }
    EXPECT_GT(CountEvents(EVENT_LIST_READ_FAILED), events);
    if (!GetParam().opens) {
        EXPECT_TRUE(ReadFile(Path()) == bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedListFile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<SDamage>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c != 0; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(ListFile, AFileOfSomeoneElseIsNeverFormatted) {
    WriteFile(Path(), "a letter that is not a list");
    CListFile list(Wide(Path()).c_str(), 0);
    EXPECT_EQ(list.Open(), -6);
    EXPECT_EQ(ReadFile(Path()), "a letter that is not a list");
    // An empty file is a new list.
    WriteFile(Path(), "");
    ASSERT_EQ(list.Open(), 0);
    EXPECT_TRUE(ReadAll(list).empty());
    ASSERT_EQ(list.Close(), 0);
    EXPECT_TRUE(CListFile::IsFileList(Wide(Path()).c_str()));
}

}  // namespace
