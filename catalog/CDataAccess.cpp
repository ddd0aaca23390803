/*
 * Wraps one SQLite statement on a connection it does not own. Prepare either takes a kept
 * statement from the cache or compiles a new one. Binds feed the statement, and Step runs it,
 * retrying SQLITE_BUSY with 10 ms pauses until the busy limit has passed or the stop flag is set.
 * Every failure goes through Fail, which records the code and message, and Finalize hands the
 * statement back to the cache or finalizes it.
 */
#include "CDataAccess.h"

#include <sqlite3.h>

#include <cstring>
#include <thread>

#include "CEndControl.h"
#include "text.h"

namespace {

constexpr std::chrono::milliseconds kBusyPause(10);

}  // namespace

CDataAccess::CDataAccess(sqlite3* db, std::chrono::milliseconds busyLimit, CEndControl* stop)
    : m_db(db), m_busyLimit(busyLimit), m_stop(stop) {}

CDataAccess::~CDataAccess() {
    Finalize();
}

CStatementCache::~CStatementCache() {
    Clear();
}

// Erasing the entry gives the caller sole ownership; a second Take of the same text before Give
// returns null, so Prepare compiles a fresh statement.
sqlite3_stmt* CStatementCache::Take(const wchar_t* sql) {
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        return nullptr;
    sqlite3_stmt* statement = found->second;
    m_statements.erase(found);
    return statement;
}

void CStatementCache::Give(const wchar_t* sql, sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Keys are the text's address, so only the same constant matches; if a statement for it is
    // already kept, the newcomer is finalized rather than left open.
    if (auto [position, added] = m_statements.emplace(sql, statement); !added)
        sqlite3_finalize(statement);
}

void CStatementCache::Clear() {
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
}

int CDataAccess::Prepare(const wchar_t* sql) {
    Finalize();
    if (m_db == nullptr)
        return Fail(SQLITE_MISUSE);
    if (m_cache != nullptr) {
        // m_sql is recorded only when a cache is attached, so Finalize can give the statement back
        // under the same key.
        m_sql = sql;
        if ((m_statement = m_cache->Take(sql)) != nullptr) {
            m_result = SQLITE_OK;
            m_errorText.clear();
            return SQLITE_OK;
        }
    }
    const std::string text = platform::ToUtf8(sql);
    // The first statement of a connection reads the schema, which waits for a lock as well.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (;;) {
        const int rc = sqlite3_prepare_v2(m_db, text.c_str(), static_cast<int>(text.size()),
                                          &m_statement, nullptr);
        if (rc == SQLITE_OK)
            break;
        if (!IsWorthWaiting(rc, deadline))
            return Fail(rc);
        std::this_thread::sleep_for(kBusyPause);
    }
    if (m_statement == nullptr)  // only a comment or white space
        return Fail(SQLITE_MISUSE);
    m_result = SQLITE_OK;
    m_errorText.clear();
    return SQLITE_OK;
}

int CDataAccess::BindInt64(int index, std::int64_t value) {
    if (m_statement == nullptr)
        return Fail(SQLITE_MISUSE);
    int rc = sqlite3_bind_int64(m_statement, index, value);
    return rc == SQLITE_OK ? SQLITE_OK : Fail(rc);
}

int CDataAccess::BindText(int index, std::wstring_view text) {
    if (m_statement == nullptr)
        return Fail(SQLITE_MISUSE);
    const std::string bytes = platform::ToUtf8(text);
    // The terminating NUL belongs to the value: what is stored ends in it.
    int rc = sqlite3_bind_text(m_statement, index, bytes.c_str(),
                               static_cast<int>(bytes.size() + 1), SQLITE_TRANSIENT);
    return rc == SQLITE_OK ? SQLITE_OK : Fail(rc);
}

int CDataAccess::Execute() {
    return Step();
}

int CDataAccess::ExecuteChanges(int* changes) {
    int rc = Step();
    if (changes != nullptr)
        *changes = rc == SQLITE_OK ? sqlite3_changes(m_db) : 0;
    return rc;
}

bool CDataAccess::Fetch() {
    // Reaching the end also returns OK, so m_row is what separates a row from the end.
    return Step() == SQLITE_OK && m_row;
}

std::int64_t CDataAccess::GetInt64(int column) {
    return m_row ? sqlite3_column_int64(m_statement, column) : 0;
}

bool CDataAccess::IsNull(int column) {
    return !m_row || sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::wstring CDataAccess::GetText(int column) {
    return TextOf(GetBytes(column));
}

std::wstring CDataAccess::TextOf(std::string_view bytes) {
    // Cuts at the first NUL, which BindText stores at the end of every value; bytes with no NUL
    // are taken whole.
    return platform::FromUtf8(bytes.substr(0, bytes.find('\0')));
}

std::string_view CDataAccess::GetBytes(int column) {
    if (!m_row)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int length = sqlite3_column_bytes(m_statement, column);
    // A NULL column gives a null pointer and an empty text gives length 0; both become an empty
    // view.
    return bytes == nullptr || length <= 0
               ? std::string_view()
               : std::string_view(bytes, static_cast<std::size_t>(length));
}

int CDataAccess::Reset() {
    m_row = false;
    if (m_statement == nullptr)
        return Fail(SQLITE_MISUSE);
    sqlite3_reset(m_statement);
    m_result = SQLITE_OK;
    m_errorText.clear();
    return SQLITE_OK;
}

void CDataAccess::Finalize() {
    // The statement goes back to the cache only when one is attached and a key was recorded;
    // otherwise it is finalized.
    if (m_statement != nullptr && m_cache != nullptr && m_sql != nullptr)
        m_cache->Give(m_sql, m_statement);
    else if (m_statement != nullptr)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_row = false;
}

int CDataAccess::Step() {
    m_row = false;
    if (m_statement == nullptr)
        return Fail(SQLITE_MISUSE);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (;;) {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            m_row = rc == SQLITE_ROW;
            m_result = SQLITE_OK;
            m_errorText.clear();
            return SQLITE_OK;
        }
        // Another process holds the database; without a bound a lock that is never released
        // would hang the run.
        if (!IsWorthWaiting(rc, deadline)) {
            Fail(rc);  // takes SQLite's text before the reset
            sqlite3_reset(m_statement);
            return rc;
        }
        std::this_thread::sleep_for(kBusyPause);
    }
}

bool CDataAccess::IsWorthWaiting(int code,
                                 std::optional<std::chrono::steady_clock::time_point>& deadline) {
    // Only SQLITE_BUSY is retried; any other code, or a set stop flag, ends the wait at once.
    if (code != SQLITE_BUSY || (m_stop != nullptr && m_stop->GetEndFlag() != 0))
        return false;
    // The bound starts at the first refusal: a step that is not refused reads no clock.
    const auto now = std::chrono::steady_clock::now();
    // With a limit of 500 ms and a first refusal at time t, retries continue while now is before t
    // + 500 ms.
    if (!deadline)
        deadline = now + m_busyLimit;
    return now < *deadline;
}

int CDataAccess::Fail(int code) {
    m_row = false;
    m_result = code;
    // SQLITE_MISUSE is raised here without any SQLite call, so the connection's message would not
    // describe it. The code's generic text is used instead, as it is when there is no connection.
    const char* text = m_db != nullptr && code != SQLITE_MISUSE ? sqlite3_errmsg(m_db) : nullptr;
    m_errorText = platform::FromUtf8(text != nullptr ? text : sqlite3_errstr(code));
    return code;
}
