#include "CListDb.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "CDataAccess.h"
#include "CListSort2.h"
#include "CSVJournal.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "TimeText.h"
#include "file_ops.h"
#include "file_system.h"
#include "last_error.h"
#include "sqlite_setup.h"

namespace {

constexpr int kPriorityAboveNormal = 1;
constexpr std::chrono::milliseconds kPollPause(1);

// The number a directory that is not in the table reads as.
constexpr std::int64_t kNoDirectory = 0xFFFFFFFF;
// The attribute word of a name that is not in the table.
constexpr std::int64_t kNoRow = -1;

constexpr const wchar_t* kCreateFileList =
    L"CREATE TABLE TBL_FILELIST( idx INTEGER, name TEXT COLLATE NOCASE, attr INTEGER, srctime "
    L"DATE, dsttime DATE, cretime DATE, UNIQUE( idx, name ) )";
constexpr const wchar_t* kCreateDirList =
    L"CREATE TABLE TBL_DIRLIST( idx INTEGER PRIMARY KEY, dirname TEXT COLLATE NOCASE, cretime "
    L"DATE, UNIQUE( idx ) )";
constexpr const wchar_t* kCreateFileListIndex =
    L"CREATE UNIQUE INDEX TBL_FILELIST_IDX ON TBL_FILELIST( idx ASC, name ASC )";
constexpr const wchar_t* kCreateDirListIndex =
    L"CREATE UNIQUE INDEX TBL_DIRLIST_IDX ON TBL_DIRLIST( dirname ASC )";

constexpr const wchar_t* kSelectDirectory = L"SELECT idx FROM TBL_DIRLIST WHERE dirname = ?";
constexpr const wchar_t* kInsertDirectory =
    L"INSERT INTO TBL_DIRLIST( dirname, cretime )VALUES( ?, ? )";
constexpr const wchar_t* kLastIndex = L"SELECT LAST_INSERT_ROWID()";
constexpr const wchar_t* kDeleteFilesBelow =
    L"DELETE FROM TBL_FILELIST WHERE TBL_FILELIST.idx in( SELECT TBL_DIRLIST.idx FROM "
    L"TBL_DIRLIST WHERE dirname = ? OR dirname LIKE ? ESCAPE '*' )";
constexpr const wchar_t* kDeleteDirectoriesBelow =
    L"DELETE FROM TBL_DIRLIST WHERE dirname = ? OR dirname LIKE ? ESCAPE '*' ";
constexpr const wchar_t* kInsertFile =
    L"INSERT INTO TBL_FILELIST( idx, name, attr, cretime )VALUES( ?, ?, ?, ? )";
constexpr const wchar_t* kDeleteFile = L"DELETE FROM TBL_FILELIST WHERE idx = ? AND name = ?";
constexpr const wchar_t* kSelectFile = L"SELECT attr FROM TBL_FILELIST WHERE idx = ? and name = ?";
constexpr const wchar_t* kSelectListing = L"SELECT name, attr FROM TBL_FILELIST WHERE idx = ?";

// The stored form of a name or relative path: without a trailing separator, a-z upper-cased
// (nothing else: the NOCASE collation folds ASCII only, too).
std::wstring Key(std::wstring_view text) {
    std::wstring key(text);
    if (!key.empty() && key.back() == platform::kPathSeparator)
        key.pop_back();
    for (wchar_t& c : key) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return key;
}

// `text` as a literal inside a LIKE pattern with the escape character '*'.
std::wstring GetLikeEscape(std::wstring_view text) {
    std::wstring escaped;
    escaped.reserve(text.size() + 8);
    for (wchar_t c : text) {
        if (c == L'*' || c == L'%' || c == L'_')
            escaped.push_back(L'*');
        escaped.push_back(c);
    }
    return escaped;
}

std::wstring LocalTimeText() {
    wchar_t text[20] = {};
    LocalGetSystemTime(text, 20);
    return text;
}

}  // namespace

CListDb::CListDb(const wchar_t* path, int rebuild, int capacity)
    : m_dicPath(path != nullptr ? path : L""), m_rebuild(rebuild), m_queue(capacity) {}

