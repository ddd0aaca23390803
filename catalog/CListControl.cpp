/*
 * Default bodies for CListControl's optional members: Remember stores nothing and reports success,
 * Lookup finds nothing, CountRemembered answers 0, BindPair is ignored, and CountChanges answers
 * 1.
 */
#include "CListControl.h"

CListControl::CListControl() = default;

CListControl::~CListControl() = default;

int CListControl::Remember(CFileAttributes&, CFileAttributes&) {
    return 0;
}

int CListControl::Lookup(CFileAttributes&, SListedState*) {
    return 0;
}

std::int64_t CListControl::CountRemembered() {
    return 0;
}

void CListControl::BindPair(const std::wstring&, const std::wstring&) {}

std::int64_t CListControl::CountChanges() {
    return 1;
}
