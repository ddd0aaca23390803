#include "CFileOperation.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "CCounter.h"
#include "CDirectoryList.h"
#include "CEndControl.h"
#include "CEntryAccess.h"
#include "CHistoryAccess.h"
#include "CListControl.h"
#include "CLogFile.h"
#include "CNTFSFileAttributes.h"
#include "CNTFSFileSecurity.h"
#include "COrderingMap.h"
#include "CPassFiles.h"
#include "CSVJournal.h"
#include "CW2000.h"
#include "file_ops.h"
#include "last_error.h"

namespace {

// Counter indices.
constexpr int kExamined = 0;
constexpr int kCopied = 1;
constexpr int kDirectoryCreated = 2;
constexpr int kFileRemoved = 3;
constexpr int kDirectoryRemoved = 4;
constexpr int kErrors = 5;

// Share modes of record locks.
constexpr DWORD kShareRead = 1;
constexpr DWORD kShareWrite = 2;
constexpr DWORD kShareDelete = 4;

wchar_t Kind(CFileAttributes* record) {
    return record->IsDirectory() ? L'D' : L'F';
}

// Releases a record's lock when the scope ends, whatever way it ends.
class CRecordLock {
  public:
    CRecordLock() = default;
    CRecordLock(const CRecordLock&) = delete;
    CRecordLock& operator=(const CRecordLock&) = delete;
    ~CRecordLock() {
        if (m_record)
            m_record->UnLock();
    }
    // Record::Lock; remembered for release when it succeeded.
    bool Take(CFileAttributes* record, DWORD shareMode) {
        if (record->Lock(shareMode) != 0)
            return false;
        m_record = record;
        return true;
    }

  private:
    CFileAttributes* m_record = nullptr;
};

}  // namespace

CFileOperation::CFileOperation(CEntryControl* control, CEndControl* stopFlag)
    : m_control(control),
      m_stopFlag(stopFlag),
      m_counter(control ? control->GetCounter() : nullptr) {}

CFileOperation::~CFileOperation() = default;

CPassFiles* CFileOperation::Filter() const {
    return m_control->GetFilter();
}

CEntryAccess* CFileOperation::Entry() const {
    return m_control->GetEntry();
}

CLogFile* CFileOperation::Log() const {
    return m_control->GetLog();
}

bool CFileOperation::Stopping() const {
    return m_stopFlag != nullptr && m_stopFlag->GetEndFlag() != 0;
}

bool CFileOperation::IsKey(const wchar_t* key, const wchar_t* value) const {
    const wchar_t* stored = Entry()->GetString(key);
    return stored != nullptr && std::wcscmp(stored, value) == 0;
}

bool CFileOperation::Excluded(CFileAttributes* record) const {
    return Filter() != nullptr && Filter()->IsPass(record) != 0;
}

void CFileOperation::CountError() {
    if (m_counter)
        m_counter->Increment(kErrors);
}

void CFileOperation::LogLockFailure(CFileAttributes* record, DWORD error) {
    if (error != ERROR_FILE_NOT_FOUND)
        Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) LockFile Failed Name = [%s] ErrorInfo = [%d][%s]",
                        record->GetAbsPath(), static_cast<int>(error),
                        CSVJournal::GetMessageW(error));
}

void CFileOperation::LogException(const wchar_t* format) {
    const DWORD error = GetLastError();
    Log()->WriteLog(LOG_LVL_ERROR, format, static_cast<int>(error), CSVJournal::GetMessageW(error));
}

void CFileOperation::Breathe() const {
    if (Entry()->GetBool(L"fastcomp"))
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::yield();
}

// FileCompAndCopy ------------------------------------------------------------------------------