CListDb::~CListDb() {
    // The reader uses the connection and the queue: it must be gone before they are.
    StopReader();
    m_storage.Close(true);
}

int CListDb::Open() {
    // A walk of an earlier run must be off the connection while it is (re)made.
    StopReader();
    if (m_rebuild != 0 || IsInitDb()) {
        if (int r = ReCreate(); r != 0) {
            ReportOpen();
            m_storage.Close(false);
            return r;
        }
    }
    if (int r = m_storage.Open(m_dicPath); r != 0) {
        ReportOpen();
        return r;
    }
    // Garbage or a foreign database shows here, not in the middle of a run.
    std::int64_t root = kNoDirectory;
    if (int r = SelectTblDirectory(L"", &root); r != SQLITE_OK) {
        ReportOpen();
        // Unheld, so that emptying the file for a rebuild is not refused.
        m_storage.Close(false);
        return r;
    }
    // After a rebuild, or when a process ended between making the tables and this row.
    if (root == kNoDirectory) {
        if (int r = InsertTblDirectory(L"", &root); r != SQLITE_OK) {
            Report(EVENT_LIST_WRITE_FAILED, L"Open");
            return r;
        }
    }
    m_rebuild = 0;
    return 0;
}

int CListDb::Close() {
    SetEndFlag(1);
    m_queue.Close();
    return 0;
}

int CListDb::MoveFirst() {
    // A walk still going must be gone before the queue is reset, or its last items would open
    // the new sequence.
    StopReader();
    m_queue.Reset();
    if (Start() != 0)
        return -1;
    // Raising a priority may be refused; the walk then runs at the normal one.
    (void)SetPriority(kPriorityAboveNormal);
    return StartTriggerProc() != 0 ? 0 : -1;
}

CFileAttributes* CListDb::GetNext() {
    if (GetEndFlag() != 0)
        return nullptr;
    while (GetEndFlag() == 0) {
        Item item = m_queue.Pop();
        switch (item.Kind) {
            case QUEUE_ITEM_FAILED:
                return nullptr;
            case QUEUE_ITEM_RECORD:
            case QUEUE_ITEM_RECORD2:
                m_record = item.Record;
                return &m_record;
            default:
                std::this_thread::sleep_for(kPollPause);
                break;
        }
    }
    return &m_record;
}

int CListDb::Begin() {
    CSLockGuard guard(m_listLock);
    int rc = m_storage.Begin();
    if (rc != SQLITE_OK)
        Report(EVENT_LIST_WRITE_FAILED, L"Begin");
    return rc;
}

int CListDb::Commit() {
    CSLockGuard guard(m_listLock);
    int rc = m_storage.Commit();
    if (rc != SQLITE_OK)
        Report(EVENT_LIST_WRITE_FAILED, L"Commit");
    return rc;
}

int CListDb::RollBack() {
    CSLockGuard guard(m_listLock);
    int rc = m_storage.RollBack();
    if (rc != SQLITE_OK)
        Report(EVENT_LIST_WRITE_FAILED, L"RollBack");
    return rc;
}

int CListDb::Add(CFileAttributes& record) {
    std::int64_t directory = kNoDirectory;
    std::int64_t stored = kNoRow;
    if (FindStored(record, EVENT_LIST_WRITE_FAILED, L"Add", &directory, &stored) != 0)
        return -1;
    const std::wstring name = record.GetFileName();
    if (stored != kNoRow && Remove(record) != 0)
        return -1;
    if (record.IsDirectory() != 0) {
        std::int64_t added = kNoDirectory;
        if (InsertTblDirectory(record.GetRelPath(), &added) != SQLITE_OK) {
            Report(EVENT_LIST_WRITE_FAILED, L"Add");
            return -1;
        }
    }
    if (InsertTblFile(directory, name, record.GetAttribute()) != SQLITE_OK) {
        Report(EVENT_LIST_WRITE_FAILED, L"Add");
        return -1;
    }
    return 0;
}

