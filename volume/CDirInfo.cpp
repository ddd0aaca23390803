/*
 * Lists one directory under a root into a sorted list and hands its entries out one at a time.
 * List drops the previous listing and composes the full path from the root and the relative
 * directory. It then reads every entry, skipping subdirectories when asked and copy-temporary
 * names, and rewinds the list so Next starts at the first entry. m_position counts the entries
 * Next has taken and is -1 while nothing is listed, which is what IsListed tests.
 */
#include "CDirInfo.h"

#include <cwchar>
#include <new>

#include "CDirectoryList.h"
#include "CEndControl.h"
#include "CFileNameInfo.h"
#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "file_ops.h"
#include "file_system.h"
#include "last_error.h"

CDirInfo::~CDirInfo() = default;

DWORD CDirInfo::List(const std::wstring& root, int noSubdirectories, CEndControl* stop) {
    // Clear sets m_position to -1, and the next line sets it to 0, so the directory counts as
    // listed even when the path or the read fails below.
    Clear();
    m_position = 0;
    CFileNameInfo directory;
    // A path that cannot be composed returns before any read, leaving the directory listed but
    // empty.
    if (int r = directory.SetNameBuff(root.c_str(), m_relDir.c_str(), nullptr); r != 0)
        return static_cast<DWORD>(r);
    DWORD result = ERROR_SUCCESS;
    try {
        CDirectoryList reader;
        reader.Open(directory.GetLongPath());
        const std::size_t directoryLength = std::wcslen(directory.GetLongPath());
        while (const WIN32_FIND_DATAW* entry = reader.GetNext()) {
            // The stop flag is checked before each entry; the entries added so far stay, rewound,
            // behind kStopped.
            if (stop != nullptr && stop->GetEndFlag() != 0) {
                m_list.MoveFirst();
                return kStopped;
            }
            DWORD attributes = entry->dwFileAttributes;
            if (noSubdirectories != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                continue;
            if (platform::IsCopyTemporaryName(entry->cFileName))
                continue;
            // An item whose path no record can hold: the directory is reported as unreadable
            // and left out on both sides, rather than the item silently missing from one.
            if (directoryLength + std::wcslen(entry->cFileName) > CFileNameInfo::kMaxPathLength) {
                SetLastError(ERROR_FILENAME_EXCED_RANGE);
                break;
            }
            if (int r = m_list.add(entry); r != 0) {
                SetLastError(static_cast<DWORD>(r));
                break;
            }
        }
        // Both break paths set the last error just before leaving; when the reader simply runs
        // out, the result is whatever last error it left.
        result = GetLastError();
    } catch (const std::bad_alloc&) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CfileList - GetFileListfunc",
                      CSVJournal::GetMessageW(ERROR_NOT_ENOUGH_MEMORY));
        result = ERROR_NOT_ENOUGH_MEMORY;
    }
    m_list.MoveFirst();
    return result;
}

const WIN32_FIND_DATAW* CDirInfo::Next() {
    if (m_list.GetNext() == CListSort2::EndOfList())
        return nullptr;
    ++m_position;
    return m_list.GetAttr();
}

void CDirInfo::Clear() {
    m_list.Clear();
    m_position = -1;
}

// For example, "sub" plus the separator gives "sub", and "" stays "".
std::wstring CDirInfo::GetRelPath() const {
    std::wstring path = m_relDir;
    if (!path.empty() && path.back() == platform::kPathSeparator)
        path.pop_back();
    return path;
}

std::wstring CDirInfo::GetDirPath(const std::wstring& root) const {
    CFileNameInfo directory;
    directory.SetNameBuff(root.c_str(), m_relDir.c_str(), nullptr);
    return directory.GetLongPath();
}
