/*
 * Implements an empty list that does nothing: every call succeeds with 0, and GetNext hands back
 * the same member record, which the header describes as the end record.
 */
#include "CListDummy.h"

CListDummy::CListDummy() = default;

CListDummy::~CListDummy() = default;

int CListDummy::Open() {
    return 0;
}

int CListDummy::Close() {
    return 0;
}

int CListDummy::MoveFirst() {
    return 0;
}

CFileAttributes* CListDummy::GetNext() {
    return &m_record;
}

int CListDummy::Begin() {
    return 0;
}

int CListDummy::Commit() {
    return 0;
}

int CListDummy::RollBack() {
    return 0;
}

int CListDummy::Add(CFileAttributes&) {
    return 0;
}

int CListDummy::Remove(CFileAttributes&) {
    return 0;
}
