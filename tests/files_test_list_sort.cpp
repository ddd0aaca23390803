// CListSort2: the order, uniqueness and end of one directory's sorted listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CListSort2.h"

namespace {

// Each entry gets its own attribute word and last-write low part, so a test can tell which added
// entry came back. Creation time and size are filled in to show which fields the list keeps. The
// name is copied without a terminator; data{} has zeroed the buffer, so any name shorter than
// MAX_PATH still ends with L'\0'.
WIN32_FIND_DATAW Entry(const std::wstring& name, DWORD attributes, DWORD time) {
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = attributes;
    data.ftLastWriteTime = FILETIME{time, 1};
    data.ftCreationTime = FILETIME{5, 5};
    data.nFileSizeLow = 99;
    std::copy(name.begin(), name.end(), data.cFileName);
    return data;
}

// The end is found by comparing the returned pointer with EndOfList(), not by comparing text.
std::vector<std::wstring> ReadAll(CListSort2& list) {
    std::vector<std::wstring> names;
    for (const wchar_t* n = list.GetNext(); n != CListSort2::EndOfList(); n = list.GetNext())
        names.emplace_back(n);
    return names;
}

// Names are ordered ignoring case ("a.txt" before "B"), with the separator below every other
// character. That gives "dir", "dir/x", "dir x", "dir-2", so a directory's children follow it
// directly. "A.TXT" equals "a.txt" ignoring case and, being added later, is dropped.
TEST(CListSort2, DeliversInPathOrderAndKeepsTheFirstOfEqualNames) {
    CListSort2 list;
    const std::vector<std::wstring> added = {L"dir-2", L"dir x", L"dir/x", L"a.txt",
                                             L"dir",   L"A.TXT", L"B"};
    for (std::size_t i = 0; i < added.size(); ++i) {
        WIN32_FIND_DATAW e = Entry(added[i], static_cast<DWORD>(i), static_cast<DWORD>(100 + i));
        EXPECT_EQ(list.add(&e), 0);
    }
    list.MoveFirst();
    const std::vector<std::wstring> expected = {L"a.txt", L"B",     L"dir",
                                                L"dir/x", L"dir x", L"dir-2"};
    std::vector<std::wstring> names;
    for (const wchar_t* n = list.GetNext(); n != CListSort2::EndOfList(); n = list.GetNext()) {
        ASSERT_NE(n, nullptr);
        names.emplace_back(n);
        const WIN32_FIND_DATAW* current = list.GetAttr();
        // EXPECT_EQ on two pointers compares addresses. The name GetNext returns is the cFileName
        // buffer of the record GetAttr exposes.
        EXPECT_EQ(current->cFileName, n);
        // Attribute word, last-write time and size of the entry as added; nothing else.
        auto index =
            static_cast<DWORD>(std::find(added.begin(), added.end(), names.back()) - added.begin());
        EXPECT_EQ(current->dwFileAttributes, index);
        EXPECT_EQ(current->ftLastWriteTime.dwLowDateTime, 100 + index);
        EXPECT_EQ(current->ftLastWriteTime.dwHighDateTime, 1u);
        EXPECT_EQ(current->ftCreationTime.dwLowDateTime, 0u);
        EXPECT_EQ(current->nFileSizeLow, 99u);
        // The name that fell on another is told, so a walk can pass over both.
        const bool clash = names.back() == L"a.txt";
        // Only the surviving entry carries kNameClash and lists the dropped "A.TXT". Every other
        // entry shows 0 and an empty list.
        EXPECT_EQ(current->dwReserved1, clash ? CListSort2::kNameClash : 0u) << names.back();
        EXPECT_EQ(list.GetClashNames(),
                  clash ? std::vector<std::wstring>{L"A.TXT"} : std::vector<std::wstring>{});
    }
    EXPECT_EQ(names, expected);
}

// Reading past the last entry drops the entries, so a later MoveFirst finds nothing to restart.
TEST(CListSort2, PassingTheEndEmptiesTheList) {
    CListSort2 list;
    for (const wchar_t* name : {L"b", L"a"}) {
        WIN32_FIND_DATAW e = Entry(name, 0, 0);
        list.add(&e);
    }
    list.MoveFirst();
    EXPECT_EQ(ReadAll(list), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(list.GetNext(), CListSort2::EndOfList());
    list.MoveFirst();
    EXPECT_EQ(list.GetNext(), CListSort2::EndOfList());

    // Adding leaves the position at the end: without MoveFirst the list ends (and empties) at
    // once.
    WIN32_FIND_DATAW e = Entry(L"c", 0, 0);
    list.add(&e);
    EXPECT_EQ(list.GetNext(), CListSort2::EndOfList());
    list.MoveFirst();
    // The GetNext that hit the end also dropped "c", so MoveFirst has nothing to restart from.
    EXPECT_EQ(list.GetNext(), CListSort2::EndOfList());
}

// Besides rewinding, MoveFirst zeroes the current record, which GetAttr shows before any GetNext
// has run.
TEST(CListSort2, MoveFirstRestartsAndClearsTheCurrentEntry) {
    CListSort2 list;
    for (const wchar_t* name : {L"x", L"y"}) {
        WIN32_FIND_DATAW e = Entry(name, FILE_ATTRIBUTE_DIRECTORY, 3);
        list.add(&e);
    }
    list.MoveFirst();
    list.GetNext();
    list.GetNext();
    list.MoveFirst();
    EXPECT_EQ(list.GetAttr()->dwFileAttributes, 0u);
    EXPECT_EQ(list.GetAttr()->cFileName[0], L'\0');
    EXPECT_EQ(ReadAll(list), (std::vector<std::wstring>{L"x", L"y"}));

    list.Clear();
    list.MoveFirst();
    // Clear likewise leaves nothing for MoveFirst to find.
    EXPECT_EQ(list.GetNext(), CListSort2::EndOfList());
}

// A cFileName filled to all MAX_PATH characters has no terminator and is refused with
// ERROR_INVALID_NAME. MAX_PATH - 1 characters leave room for the L'\0' that Entry's zeroing
// supplies, and that name is kept whole.
TEST(CListSort2, RefusesANameWithoutItsEnd) {
    CListSort2 list;
    WIN32_FIND_DATAW full{};
    std::fill(std::begin(full.cFileName), std::end(full.cFileName), L'n');
    EXPECT_EQ(list.add(&full), static_cast<int>(ERROR_INVALID_NAME));
    WIN32_FIND_DATAW longest = Entry(std::wstring(MAX_PATH - 1, L'n'), 0, 0);
    EXPECT_EQ(list.add(&longest), 0);
    list.MoveFirst();
    EXPECT_EQ(ReadAll(list), (std::vector<std::wstring>{std::wstring(MAX_PATH - 1, L'n')}));
}

}  // namespace
