// CListDummy: the file list of a one-way entry. It is always empty and accepts every change,
// so the engine sees no remembered state on any run and every change is discarded.
// Ownership: as CListControl. Threads: any; it has no state that changes.
//
//   std::unique_ptr<CListControl> list = std::make_unique<CListDummy>();
//   list->GetNext()->GetEOF();   // true, always
#pragma once

#include "CListControl.h"

class CListDummy : public CListControl {
  public:
    CListDummy();
    ~CListDummy() override;

    int Open() override;
    int Close() override;
    int MoveFirst() override;
    // Its own record, which is always the end record.
    CFileAttributes* GetNext() override;
    int Begin() override;
    int Commit() override;
    int RollBack() override;
    int Add(CFileAttributes& record) override;
    int Remove(CFileAttributes& record) override;
};
