/*
 * Walks a folder tree depth first on the caller's thread, keeping one CDirInfo per level in m_dirs
 * with m_depth as the current level. GetNext pulls steps from GetNextItem and skips records the
 * filter passes over. GetNextItem lists a subdirectory as soon as its record is made, so the child
 * level is ready, or already excluded, before that record is returned. SetPath and MoveFirst both
 * reset the stack through Initialize, and a walk uses the root from the last SetPath. Listing
 * failures go to ListFailed, which adds the directory to the filter and logs it.
 */
#include "CNTFSFileTracking.h"

#include <exception>

#include "CLogFile.h"
#include "CPassFiles.h"
#include "CSVJournal.h"
#include "CW2000.h"
#include "ErrorEvent.h"
#include "file_system.h"
#include "last_error.h"

namespace {

constexpr std::size_t kInitialDepth = 4;

// Keeps a code when an exception left no system error; the callers pass ERROR_NOT_ENOUGH_MEMORY as
// the fallback.
DWORD LastErrorOr(DWORD fallback) {
    DWORD code = GetLastError();
    return code != 0 ? code : fallback;
}

}  // namespace

CNTFSFileTracking::CNTFSFileTracking(CPassFiles* filter, CLogFile* log, BYTE quiet,
                                     int noSubdirectories)
    : m_filter(filter), m_log(log), m_quiet(quiet), m_noSubdirectories(noSubdirectories) {
    Initialize();
}

CNTFSFileTracking::~CNTFSFileTracking() = default;

long CNTFSFileTracking::MoveFirst() {
    Initialize();
    return 0;
}

CFileAttributes* CNTFSFileTracking::GetNext() {
    try {
        for (;;) {
            CFileAttributes* record = GetNextItem();
            // Null and the end record go back unfiltered, so the caller always sees the end.
            if (record == nullptr || record->GetEOF())
                return record;
            // IsPass nonzero means passed over; the loop then takes the next step.
            if (m_filter == nullptr || m_filter->IsPass(record) == 0)
                return record;
        }
    } catch (const std::exception&) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"NTFSFileTracking::GetNext - GetNextItem",
                      CSVJournal::GetMessageW(LastErrorOr(ERROR_NOT_ENOUGH_MEMORY)));
        return nullptr;
    }
}

long CNTFSFileTracking::Close() {
    return 0;
}

int CNTFSFileTracking::SetPath(const std::wstring& root) {
    if (IsNetworkPath(root)) {
        SetAuthPath(root);
    } else if (CW2000::FileExists(root.c_str()) != 0) {
        m_reachable = 1;
    } else {
        // Only the change from reachable to gone raises an event, so repeated calls on a missing
        // root write one.
        if (m_reachable == 1)
            LogErrorEvent(EVENT_PATH_UNREACHABLE, root.c_str(),
                          CSVJournal::GetMessageW(GetLastError()));
        m_reachable = 0;
    }
    m_root = root;
    // The walk starts again at the new root.
    Initialize();
    return m_reachable;
}

int CNTFSFileTracking::UserAuth(const wchar_t* domain, const wchar_t* user,
                                const wchar_t* password) {
    return CNTFSUserAuth::UserAuth(domain, user, password);
}

CFileAttributes* CNTFSFileTracking::CreateTemporaryName(const wchar_t* name) {
    try {
        m_temporary = CNTFSFileAttributes(m_root.c_str(), name);
    } catch (const std::exception&) {
        LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, L"CreateTemporaryName - fs",
                      CSVJournal::GetMessageW(LastErrorOr(ERROR_NOT_ENOUGH_MEMORY)));
    }
    // If the constructor threw, m_temporary keeps its earlier value, and that value's EOF state
    // decides the result.
    return m_temporary.GetEOF() ? nullptr : &m_temporary;
}

// Four levels are made ahead; deeper ones come from EntryAt. With depth 0 and level 0 unlisted,
// the next step lists the root.
void CNTFSFileTracking::Initialize() {
    m_dirs.clear();
    for (std::size_t i = 0; i < kInitialDepth; ++i)
        m_dirs.push_back(std::make_unique<CDirInfo>());
    m_depth = 0;
}

CFileAttributes* CNTFSFileTracking::GetNextItem() {
    for (;;) {
        // Depth reaches -1 once the root's entries are used up or the root cannot be listed; every
        // later call returns the end record.
        if (m_depth < 0)
            return &m_end;
        CDirInfo& dir = EntryAt(m_depth);
        // Only the root is listed here; children are listed below. A level that cannot be listed
        // is left.
        if (!dir.IsListed() && !ListEntry(dir)) {
            --m_depth;
            continue;
        }
        const WIN32_FIND_DATAW* entry = dir.Next();
        if (entry == nullptr) {
            dir.Clear();
            --m_depth;
            continue;
        }
        m_current = CNTFSFileAttributes(m_root.c_str(), dir.GetRelDir().c_str(), entry);
        // The clash is handled before the directory check below consults the filter.
        if (entry->dwReserved1 & CListSort2::kNameClash)
            PassOverClash(m_filter, m_current, dir.GetClashNames());
        if (m_current.IsDirectory() != 0 &&
            (m_filter == nullptr || m_filter->IsPass(&m_current) == 0)) {
            std::wstring relDir = m_current.GetRelPath();
            relDir.push_back(platform::kPathSeparator);
            CDirInfo& child = EntryAt(m_depth + 1);
            // Clears whatever an earlier sibling's subtree left at that level.
            child.Clear();
            child.SetRelDir(std::move(relDir));
            // Listed before its record is handed out: a directory that cannot be read is then
            // already excluded, and GetNext leaves it out like everything below it.
            if (ListEntry(child))
                ++m_depth;
        }
        return &m_current;
    }
}

bool CNTFSFileTracking::ListEntry(CDirInfo& dir) {
    DWORD code = dir.List(m_root, m_noSubdirectories, nullptr);
    if (code == ERROR_SUCCESS) {
        // A success re-arms the root event, so a later failure is reported again.
        m_reported = 0;
        return true;
    }
    ListFailed(dir, code);
    dir.Clear();
    return false;
}

CDirInfo& CNTFSFileTracking::EntryAt(int index) {
    // Grows the stack until the index is valid, e.g. index 4 on the initial four entries adds one.
    while (m_dirs.size() <= static_cast<std::size_t>(index))
        m_dirs.push_back(std::make_unique<CDirInfo>());
    return *m_dirs[static_cast<std::size_t>(index)];
}

void CNTFSFileTracking::ListFailed(CDirInfo& dir, DWORD code) {
    // The directory and everything below it stay out of this run, on both sides.
    if (m_filter != nullptr && m_filter->Add(dir.GetRelPath().c_str(), 1, 2, 0) == 0)
        m_reported = 0;
    std::wstring path = dir.GetDirPath(m_root);
    // Missing paths and non-positive codes are not logged.
    if (code != ERROR_PATH_NOT_FOUND && static_cast<int>(code) > 0 && m_log != nullptr)
        m_log->WriteLog(LOG_LVL_ERROR,
                        L"ERRO (D) Directory List Failed = [%s] ErrorInfo = [%d][%s]", path.c_str(),
                        static_cast<int>(code), CSVJournal::GetMessageW(code));
    // Only the root, which has an empty relative directory, raises an event, and only once until a
    // listing succeeds.
    if (m_quiet == 0 && dir.GetRelDir().empty() && m_reported == 0) {
        LogErrorEvent(EVENT_PATH_UNREACHABLE, path.c_str(), CSVJournal::GetMessageW(code));
        m_reported = 1;
    }
}
