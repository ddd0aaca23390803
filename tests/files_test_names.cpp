// File records: the parts of a path, their order, and the 16-bit limit of the offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFileNameInfo.h"
#include "CW2000.h"
#include "last_error.h"

namespace {

// '/' is appended only when the text does not already end with one. Empty text counts as lacking
// it and becomes "/".
TEST(AddBackslash, AppendsTheSeparatorOnce) {
    struct Case {
        std::wstring text, expected;
    };
    for (const Case& c : std::vector<Case>{{L"/a", L"/a/"}, {L"/a/", L"/a/"}, {L"", L"/"}}) {
        std::wstring text = c.text;
        CW2000::AddBackslash(text);
        // Narrowing each wchar_t to char is enough for these ASCII cases.
        EXPECT_EQ(text, c.expected) << "[" << std::string(c.text.begin(), c.text.end()) << "]";
    }
}

// The long path joins base, dir and name with single separators, and the relative path is dir plus
// name. Both directory paths end with '/' whenever they are not empty. A null part and an empty
// part give the same result, and a null name gives the directory form. GetAbsPath matches
// GetLongPath in every case.
TEST(SetNameBuff, SplitsThePathIntoItsParts) {
    struct Case {
        const wchar_t* base;
        const wchar_t* dir;
        const wchar_t* name;
        std::wstring longPath, relPath, fileName, dirPath, relDirPath;
    };
    const std::vector<Case> cases = {
        {L"/data", L"sub", L"a.txt", L"/data/sub/a.txt", L"sub/a.txt", L"a.txt", L"/data/sub/",
         L"sub/"},
        // Parts that end with the separator get no second one.
        {L"/data/", L"sub/", L"a.txt", L"/data/sub/a.txt", L"sub/a.txt", L"a.txt", L"/data/sub/",
         L"sub/"},
        {L"/data", L"", L"name", L"/data/name", L"name", L"name", L"/data/", L""},
        {L"/data", nullptr, L"name", L"/data/name", L"name", L"name", L"/data/", L""},
        // A directory form, as a listing asks for it.
        {L"/data", L"sub/", nullptr, L"/data/sub/", L"sub/", L"", L"/data/sub/", L"sub/"},
        {L"/data", nullptr, nullptr, L"/data/", L"", L"", L"/data/", L""},
        {L"//srv/share/", nullptr, L"b", L"//srv/share/b", L"b", L"b", L"//srv/share/", L""},
        {L"/", L"etc", L"x", L"/etc/x", L"etc/x", L"x", L"/etc/", L"etc/"},
        // No base: the record is its relative path.
        {nullptr, L"sub", L"x", L"sub/x", L"sub/x", L"x", L"sub/", L"sub/"},
        {L"", L"", L"x", L"x", L"x", L"x", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.longPath.begin(), c.longPath.end()));
        CFileNameInfo r;
        ASSERT_EQ(r.SetNameBuff(c.base, c.dir, c.name), 0);
        EXPECT_FALSE(r.GetEOF());
        EXPECT_EQ(std::wstring(r.GetLongPath()), c.longPath);
        EXPECT_EQ(std::wstring(r.GetAbsPath()), c.longPath);
        EXPECT_EQ(std::wstring(r.GetRelPath()), c.relPath);
        EXPECT_EQ(std::wstring(r.GetFileName()), c.fileName);
        EXPECT_EQ(std::wstring(r.GetDirPath()), c.dirPath);
        EXPECT_EQ(std::wstring(r.GetRelDirPath()), c.relDirPath);
    }
}

// Each SetNameBuff rebuilds every part from scratch. The copy keeps its own text, so refilling r
// afterwards leaves the copy's paths as they were.
TEST(SetNameBuff, RefilledRecordForgetsItsFormerDirectory) {
    CFileNameInfo r;
    ASSERT_EQ(r.SetNameBuff(L"/a", L"one", L"x"), 0);
    EXPECT_STREQ(r.GetDirPath(), L"/a/one/");
    ASSERT_EQ(r.SetNameBuff(L"/b", L"two/deeper", L"y"), 0);
    EXPECT_STREQ(r.GetDirPath(), L"/b/two/deeper/");
    EXPECT_STREQ(r.GetRelDirPath(), L"two/deeper/");

    CFileNameInfo copy = r;
    ASSERT_EQ(r.SetNameBuff(L"/c", nullptr, L"z"), 0);
    EXPECT_STREQ(copy.GetRelPath(), L"two/deeper/y");
    EXPECT_STREQ(copy.GetDirPath(), L"/b/two/deeper/");
}

TEST(SetNameBuff, RefusesPathsLongerThanTheOffsetsReach) {
    // 65530 characters plus the separator plus "wxyz" make 65535, the most a 16-bit offset
    // reaches. "vwxyz" would make 65536 and is refused.
    const std::wstring base(65530, L'a');  // with the separator, 65531 characters
    CFileNameInfo r;
    ASSERT_EQ(r.SetNameBuff(base.c_str(), nullptr, L"wxyz"), 0);  // exactly 65535
    EXPECT_STREQ(r.GetFileName(), L"wxyz");
    EXPECT_STREQ(r.GetRelPath(), L"wxyz");

    SetLastError(0);
    EXPECT_EQ(r.SetNameBuff(base.c_str(), nullptr, L"vwxyz"),
              static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    // Nothing of the former name survives.
    EXPECT_TRUE(r.GetEOF());
    EXPECT_STREQ(r.GetLongPath(), L"");

    // The relative part alone can be too long as well.
    const std::wstring dir(70000, L'd');
    // The limit is reached here by the relative part alone, even though the base is a single
    // character.
    EXPECT_EQ(r.SetNameBuff(L"/", dir.c_str(), L"x"), static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
}

// equals returns -1, 0 or 1 by relative path, ignoring case, so "dir/x" and "DIR/X" give 0. The
// separator sorts below a space, so "dir/x" comes before "dir x". A default record is an end
// marker ranking after every named one, and nullptr compares like an end marker.
TEST(Equals, OrdersByRelativePathWithEndMarkersLast) {
    auto named = [](const wchar_t* dir, const wchar_t* name) {
        CFileNameInfo r;
        r.SetNameBuff(L"/root", dir, name);
        return r;
    };
    const CFileNameInfo end;
    const CFileNameInfo dir = named(nullptr, L"dir");
    const CFileNameInfo inDir = named(L"dir", L"x");
    const CFileNameInfo dirSpace = named(nullptr, L"dir x");
    const CFileNameInfo upper = named(L"DIR", L"X");
    struct Case {
        const CFileNameInfo* a;
        const CFileNameInfo* b;
        int expected;
    };
    const std::vector<Case> cases = {
        {&end, &end, 0},         {&end, &dir, 1},        {&dir, &end, -1},
        {&dir, nullptr, -1},     {&end, nullptr, 0},     {&dir, &inDir, -1},
        {&inDir, &dirSpace, -1}, {&dirSpace, &inDir, 1}, {&inDir, &upper, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].a->equals(cases[i].b), cases[i].expected) << "case " << i;
    // The base takes no part in the order.
    CFileNameInfo elsewhere;
    elsewhere.SetNameBuff(L"/other/base", L"dir", L"x");
    // Same relative path under a different base still gives 0.
    EXPECT_EQ(inDir.equals(&elsewhere), 0);
}

}  // namespace
