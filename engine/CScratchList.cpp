#include "CScratchList.h"

#include "CW2000.h"
#include "file_ops.h"
#include "file_system.h"

CScratchList::~CScratchList() {
    Remove();
}

void CScratchList::Remove() {
    if (!m_folder.empty())
        (void)CW2000::DeleteDirectoryReEnt(m_folder.c_str());  // best effort: a temporary folder
    m_folder.clear();
    m_path.clear();
}

DWORD CScratchList::Make(const std::wstring& path, std::wstring* failed) {
    Remove();
    if (DWORD r = platform::MakeTemporaryDirectory(L"sorvane-dry-run-", &m_folder); r != 0) {
        *failed = m_folder;
        m_folder.clear();
        return r;
    }
    m_path = m_folder + platform::kPathSeparator + L"list.db";
    // A journal left by an interrupted transaction is rolled back into the copy, not the list.
    for (const wchar_t* suffix : {L"", L"-journal"}) {
        const std::wstring from = path + suffix;
        if (!platform::PathExists(from))
            continue;
        if (DWORD r = platform::CopyFile(from, m_path + suffix, true); r != 0) {
            *failed = from;
            return r;
        }
    }
    return 0;
}