int CListDb::Remove(CFileAttributes& record) {
    std::int64_t directory = kNoDirectory;
    std::int64_t stored = kNoRow;
    if (FindStored(record, EVENT_LIST_WRITE_FAILED, L"Remove", &directory, &stored) != 0)
        return -1;
    const std::wstring name = record.GetFileName();
    if (stored == kNoRow || (stored & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (DeleteTblDirectoryReEnt(record.GetRelPath()) != SQLITE_OK) {
            Report(EVENT_LIST_WRITE_FAILED, L"Remove");
            return -1;
        }
    }
    if (DeleteTblFile(directory, name) != SQLITE_OK) {
        Report(EVENT_LIST_WRITE_FAILED, L"Remove");
        return -1;
    }
    return 0;
}

int CListDb::IsExists(CFileAttributes& record) {
    std::int64_t directory = kNoDirectory;
    std::int64_t stored = kNoRow;
    if (FindStored(record, EVENT_LIST_READ_FAILED, L"IsExists", &directory, &stored) != 0)
        return 0;
    return stored != kNoRow ? 1 : 0;
}

int CListDb::FindStored(CFileAttributes& record, DWORD failureEvent, const wchar_t* operation,
                        std::int64_t* directory, std::int64_t* stored) {
    // An end record names nothing; stored, it would read back as an entry without a name.
    if (record.GetEOF() || *record.GetFileName() == 0)
        return -1;
    if (SelectTblDirectory(record.GetRelDirPath(), directory) != SQLITE_OK) {
        Report(failureEvent, operation);
        return -1;
    }
    // A directory not in the table: the caller adds parents before their contents.
    if (*directory == kNoDirectory)
        return -1;
    if (SelectTblFile(*directory, record.GetFileName(), stored) != SQLITE_OK) {
        Report(failureEvent, operation);
        return -1;
    }
    return 0;
}

void CListDb::run() {
    while (GetEndFlag() == 0) {
        if (WaitTrigger() == 0)
            break;
        int result = 1;
        try {
            result = Walk();
        } catch (...) {
            // Without an item the consumer would wait for ever.
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CListDb::run",
                          CSVJournal::GetMessageW(ERROR_NOT_ENOUGH_MEMORY));
        }
        if (result == 0) {
            m_queue.Push(m_endItem);
            m_queue.Flush();
        } else {
            Item failure;
            failure.Kind = QUEUE_ITEM_FAILED;
            m_queue.Push(failure);
            m_queue.Flush();
        }
    }
}

bool CListDb::IsInitDb() const {
    std::uint64_t size = 0;
    return platform::GetFileSize(m_dicPath, &size) != ERROR_SUCCESS || size == 0;
}

int CListDb::ReCreate() {
    m_storage.Close(false);
    if (platform::PathExists(m_dicPath)) {
        if (DWORD r = platform::DeleteFile(m_dicPath); r != ERROR_SUCCESS) {
            m_storage.SetErrorMsg(CSVJournal::GetMessageW(r));
            return static_cast<int>(r);
        }
    }
    // What SQLite kept beside the old file belongs to it, not to the new database.
    if (DWORD r = platform::RemoveSqliteCompanions(m_dicPath); r != ERROR_SUCCESS) {
        m_storage.SetErrorMsg(CSVJournal::GetMessageW(r));
        return static_cast<int>(r);
    }
    if (int rc = m_storage.Open(m_dicPath); rc != 0)
        return rc;
    if (int rc = m_storage.Begin(); rc != SQLITE_OK)
        return rc;
    if (int rc = ReCreateTrn(); rc != SQLITE_OK) {
        const std::wstring failure = m_storage.GetErrorMsg();
        m_storage.RollBack();
        m_storage.SetErrorMsg(failure);
        return rc;
    }
    return m_storage.Commit();
}

