#include "CStorage.h"

#include <sqlite3.h>

#include <thread>

#include "CDataAccess.h"
#include "CSVJournal.h"
#include "DebugTrace.h"
#include "file_system.h"
#include "last_error.h"
#include "sqlite_setup.h"
#include "text.h"

namespace {

// SQLite's own wait inside one step; CDataAccess bounds the whole wait.
constexpr int kBusyTimeoutMs = 100;
// Emptying a list's file holds it exclusively for a moment only.
constexpr int kHoldAttempts = 10;
constexpr std::chrono::milliseconds kHoldPause(1);

}  // namespace

CStorage::CStorage() : m_processLock(CSingletonLock::getInstance()) {}

CStorage::~CStorage() {
    Close(true);
}

int CStorage::Open(const std::wstring& path) {
    CSLockGuard guard(*m_processLock);
    if (m_db != nullptr)
        return 0;
    if (!platform::PrepareSqlite()) {
        SetErrorMsg(CSVJournal::GetMessageW(ERROR_NOT_SUPPORTED));
        return static_cast<int>(ERROR_NOT_SUPPORTED);
    }
    // SQLite would make a new list readable by all; its journals take the list's mode. Where
    // this cannot create the file, SQLite cannot either and says why below.
    (void)platform::CreatePrivateFile(path);
    sqlite3* db = nullptr;
    const std::string file = platform::ToUtf8(path);
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        SetErrorMsg(platform::FromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        CPutDebugMessage(__FILE__, __LINE__)(L"sqlite3_open_v2 [%s] %d %s", "ERRO", path.c_str(),
                                             rc, GetErrorMsg().c_str());
        sqlite3_close_v2(db);
        return rc;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    DWORD held = ERROR_SHARING_VIOLATION;
    for (int i = 0; i < kHoldAttempts && held == ERROR_SHARING_VIOLATION; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(kHoldPause);
        // Shared: other lists may use the file too, only an exclusive holder is kept off.
        held = m_hold.Open(path, platform::FILE_SHARE_READ);
    }
    if (held != ERROR_SUCCESS) {
        SetErrorMsg(CSVJournal::GetMessageW(held));
        CPutDebugMessage(__FILE__, __LINE__)(L"FileHold [%s] %u", "ERRO", path.c_str(), held);
        sqlite3_close_v2(db);
        return static_cast<int>(held);
    }
    m_db = db;
    m_inTransaction = 0;
    return 0;
}

int CStorage::Execute(const wchar_t* sql) {
    CSLockGuard guard(*m_processLock);
    return Run(sql);
}

int CStorage::Begin() {
    CSLockGuard guard(*m_processLock);
    if (m_inTransaction != 0)
        return 0;
    int rc = Run(L"BEGIN");
    TrackTransaction();
    return rc;
}

int CStorage::Commit() {
    CSLockGuard guard(*m_processLock);
    if (m_inTransaction == 0)
        return 0;
    int rc = Run(L"COMMIT");
    TrackTransaction();
    if (rc != SQLITE_OK && m_inTransaction != 0) {
        const std::wstring failure = GetErrorMsg();
        Run(L"ROLLBACK");
        TrackTransaction();
        SetErrorMsg(failure);
    }
    return rc;
}

int CStorage::RollBack() {
    CSLockGuard guard(*m_processLock);
    if (m_inTransaction == 0)
        return 0;
    int rc = Run(L"ROLLBACK");
    TrackTransaction();
    return rc;
}

int CStorage::Vacuum() {
    return Execute(L"VACUUM");
}

void CStorage::Close(bool vacuum) {
    CSLockGuard guard(*m_processLock);
    if (m_db != nullptr) {
        if (m_inTransaction != 0)
            Run(L"ROLLBACK");
        if (vacuum && IsWorthVacuum() && Run(L"VACUUM") != SQLITE_OK)
            CPutDebugMessage(__FILE__, __LINE__)(L"VACUUM %s", "ERRO", GetErrorMsg().c_str());
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_inTransaction = 0;
    }
    // Closing any descriptor of the file drops the process's record locks on it, SQLite's
    // included: the hold goes only once the connection has gone.
    m_hold.Close();
}

bool CStorage::IsWorthVacuum() {
    // Rewriting the whole file after a run that freed little only costs time and disk writes.
    auto number = [this](const wchar_t* pragma) {
        CDataAccess query(m_db, GetBusyLimit());
        return query.Prepare(pragma) == SQLITE_OK && query.Fetch() ? query.GetInt64(0) : 0;
    };
    const std::int64_t free = number(L"PRAGMA freelist_count");
    return free > 0 && free * 4 >= number(L"PRAGMA page_count");
}

std::wstring CStorage::GetErrorMsg() {
    CSLockGuard guard(*this);
    return m_errorText;
}

void CStorage::SetErrorMsg(const std::wstring& text) {
    CSLockGuard guard(*this);
    m_errorText = text;
}

int CStorage::Run(const wchar_t* sql) {
    CDataAccess statement(m_db, GetBusyLimit());
    int rc = statement.Prepare(sql);
    if (rc == SQLITE_OK)
        rc = statement.Execute();
    if (rc != SQLITE_OK)
        SetErrorMsg(statement.GetErrorText());
    return rc;
}

void CStorage::TrackTransaction() {
    m_inTransaction = m_db != nullptr && sqlite3_get_autocommit(m_db) == 0 ? 1 : 0;
}
