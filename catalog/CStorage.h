// CStorage: the SQLite connection of one file list: opening (the file is created when missing),
// single statements, the transaction and the last error text. While open it also holds the
// database file with a shared advisory lock, so that emptying the list's file (an entry whose
// list must be rebuilt) is refused while a list uses it. Opening, transaction statements and
// closing are serialised across all lists of the process by the process-wide lock.
// Ownership: owns the connection and the hold; both end with Close or destruction (the
// connection is compacted first). Threads: the connection is serialized, so the list's worker
// and its reader thread share it; Open and Close only while the reader is idle.
//
//   CStorage storage;
//   if (storage.Open(L"/home/u/.config/Ravendel/Sorvane/Dic/Mirror1.lst") == 0 &&
//       storage.Begin() == 0) {
//       ...statements on storage.GetHandle()...
//       storage.Commit();
//   }
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "CSLock.h"
#include "file_ops.h"

struct sqlite3;

class CStorage : public CSLock {
  public:
    // How long a statement waits for a database that another process has locked.
    static constexpr std::chrono::milliseconds kDefaultBusyLimit{30000};

    CStorage();
    ~CStorage() override;

    // Opens the database at `path` (read-write, created when missing); nothing when already
    // open. 0, an SQLite code, or a Windows code when the file cannot be held.
    int Open(const std::wstring& path);
    // Runs one statement text to its end. 0 or an SQLite code.
    int Execute(const wchar_t* sql);
    // "BEGIN" unless a transaction is open; "COMMIT" / "ROLLBACK" only inside one. A commit that
    // fails rolls the transaction back, so that no later change joins a transaction that
    // cannot be committed. 0 or an SQLite code.
    int Begin();
    int Commit();
    int RollBack();
    int Vacuum();
    // Rolls back a transaction still open, compacts the database when `vacuum` and a quarter or
    // more of it is free, closes it and releases the hold.
    void Close(bool vacuum = true);

    [[nodiscard]] bool IsOpen() const { return m_db != nullptr; }
    [[nodiscard]] sqlite3* GetHandle() const { return m_db; }
    [[nodiscard]] std::wstring GetErrorMsg();
    void SetErrorMsg(const std::wstring& text);
    [[nodiscard]] std::chrono::milliseconds GetBusyLimit() const { return m_busyLimit.load(); }
    void SetBusyLimit(std::chrono::milliseconds limit) { m_busyLimit = limit; }

  private:
    int Run(const wchar_t* sql);
    void TrackTransaction();
    bool IsWorthVacuum();

    sqlite3* m_db = nullptr;
    platform::FileHold m_hold;  // closed only after the connection: see Close
    int m_inTransaction = 0;
    std::wstring m_errorText;  // guarded by this object's own lock
    std::atomic<std::chrono::milliseconds> m_busyLimit{kDefaultBusyLimit};
    CSLock* m_processLock;
};
