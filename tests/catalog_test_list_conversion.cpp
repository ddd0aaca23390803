// An old list file converted into the database list at its path: every remembered path comes
// over (directories inferred, folders above filled in) without state; what cannot be read
// whole, or names a place outside the root, is not converted, and a failure keeps the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CListDb.h"
#include "CListFile.h"
#include "ListFileConversion.h"
#include "SVEventIds.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "catalog_list_file_support.h"
#include "catalog_test_events.h"

namespace {

namespace fs = std::filesystem;
using catalogtest::CountEvents;
using catalogtest::WriteListFile;
using test::ReadFile;
using test::Wide;
using test::WriteFile;

struct SDelivered {
    std::wstring path;
    bool directory;
    bool known;
    bool operator==(const SDelivered&) const = default;
};

void PrintTo(const SDelivered& d, std::ostream* out) {
    *out << platform::ToUtf8(d.path) << (d.directory ? "/" : "") << (d.known ? " known" : "");
}

std::vector<SDelivered> Delivered(const fs::path& path) {
    CListDb list(Wide(path).c_str(), 0, 16);
    std::vector<SDelivered> out;
    if (list.Open() != 0 || list.MoveFirst() != 0)
        return {{L"<open failed>", false, false}};
    for (CFileAttributes* r = list.GetNext(); r != nullptr && !r->GetEOF(); r = list.GetNext())
        out.push_back({r->GetRelPath(), r->IsDirectory() != 0, list.GetState().Known});
    list.Close();
    return out;
}

class Conversion : public testing::Test {
  protected:
    fs::path Path() const { return fs::path(root.Path()) / "entry.lst"; }
    TempRoot root;
};

TEST_F(Conversion, EveryRememberedPathComesOverWithoutState) {
    // "c/d/e.txt" has no folders of its own in the old list; "x" is a leaf of unknown kind.
    ASSERT_TRUE(WriteListFile(
        Path(), {L"a", L"a/b.txt", L"a/写真", L"a/写真/旅行.jpg", L"c/d/e.txt", L"x"}));
    ASSERT_TRUE(CListFile::IsFileList(Wide(Path()).c_str()));
    ASSERT_EQ(ConvertFileList(Wide(Path())), 0);
    EXPECT_FALSE(CListFile::IsFileList(Wide(Path()).c_str()));
    EXPECT_FALSE(fs::exists(Path().string() + ".convert"));
    const std::vector<SDelivered> expected = {
        {L"A", true, false},          {L"A/B.TXT", false, false},
        {L"A/写真", true, false},     {L"A/写真/旅行.JPG", false, false},
        {L"C", true, false},          {L"C/D", true, false},
        {L"C/D/E.TXT", false, false}, {L"X", false, false}};
    EXPECT_EQ(Delivered(Path()), expected);
}

TEST_F(Conversion, ManyNamesComeOverWhole) {
    std::vector<std::wstring> names;
    for (int d = 0; d < 40; ++d) {
        names.push_back(L"folder" + std::to_wstring(d));
        for (int f = 0; f < 100; ++f)
            names.push_back(L"folder" + std::to_wstring(d) + L"/file" + std::to_wstring(f));
    }
    ASSERT_TRUE(WriteListFile(Path(), names));
    ASSERT_EQ(ConvertFileList(Wide(Path())), 0);
    CListDb list(Wide(Path()).c_str(), 0, 16);
    ASSERT_EQ(list.Open(), 0);
    EXPECT_EQ(list.CountRemembered(), static_cast<std::int64_t>(names.size()));
}

TEST_F(Conversion, NamesThatLeaveTheRootAreLeftOutWithAnEvent) {
    ASSERT_TRUE(WriteListFile(
        Path(), {L"../escape", L"/etc/passwd", L"a//b", L"./c", L"a/..", L"kept.txt"}));
    const std::size_t events = CountEvents(EVENT_LIST_READ_FAILED);
    ASSERT_EQ(ConvertFileList(Wide(Path())), 0);
    EXPECT_GT(CountEvents(EVENT_LIST_READ_FAILED), events);
    EXPECT_EQ(Delivered(Path()), (std::vector<SDelivered>{{L"KEPT.TXT", false, false}}));
}

TEST_F(Conversion, ADamagedListStaysAsItIs) {
    ASSERT_TRUE(WriteListFile(Path(), {L"a", L"b", L"c"}));
    std::string bytes = ReadFile(Path());
    bytes[4096 + 2 * 64 + 16] = 0;  // "c" no longer a name
    WriteFile(Path(), bytes);
    EXPECT_EQ(ConvertFileList(Wide(Path())), -1);
    EXPECT_TRUE(ReadFile(Path()) == bytes);
    EXPECT_FALSE(fs::exists(Path().string() + ".convert"));
}

}  // namespace
