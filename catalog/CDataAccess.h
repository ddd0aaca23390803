// CDataAccess: one prepared statement of a file list's database. Texts cross in both directions
// as UTF-8; every text is bound with its terminating NUL byte, so stored values end in a NUL and
// an equality only matches a value bound the same way (the list's file format depends on it).
// A step that finds the database locked by another connection is tried again, with short
// pauses, until the busy limit has passed (or the stop flag given is set), then fails.
// Ownership: owns its statement (finalized on destruction); the connection is the CStorage's
// and must outlive it. Threads: one thread at a time per object; the connection is serialized.
//
//   CDataAccess select(db, busyLimit);
//   if (select.Prepare(L"SELECT idx FROM TBL_DIRLIST WHERE dirname = ?") == 0 &&
//       select.BindText(1, L"DIR") == 0)
//       while (select.Fetch()) Use(select.GetInt64(0));
//   if (select.GetResult() != 0) Report(select.GetErrorText());
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
class CEndControl;

// Prepared statements kept for the next use, by statement text (the address of a constant):
// a run repeats a handful of statements for every item. Ownership: owns the statements it
// holds; Clear finalizes them, which must happen before their connection closes. Threads: one
// thread (a cache is never shared between threads of one connection).
class CStatementCache {
  public:
    CStatementCache() = default;
    CStatementCache(const CStatementCache&) = delete;
    CStatementCache& operator=(const CStatementCache&) = delete;
    ~CStatementCache();

    // The kept statement for `sql` (now the caller's), or null.
    sqlite3_stmt* Take(const wchar_t* sql);
    // Keeps `statement`, reset and without bindings, for the next Take of `sql`.
    void Give(const wchar_t* sql, sqlite3_stmt* statement);
    void Clear();

  private:
    std::map<const wchar_t*, sqlite3_stmt*> m_statements;
};

class CDataAccess {
  public:
    // `stop` (may be null): a wait for a locked database ends when its flag is set.
    CDataAccess(sqlite3* db, std::chrono::milliseconds busyLimit, CEndControl* stop = nullptr);
    CDataAccess(const CDataAccess&) = delete;
    CDataAccess& operator=(const CDataAccess&) = delete;
    virtual ~CDataAccess();

    // Prepared statements come from `cache` and go back there instead of being finalized;
    // before Prepare.
    void UseCache(CStatementCache* cache) { m_cache = cache; }
    // Each returns 0 or the SQLite code of the failure (also kept for GetResult).
    int Prepare(const wchar_t* sql);
    int BindInt64(int index, std::int64_t value);
    int BindText(int index, std::wstring_view text);
    // Runs the statement to its end, or to its first row.
    int Execute();
    // As Execute; `*changes` gets the number of rows the statement changed.
    int ExecuteChanges(int* changes);
    // True while a row is available; false at the end or on failure (GetResult tells which).
    bool Fetch();
    std::int64_t GetInt64(int column);
    // True when the column holds NULL (or no row is available).
    bool IsNull(int column);
    // A text column up to its terminating NUL, as a wide text.
    std::wstring GetText(int column);
    // A text column's bytes as stored; valid until the next step.
    std::string_view GetBytes(int column);
    // Stored bytes as GetText gives them: up to their terminating NUL, as a wide text.
    [[nodiscard]] static std::wstring TextOf(std::string_view bytes);
    int Reset();
    void Finalize();

    // 0 when the last step succeeded (a row or the end), else its SQLite code.
    [[nodiscard]] int GetResult() const { return m_result; }
    // SQLite's text for the last failure; empty after success.
    [[nodiscard]] const std::wstring& GetErrorText() const { return m_errorText; }

  private:
    int Step();
    // Whether a failure is another process's lock that may still go in time.
    // `deadline` is set at the first refusal.
    bool IsWorthWaiting(int code, std::optional<std::chrono::steady_clock::time_point>& deadline);
    int Fail(int code);

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    CStatementCache* m_cache = nullptr;
    const wchar_t* m_sql = nullptr;
    std::chrono::milliseconds m_busyLimit;
    CEndControl* m_stop;
    bool m_row = false;
    int m_result = 0;
    std::wstring m_errorText;
};