int CFileOperation::FileCompAndCopy(CFileAttributes* side1, CFileAttributes* side2, int inList,
                                    CListControl* list, CHistoryAccess* history) {
    const int s = side1->IsExists(0);
    const int t = side2->IsExists(0);
    if (s == -1 || t == -1)
        return -1;
    try {
        if (Excluded(side1))
            return 0;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::FileCompAndCopy - CheckPassFile ErrorInfo = [%d][%s]");
        return -1;
    }
    if (m_counter)
        m_counter->Increment(kExamined);
    const bool both = IsKey(L"direction", L"Both");
    COrderingMap* folders = history ? history->GetFolders() : nullptr;

    if (!s && !t)
        return 0;

    if (!s) {
        try {
            if (!inList && both) {
                AddAndCopy(list, side2, side1, nullptr, 0, inList);
                return 0;
            }
            // Side 2 must lose the item, unless side 1 came back meanwhile.
            if (side1->IsExists(1) != 0) {
                LogLockFailure(side1, GetLastError());
                CountError();
                return -5;
            }
            CRecordLock lockT;
            if (!lockT.Take(side2, kShareDelete)) {
                CountError();
                LogLockFailure(side2, GetLastError());
                return -5;
            }
            if (!IsKey(L"trush", L"None"))
                RemoveAndDelete(list, side2, 1);
            return 0;
        } catch (...) {
            side2->UnLock();
            LogException(
                L"ERRO (F) CFileOperation::FileCompAndCopy - Destination Exists ErrorInfo = "
                L"[%d][%s]");
            CountError();
            return -1;
        }
    }

    if (!t) {
        try {
            if (!inList || !both) {
                AddAndCopy(list, side1, side2, folders, 0, inList);
                return 0;
            }
            // Two-way and remembered: removed on side 2, unless it came back meanwhile.
            if (side2->IsExists(1) != 0)
                return -4;
            CRecordLock lockS;
            if (!lockS.Take(side1, kShareDelete)) {
                LogLockFailure(side1, GetLastError());
                CountError();
                return -4;
            }
            if (!IsKey(L"trush", L"None"))
                RemoveAndDelete(list, side1, 1);
            return 0;
        } catch (...) {
            side1->UnLock();
            LogException(
                L"ERRO (F) CFileOperation::FileCompAndCopy - Source Exists ErrorInfo = [%d][%s]");
            CountError();
            return -1;
        }
    }

    try {
        const int d = side1->CompFileAttribute(side2, Entry()->GetInt(L"differencetime"));
        if (d == -2) {
            Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) File Uptime Compare Failed Name = [%s]",
                            side1->GetAbsPath());
            CountError();
            return -1;
        }
        if (d == 0) {
            if (inList)
                return 0;
            if (list->Add(*side1) != 0) {
                Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) Dictionary Add = [%s]",
                                side1->GetAbsPath());
                CountError();
                return -1;
            }
            list->Commit();
            return 0;
        }
        if (side1->IsDirectory() && side2->IsDirectory())
            return 0;

        CRecordLock lockS, lockT;
        if (!lockS.Take(side1, kShareRead)) {
            LogLockFailure(side1, GetLastError());
            CountError();
            return -1;
        }
        if (!lockT.Take(side2, kShareRead)) {
            LogLockFailure(side2, GetLastError());
            CountError();
            return -1;
        }
        if (both && d < 0) {
            if (!lockS.Take(side1, kShareWrite)) {
                LogLockFailure(side1, GetLastError());
                CountError();
                return -1;
            }
            AddAndCopy(list, side2, side1, nullptr, 1, inList);
        } else if ((both && d > 0) || IsKey(L"direction", L"1to2")) {
            if (!lockT.Take(side2, kShareWrite)) {
                LogLockFailure(side2, GetLastError());
                CountError();
                return -1;
            }
            AddAndCopy(list, side1, side2, folders, 1, inList);
        }
        return 0;
    } catch (...) {
        side1->UnLock();
        side2->UnLock();
        LogException(
            L"ERRO (F) CFileOperation::FileCompAndCopy - Both Exists ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}

// Copies --------------------------------------------------------------------------------------

int CFileOperation::AddAndCopy(CListControl* list, CFileAttributes* from, CFileAttributes* to,
                               COrderingMap* historyFolders, int overwrite, int inList) {
    list->Begin();
    if (!inList && list->Add(*from) != 0) {
        Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) Dictionary Add = [%s]", from->GetAbsPath());
        CountError();
        return -1;
    }
    const int r = CopyFileOrDirectory(from, to, historyFolders, overwrite);
    if (r == 0)
        list->Commit();
    else
        list->RollBack();
    return r;
}

int CFileOperation::CopyFileOrDirectory(CFileAttributes* from, CFileAttributes* to,
                                        COrderingMap* historyFolders, int overwrite) {
    try {
        if (Excluded(from) || Excluded(to) || Stopping())
            return -1;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::CopyFileOrDirectory Init(CheckPassFile) ErrorInfo = "
            L"[%d][%s]");
        CountError();
        return -1;
    }
    FILETIME creation{}, lastWrite{};
    bool fromIsDirectory = false;
    try {
        if (to->IsDirectory()) {
            if (int r = RemoveFileOrDirectory(to, 1); r != 0)
                return r;
        }
        from->GetCreation(&creation);
        from->GetLastWrite(&lastWrite);
        fromIsDirectory = from->IsDirectory() != 0;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::CopyFileOrDirectory Init(IsDirectory) ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }

    if (fromIsDirectory) {
        try {
            if (MakeDirectory(from, to->GetLongPath(), &creation, &lastWrite) != 0) {
                if (to->IsExists(1) != 1 || overwrite == 0)
                    return -1;
                if (IsKey(L"trush", L"None"))
                    return 1;
                if (int r = RemoveFileOrDirectory(to, 1); r != 0)
                    return r;
                if (int r = MakeDirectory(from, to->GetLongPath(), &creation, &lastWrite); r != 0)
                    return r;
            }
            Log()->WriteLog(LOG_LVL_INFO, L"CREA (D) %s", to->GetAbsPath());
            if (m_counter)
                m_counter->Increment(kDirectoryCreated);
            return 0;
        } catch (...) {
            LogException(
                L"ERRO (F) CFileOperation::CopyFileOrDirectory Directory Copy ErrorInfo = "
                L"[%d][%s]");
            CountError();
            return -1;
        }
    }

    try {
        if (!LinkFromHistory(from, to, historyFolders)) {
            if (!IsKey(L"dsthistory", L"None") && to->IsExists(1) != 0) {
                to->UnLock();
                if (int r = RemoveFileOrDirectory(to, 1); r != 0)
                    return r;
            }
            // Through the record: an archive member brings its contents out itself.
            if (!from->CopyTo(to->GetLongPath(), overwrite == 0)) {
                const DWORD error = GetLastError();
                Log()->WriteLog(
                    LOG_LVL_ERROR,
                    L"ERRO (F) CFileOperation::CopyFileOrDirectory CopyFile ErrorInfo = [%d][%s]",
                    static_cast<int>(error), CSVJournal::GetMessageW(error));
                CountError();
                return -1;
            }
        }
        Log()->WriteLog(LOG_LVL_INFO, L"COPY (F) %s\t%s", from->GetAbsPath(), to->GetAbsPath());
        if (m_counter)
            m_counter->Increment(kCopied);
        return 0;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::CopyFileOrDirectory File Copy ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}

bool CFileOperation::LinkFromHistory(CFileAttributes* from, CFileAttributes* to,
                                     COrderingMap* folders) {
    if (folders == nullptr)
        return false;
    for (int i = folders->GetCount() - 1; i >= 0; --i) {
        try {
            CNTFSFileAttributes candidate(folders->GetKeyAt(i), from->GetRelPath());
            if (!candidate.IsExists(0) || from->CompFileAttribute(&candidate, 0) != 0)
                continue;
            // The first generation with the same time decides, linked or not.
            return CW2000::CreateLink(to->GetLongPath(), candidate.GetLongPath()) != 0;
        } catch (...) {
            LogException(
                L"ERRO (F) CFileOperation::CopyFileOrDirectory linkattr ErrorInfo = [%d][%s]");
        }
    }
    return false;
}

// Directories ---------------------------------------------------------------------------------

int CFileOperation::MakeDirectory(CFileAttributes* from, const wchar_t* toLongPath,
                                  FILETIME* creationTime, FILETIME* lastWriteTime) {
    if (CreateNewDir(from, toLongPath, creationTime, lastWriteTime) == 0)
        return 0;
    // Its contents cannot be mirrored this run: pass them over.
    Filter()->Add(from->GetRelPath(), 1, 2, 0);
    CountError();
    return -1;
}

int CFileOperation::CreateNewDir(CFileAttributes* from, const wchar_t* toLongPath, FILETIME*,
                                 FILETIME*) {
    // A directory of an archive is no directory on disk: nothing to model the new one on.
    if (std::wcscmp(from->GetType(), L"Folder") != 0) {
        if (CW2000::CreateDirectoryW(toLongPath, nullptr))
            return 0;
        const DWORD error = GetLastError();
        Log()->WriteLog(LOG_LVL_ERROR,
                        L"ERRO (D) CreateDirectory Failed Name = [%s] ErrorInfo = [%d][%s]",
                        toLongPath, static_cast<int>(error), CSVJournal::GetMessageW(error));
        return -1;
    }
    CNTFSFileSecurity security;
    if (security.GetInfo(from->GetLongPath(), platform::DACL_SECURITY_INFORMATION) != 0)
        return -1;
    if (!CW2000::CreateDirectoryExW(from->GetLongPath(), toLongPath, nullptr)) {
        const DWORD error = GetLastError();
        Log()->WriteLog(LOG_LVL_ERROR,
                        L"ERRO (D) CreateDirectory Failed Name = [%s] ErrorInfo = [%d][%s]",
                        toLongPath, static_cast<int>(error), CSVJournal::GetMessageW(error));
        return -1;
    }
    if (DWORD r = security.SetInfo(toLongPath, 0); r != 0)
        Log()->WriteLog(
            LOG_LVL_ERROR,
            L"ERRO (D) CFileOperation::CreateNewDir SetNamedSecurityInfo ErrorInfo = [%d][%s]",
            static_cast<int>(r), CSVJournal::GetMessageW(r));
    return 0;
}

int CFileOperation::DirSync(CFileAttributes* side1Dir, CFileAttributes* side2Dir) {
    try {
        const int a = side1Dir->IsExists(0);
        const int b = side2Dir->IsExists(0);
        if (a == -1 || b == -1)
            return -1;
        if (a == 0 || b == 0)
            return 0;
        const int c = side1Dir->CompFileAttribute(side2Dir, Entry()->GetInt(L"differencetime"));
        if (c == -2)
            return -1;
        if (c == 0)
            return 0;
        FILETIME time{};
        if (IsKey(L"direction", L"Both") && c < 0) {
            side2Dir->GetLastWrite(&time);
            side1Dir->SetLastWrite(&time);
        } else if (IsKey(L"direction", L"Both") || IsKey(L"direction", L"1to2")) {
            side1Dir->GetLastWrite(&time);
            side2Dir->SetLastWrite(&time);
        }
        return 0;
    } catch (...) {
        LogException(L"ERRO (F) CFileOperation::DirSync ErrorInfo = [%d][%s]");
        return -1;
    }
}

// Removal -------------------------------------------------------------------------------------

int CFileOperation::RemoveAndDelete(CListControl* list, CFileAttributes* record, int allowShell) {
    list->Begin();
    if (list->Remove(*record) != 0) {
        Log()->WriteLog(LOG_LVL_ERROR, L"ERRO (F) Dictionary Remove = [%s]", record->GetAbsPath());
        CountError();
        return -1;
    }
    const int r = RemoveFileOrDirectory(record, allowShell);
    if (r == 0)
        list->Commit();
    else
        list->RollBack();
    return r;
}

int CFileOperation::RemoveFileOrDirectory(CFileAttributes* record, int allowShell) {
    try {
        if (Excluded(record))
            return -1;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::RemoveFileOrDirectory CheckPassFile ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
    try {
        if (IsKey(L"trush", L"True") && allowShell == 1) {
            const wchar_t kind = Kind(record);
            if (CW2000::TrushFile(record->GetAbsPath())) {
                Log()->WriteLog(LOG_LVL_INFO, L"DELT (%c) %s", kind, record->GetAbsPath());
                if (m_counter)
                    m_counter->Increment(kFileRemoved);
                return 0;
            }
            const DWORD error = GetLastError();
            Log()->WriteLog(LOG_LVL_ERROR,
                            L"ERRO (%c) DeleteFile Failed Name = [%s] ErrorInfo = [%d][%s]", kind,
                            record->GetAbsPath(), static_cast<int>(error),
                            CSVJournal::GetMessageW(error));
            CountError();
            return -1;
        }
        return RemoveDirectoryReEnt(record);
    } catch (...) {
        LogException(L"ERRO (F) CFileOperation::RemoveFileOrDirectory ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}

int CFileOperation::RemoveDirectoryReEnt(CFileAttributes* record) {
    try {
        if (Excluded(record))
            return -1;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::RemoveDirectoryReEnt CheckPassFile ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
    const wchar_t* trush = Entry()->GetString(L"trush");
    if (!record->IsDirectory())
        return RemoveFileEntry(record, trush, 0);

    CDirectoryList listing;
    if (int r = listing.Open(record->GetLongPath()); r != 0)
        return r;
    const std::wstring root = record->GetAbsPath();
    while (const WIN32_FIND_DATAW* found = listing.GetNext()) {
        if (Stopping())
            return -1;
        CNTFSFileAttributes child(root.c_str(), nullptr, found);
        if (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (int r = RemoveDirectoryReEnt(&child); r != 0)
                return r;
        } else if (RemoveFileEntry(&child, trush, child.IsDirectory() ? 1 : 0) != 0) {
            return -1;
        }
        Breathe();
    }
    if (GetLastError() != 0)
        return static_cast<int>(GetLastError());
    return RemoveFileEntry(record, trush, 1);
}

int CFileOperation::RemoveFileEntry(CFileAttributes* record, const wchar_t* trushValue,
                                    int isDirectory) {
    try {
        if (Stopping() || Excluded(record))
            return -1;
    } catch (...) {
        LogException(
            L"ERRO (F) CFileOperation::RemoveFileEntry CheckPassFile ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
    try {
        const wchar_t kind = isDirectory ? L'D' : L'F';
        if (isDirectory)
            Filter()->Add(record->GetAbsPath(), 1, 2, 0);
        const bool shell = trushValue != nullptr && std::wcscmp(trushValue, L"True") == 0;
        if (!shell) {
            const int removed = isDirectory ? CW2000::RemoveDirectoryW(record->GetLongPath())
                                            : CW2000::DeleteFileW(record->GetLongPath());
            if (removed)
                Log()->WriteLog(LOG_LVL_INFO, L"DELE (%c) %s", kind, record->GetAbsPath());
        } else if (CW2000::TrushFile(record->GetAbsPath())) {
            Log()->WriteLog(LOG_LVL_INFO, L"DELT (%c) %s", kind, record->GetAbsPath());
        }
        if (m_counter)
            m_counter->Increment(isDirectory ? kDirectoryRemoved : kFileRemoved);
        Breathe();
        return 0;
    } catch (...) {
        LogException(L"ERRO (F) CFileOperation::RemoveFileEntry ErrorInfo = [%d][%s]");
        CountError();
        return -1;
    }
}
