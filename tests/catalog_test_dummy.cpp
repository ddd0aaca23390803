// The one-way entry's list: whatever happens to it, it delivers nothing but the end record.
#include <gtest/gtest.h>

#include <memory>

#include "CListDummy.h"

namespace {

// Builds a record under the root "/data", failing the test if SetNameBuff does not return 0.
CFileAttributes Named(const wchar_t* relativeDirectory, const wchar_t* name) {
    CFileAttributes record;
    EXPECT_EQ(record.SetNameBuff(L"/data", relativeDirectory, name), 0);
    return record;
}

TEST(CListDummy, DeliversOnlyTheEndRecordWhateverWasAdded) {
    std::unique_ptr<CListControl> list = std::make_unique<CListDummy>();
    ASSERT_EQ(list->Open(), 0);
    ASSERT_EQ(list->MoveFirst(), 0);
    // Right after Open, with nothing added, the first delivery is already the end record.
    CFileAttributes* first = list->GetNext();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetEOF());

    // A directory and a file in it are added in a committed transaction, then the file is removed
    // in a rolled-back one. Each call returns 0, but the list keeps nothing.
    CFileAttributes directory = Named(L"", L"dir");
    directory.SetDirectory(1);
    CFileAttributes file = Named(L"dir", L"a.txt");
    EXPECT_EQ(list->Begin(), 0);
    EXPECT_EQ(list->Add(directory), 0);
    EXPECT_EQ(list->Add(file), 0);
    EXPECT_EQ(list->Commit(), 0);
    EXPECT_EQ(list->Begin(), 0);
    EXPECT_EQ(list->Remove(file), 0);
    EXPECT_EQ(list->RollBack(), 0);

    ASSERT_EQ(list->MoveFirst(), 0);
    CFileAttributes* again = list->GetNext();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->GetEOF());
    EXPECT_EQ(again, first);  // its own record, not a copy per call
    EXPECT_EQ(again->equals(&file), 1);
    EXPECT_EQ(list->Close(), 0);
}

}  // namespace