int CListDb::ReCreateTrn() {
    for (const wchar_t* statement :
         {kCreateFileList, kCreateDirList, kCreateFileListIndex, kCreateDirListIndex}) {
        if (int rc = m_storage.Execute(statement); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

void CListDb::StopReader() {
    Close();
    End();
    SetEndFlag(0);
}

int CListDb::Walk() {
    struct SFrame {
        std::wstring relPath;
        std::unique_ptr<CListSort2> listing;
    };
    // An explicit stack: a deep tree must not exhaust the reader's stack.
    std::vector<SFrame> stack;
    stack.push_back({L"", std::make_unique<CListSort2>()});
    if (ReadDirectory(L"", *stack.back().listing) != 0)
        return 1;
    while (!stack.empty()) {
        if (GetEndFlag() != 0)
            return 1;
        SFrame& frame = stack.back();
        const wchar_t* name = frame.listing->GetNext();
        if (name == CListSort2::EndOfList()) {
            stack.pop_back();
            continue;
        }
        const bool directory =
            (frame.listing->GetAttr()->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        Item item;
        item.Kind = QUEUE_ITEM_RECORD;
        // A refused name would be an end record in the middle of the sequence.
        if (item.Record.SetNameBuff(L"", frame.relPath.c_str(), name) != 0) {
            m_storage.SetErrorMsg(CSVJournal::GetMessageW(GetLastError()));
            Report(EVENT_LIST_READ_FAILED, L"Walk");
            return 1;
        }
        item.Record.SetDirectory(directory ? 1 : 0);
        m_queue.Push(item);
        if (directory) {
            SFrame child{item.Record.GetRelPath(), std::make_unique<CListSort2>()};
            if (ReadDirectory(child.relPath, *child.listing) != 0)
                return 1;
            stack.push_back(std::move(child));
        }
    }
    return 0;
}

int CListDb::ReadDirectory(const std::wstring& relPath, CListSort2& listing) {
    m_queue.Flush();
    int rc = SQLITE_OK;
    {
        CSLockGuard guard(m_listLock);
        rc = SelectListDirectory(relPath, listing);
    }
    if (m_trace != 0)
        CPutDebugMessage(__FILE__, __LINE__)(L"SelectListDirectory [%s] = %d", "INFO",
                                             relPath.c_str(), rc);
    if (rc == SQLITE_OK) {
        m_reported = 0;
        return 0;
    }
    // A wait cut short by Close is no failure of the list.
    if (GetEndFlag() == 0 && m_reported == 0) {
        Report(EVENT_LIST_READ_FAILED, L"SelectListDirectory");
        m_reported = 1;
    }
    return 1;
}

int CListDb::SelectTblDirectory(const std::wstring& dirname, std::int64_t* index,
                                CEndControl* stop) {
    *index = kNoDirectory;
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit(), stop);
    if (select.Prepare(kSelectDirectory) == SQLITE_OK && select.BindText(1, Key(dirname)) == 0 &&
        select.Fetch())
        *index = select.GetInt64(0);
    if (select.GetResult() != SQLITE_OK)
        m_storage.SetErrorMsg(select.GetErrorText());
    return select.GetResult();
}

int CListDb::InsertTblDirectory(const std::wstring& dirname, std::int64_t* index) {
    *index = kNoDirectory;
    CDataAccess insert(m_storage.GetHandle(), m_storage.GetBusyLimit());
    if (insert.Prepare(kInsertDirectory) == SQLITE_OK && insert.BindText(1, Key(dirname)) == 0 &&
        insert.BindText(2, LocalTimeText()) == 0 && insert.Execute() == SQLITE_OK)
        return GetLastIndex(index);
    m_storage.SetErrorMsg(insert.GetErrorText());
    return insert.GetResult();
}

int CListDb::GetLastIndex(std::int64_t* index) {
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit());
    if (select.Prepare(kLastIndex) == SQLITE_OK && select.Fetch())
        *index = select.GetInt64(0);
    if (select.GetResult() != SQLITE_OK)
        m_storage.SetErrorMsg(select.GetErrorText());
    return select.GetResult();
}

int CListDb::DeleteTblDirectoryReEnt(const std::wstring& dirname) {
    const std::wstring directory = Key(dirname);
    std::wstring below = GetLikeEscape(directory + platform::kPathSeparator) + L"%";
    for (const wchar_t* sql : {kDeleteFilesBelow, kDeleteDirectoriesBelow}) {
        CDataAccess remove(m_storage.GetHandle(), m_storage.GetBusyLimit());
        if (remove.Prepare(sql) != SQLITE_OK || remove.BindText(1, directory) != SQLITE_OK ||
            remove.BindText(2, Key(below)) != SQLITE_OK || remove.Execute() != SQLITE_OK) {
            m_storage.SetErrorMsg(remove.GetErrorText());
            return remove.GetResult();
        }
    }
    return SQLITE_OK;
}

int CListDb::InsertTblFile(std::int64_t index, const std::wstring& name, DWORD attributes) {
    CDataAccess insert(m_storage.GetHandle(), m_storage.GetBusyLimit());
    if (insert.Prepare(kInsertFile) == SQLITE_OK && insert.BindInt64(1, index) == SQLITE_OK &&
        insert.BindText(2, Key(name)) == SQLITE_OK &&
        insert.BindInt64(3, static_cast<std::int64_t>(attributes)) == SQLITE_OK &&
        insert.BindText(4, LocalTimeText()) == SQLITE_OK && insert.Execute() == SQLITE_OK)
        return SQLITE_OK;
    m_storage.SetErrorMsg(insert.GetErrorText());
    return insert.GetResult();
}

int CListDb::DeleteTblFile(std::int64_t index, const std::wstring& name) {
    CDataAccess remove(m_storage.GetHandle(), m_storage.GetBusyLimit());
    if (remove.Prepare(kDeleteFile) == SQLITE_OK && remove.BindInt64(1, index) == SQLITE_OK &&
        remove.BindText(2, Key(name)) == SQLITE_OK && remove.Execute() == SQLITE_OK)
        return SQLITE_OK;
    m_storage.SetErrorMsg(remove.GetErrorText());
    return remove.GetResult();
}

int CListDb::SelectTblFile(std::int64_t index, const std::wstring& name, std::int64_t* attributes) {
    *attributes = kNoRow;
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit());
    if (select.Prepare(kSelectFile) == SQLITE_OK && select.BindInt64(1, index) == SQLITE_OK &&
        select.BindText(2, Key(name)) == SQLITE_OK && select.Fetch())
        *attributes = select.GetInt64(0);
    if (select.GetResult() != SQLITE_OK)
        m_storage.SetErrorMsg(select.GetErrorText());
    return select.GetResult();
}

int CListDb::SelectListDirectory(const std::wstring& dirname, CListSort2& listing) {
    std::int64_t index = kNoDirectory;
    if (int rc = SelectTblDirectory(dirname, &index, this); rc != SQLITE_OK)
        return rc;
    if (index == kNoDirectory)
        return SQLITE_OK;
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit(), this);
    if (select.Prepare(kSelectListing) == SQLITE_OK && select.BindInt64(1, index) == SQLITE_OK) {
        while (select.Fetch()) {
            const std::wstring name = select.GetText(0);
            // Not an entry (the walk would enter its own directory again), or a name no
            // listing can carry.
            if (name.empty() || name.size() >= MAX_PATH)
                continue;
            WIN32_FIND_DATAW data{};
            data.dwFileAttributes = static_cast<DWORD>(select.GetInt64(1));
            std::copy(name.begin(), name.end(), data.cFileName);
            listing.add(&data);
        }
    }
    listing.MoveFirst();
    if (select.GetResult() != SQLITE_OK)
        m_storage.SetErrorMsg(select.GetErrorText());
    return select.GetResult();
}

void CListDb::ReportOpen() {
    LogErrorEvent(EVENT_LIST_OPEN_FAILED, m_dicPath.c_str(), m_storage.GetErrorMsg().c_str());
}

void CListDb::Report(DWORD eventId, const wchar_t* operation) {
    const std::wstring where = std::wstring(L"CListDb::") + operation + L" [" + m_dicPath + L"]";
    LogErrorEvent(eventId, where.c_str(), m_storage.GetErrorMsg().c_str());
}
