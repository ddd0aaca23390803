// CListDb: the file list of a two-way entry, kept in an SQLite database at the entry's `dic`
// path: a table of directories (relative path, upper-cased; the root is the empty name) and a
// table of entries (directory number, name upper-cased, attribute word). Delivery works like
// the threaded folder tracker: a reader thread walks the remembered tree directory by
// directory, sorts each directory's names (CListSort2) and feeds a bounded queue in the
// trackers' order, so the engine can merge the list with both trees; a read that fails ends the
// sequence with null. Changes (Add, Remove) apply at once in the caller's thread, inside the
// transaction the caller opens with Begin and ends with Commit or RollBack.
// Failures are error events: 0xC000012D opening or creating, 0xC000012E changes and
// transactions, 0xC000012F reads (once until a read succeeds again).
// Ownership: owns its reader thread, queue, connection and the record GetNext returns (valid
// until the next call). Threads: the engine's worker calls everything; Close may also come from
// another thread to stop a delivery; the reader thread is internal and shares the connection.
//
//   CListDb list(dic.c_str(), CListFile::IsFileList(dic.c_str()) ? 1 : recreate, 512);
//   if (list.Open() != 0) SkipRun();
//   list.MoveFirst();
//   for (CFileAttributes* r = list.GetNext(); r != nullptr && !r->GetEOF(); r = list.GetNext())
//       Match(*r);
//   list.Begin();  list.Add(record);  copied ? list.Commit() : list.RollBack();
//   list.Close();
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CDataAccess.h"
#include "CListControl.h"
#include "CMTQueue.h"
#include "CSLock.h"
#include "CStorage.h"
#include "CTest.h"
#include "CThreading.h"

class CListSort2;

// A remembered entry with what each side held, as the reader hands it to the worker.
class CListedRecord : public CFileAttributes {
  public:
    SListedState State;
};

class CListDb : public CListControl, public CTest, public CThreading {
  public:
    // `rebuild`: replace whatever file is at `path` by a new database at the next Open.
    // `capacity`: the queue's bound (512 for the engine).
    CListDb(const wchar_t* path, int rebuild, int capacity);
    ~CListDb() override;

    // Creates the database when the rebuild flag is set or the file is missing or empty, then
    // opens it (it stays open until destruction) and checks that it is a list. 0, or the SQLite
    // or Windows code of the failure (event 0xC000012D).
    int Open() override;
    // Stops the current delivery; the database stays open. 0.
    int Close() override;
    // Stops a walk still running, then starts a complete new one. 0, or -1 when the reader
    // cannot be started.
    int MoveFirst() override;
    // The next remembered entry (relative path from the list's root, directories with the
    // directory bit), the end record after the last, null when a read failed or after Close.
    CFileAttributes* GetNext() override;
    int Begin() override;
    int Commit() override;
    int RollBack() override;
    // Remembers the record's relative path with its attribute word, replacing an entry of that
    // name (a directory with everything below it). The record's directory must be known: -1
    // without an event otherwise. 0 or -1.
    int Add(CFileAttributes& record) override;
    // Forgets the entry; a directory (or a name the list does not hold) takes everything below
    // that path along. 0 or -1.
    int Remove(CFileAttributes& record) override;
    // 1 when the list holds the record's relative path, else 0.
    int IsExists(CFileAttributes& record);
    int Remember(CFileAttributes& side1, CFileAttributes& side2) override;
    int Lookup(CFileAttributes& record, SListedState* state) override;
    std::int64_t CountRemembered() override;
    void BindPair(const std::wstring& side1, const std::wstring& side2) override;
    std::int64_t CountChanges() override;

    // Developer traces of the directory reads.
    void SetTrace(int flag) { m_trace = flag; }
    // The connection's last error text.
    [[nodiscard]] std::wstring GetErrorMsg() { return m_storage.GetErrorMsg(); }
    // How long a statement waits while another process has the database locked (30 s).
    void SetBusyLimit(std::chrono::milliseconds limit) { m_storage.SetBusyLimit(limit); }

  protected:
    void run() override;

  private:
    using Item = CQueueItem<CListedRecord>;
    // What the list remembers of each name of one directory, by the tag its listing carries.
    using States = std::vector<SListedState>;

    bool IsInitDb() const;
    int ReCreate();
    int ReCreateTrn();
    void StopReader();
    // The whole walk: 0 when it ran to its end, 1 when a read failed or it was stopped.
    int Walk();
    int ReadDirectory(const std::wstring& relPath, CListSort2& listing, States& states);
    // The tables kept beside the first ones (sizes, the pair) and the pair check: 0, or the
    // SQLite or Windows code (the error text says which).
    int PrepareCompanionTables();
    int CheckPair();
    int WriteSizes(std::int64_t index, const std::wstring& name, std::uint64_t side1,
                   std::uint64_t side2);

    // Statements: each returns 0 or the SQLite code, whose text goes to the storage.
    int SelectTblDirectory(const std::wstring& dirname, std::int64_t* index,
                           CEndControl* stop = nullptr);
    // SelectTblDirectory for the worker, remembering the last directory found: a run asks for
    // the same directory item after item.
    int DirectoryIndex(const std::wstring& dirname, std::int64_t* index);
    // Before the connection closes or the database is made anew; the reader must be stopped.
    void ForgetStatements();
    int InsertTblDirectory(const std::wstring& dirname, std::int64_t* index);
    int DeleteTblDirectoryReEnt(const std::wstring& dirname);
    int InsertTblFile(std::int64_t index, const std::wstring& name, DWORD attributes);
    int DeleteTblFile(std::int64_t index, const std::wstring& name);
    int SelectTblFile(std::int64_t index, const std::wstring& name, std::int64_t* attributes);
    int SelectListDirectory(const std::wstring& dirname, CListSort2& listing, States& states);
    int GetLastIndex(std::int64_t* index);

    // The record's directory number and its stored attribute word (kNoRow when absent): 0; -1
    // for a record that names nothing, an unknown directory, or a failed look-up (reported with
    // `failureEvent`).
    int FindStored(CFileAttributes& record, DWORD failureEvent, const wchar_t* operation,
                   std::int64_t* directory, std::int64_t* stored);
    void ReportOpen();
    void Report(DWORD eventId, const wchar_t* operation);

    std::wstring m_dicPath;
    int m_rebuild;
    std::int64_t m_changesAtBegin = 0;
    std::wstring m_pairSide1;
    std::wstring m_pairSide2;
    CSLock m_listLock;  // a directory read or a transaction statement, never both
    Item m_endItem{QUEUE_ITEM_RECORD, CListedRecord()};
    CMTQueue<CListedRecord> m_queue;
    CStorage m_storage;
    CStatementCache m_statements;        // the worker's
    CStatementCache m_readerStatements;  // the reader thread's, used while no other thread reads
    std::optional<std::pair<std::wstring, std::int64_t>> m_lastDirectory;
    int m_reported = 0;  // the reader's: a failed read has been reported
    std::atomic<int> m_trace{0};
};
