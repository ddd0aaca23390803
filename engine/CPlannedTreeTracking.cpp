/*
 * Keeps only the root; temporary-name records are built under it, and a record whose GetEOF is
 * true gives null.
 */
#include "CPlannedTreeTracking.h"

int CPlannedTreeTracking::SetPath(const std::wstring& root) {
    m_root = root;
    return 1;
}

CFileAttributes* CPlannedTreeTracking::CreateTemporaryName(const wchar_t* name) {
    m_temporary = CNTFSFileAttributes(m_root.c_str(), name);
    return m_temporary.GetEOF() ? nullptr : &m_temporary;
}
