/*
 * Keeps a file list in an SQLite database. TBL_DIRLIST numbers each directory by its keyed
 * relative path, and TBL_FILELIST holds each entry under its parent's number with its attribute
 * word and times. TBL_FILESIZE adds both sides' sizes, and TBL_PAIR records the directory pair the
 * list is bound to. Open makes or rebuilds the file, checks it and binds it to the pair. Delivery
 * runs on a reader thread: MoveFirst stops any earlier walk, resets the queue and triggers run,
 * whose Walk reads directories depth first and pushes records, parents before contents, then the
 * end item or a failure item, which GetNext pops on the caller's thread. Add, Remove and Remember
 * write on the same connection between Begin and Commit or RollBack, while m_listLock keeps those
 * transaction boundaries apart from the reader's directory reads.
 */
#include "CListDb.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "CDataAccess.h"
#include "CListSort2.h"
#include "CSVJournal.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "TimeText.h"
#include "Translate.h"
#include "file_ops.h"
#include "file_system.h"
#include "file_time.h"
#include "last_error.h"
#include "sqlite_setup.h"
#include "text.h"

namespace {

constexpr int kPriorityAboveNormal = 1;
// GetNext's pause after popping an item that is neither a record nor a failure.
constexpr std::chrono::milliseconds kPollPause(1);

// The number a directory that is not in the table reads as.
constexpr std::int64_t kNoDirectory = 0xFFFFFFFF;
// The attribute word of a name that is not in the table.
constexpr std::int64_t kNoRow = -1;

// Made only by ReCreate for a new or rebuilt file. Names are stored through Key, and with NOCASE
// and the unique index each pair of directory number and name appears once.
constexpr const wchar_t* kCreateFileList =
    L"CREATE TABLE TBL_FILELIST( idx INTEGER, name TEXT COLLATE NOCASE, attr INTEGER, srctime "
    L"DATE, dsttime DATE, cretime DATE, UNIQUE( idx, name ) )";
// idx is INTEGER PRIMARY KEY, so it is SQLite's row number and LAST_INSERT_ROWID returns it after
// kInsertDirectory; the root is the row whose dirname is the empty string.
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
// The second argument is the escaped path plus a separator plus '%', so only rows strictly below
// the directory match; a sibling such as DIR2 beside DIR does not, because no separator follows
// DIR in it.
constexpr const wchar_t* kDeleteFilesBelow =
    L"DELETE FROM TBL_FILELIST WHERE TBL_FILELIST.idx in( SELECT TBL_DIRLIST.idx FROM "
    L"TBL_DIRLIST WHERE dirname = ? OR dirname LIKE ? ESCAPE '*' )";
constexpr const wchar_t* kDeleteDirectoriesBelow =
    L"DELETE FROM TBL_DIRLIST WHERE dirname = ? OR dirname LIKE ? ESCAPE '*' ";
// Leaves srctime and dsttime NULL, so an entry written by Add reads back with Known false but with
// its attribute word.
constexpr const wchar_t* kInsertFile =
    L"INSERT INTO TBL_FILELIST( idx, name, attr, cretime )VALUES( ?, ?, ?, ? )";
constexpr const wchar_t* kDeleteFile = L"DELETE FROM TBL_FILELIST WHERE idx = ? AND name = ?";
constexpr const wchar_t* kSelectFile = L"SELECT attr FROM TBL_FILELIST WHERE idx = ? and name = ?";

// Beside the first tables, which keep their layout: each side's size at the last run (the times
// go into srctime and dsttime as FILETIME ticks), and the pair of directories the list is for.
constexpr const wchar_t* kCreateSizeList =
    L"CREATE TABLE IF NOT EXISTS TBL_FILESIZE( idx INTEGER, name TEXT COLLATE NOCASE, srcsize "
    L"INTEGER, dstsize INTEGER, UNIQUE( idx, name ) )";
constexpr const wchar_t* kCreatePair =
    L"CREATE TABLE IF NOT EXISTS TBL_PAIR( side1 TEXT, side2 TEXT )";
constexpr const wchar_t* kSelectPair = L"SELECT side1, side2 FROM TBL_PAIR";
constexpr const wchar_t* kInsertPair = L"INSERT INTO TBL_PAIR( side1, side2 )VALUES( ?, ? )";
// A directory's entries and their sizes, read side by side in one order: cheaper than looking
// up the sizes of each entry. The order is named, not taken from the columns, so that a list
// whose table was made elsewhere still pairs its rows.
constexpr const wchar_t* kSelectEntries =
    L"SELECT name, attr, srctime, dsttime FROM TBL_FILELIST WHERE idx = ? ORDER BY name COLLATE "
    L"NOCASE";
constexpr const wchar_t* kSelectSizes =
    L"SELECT name, srcsize, dstsize FROM TBL_FILESIZE WHERE idx = ? ORDER BY name COLLATE NOCASE";
constexpr const wchar_t* kSelectState =
    L"SELECT f.attr, f.srctime, f.dsttime, s.srcsize, s.dstsize FROM TBL_FILELIST f LEFT JOIN "
    L"TBL_FILESIZE s ON s.idx = f.idx AND s.name = f.name WHERE f.idx = ? AND f.name = ?";
constexpr const wchar_t* kInsertFileWithState =
    L"INSERT INTO TBL_FILELIST( idx, name, attr, srctime, dsttime, cretime )VALUES( ?, ?, ?, ?, "
    L"?, ? )";
constexpr const wchar_t* kUpdateFileState =
    L"UPDATE TBL_FILELIST SET attr = ?, srctime = ?, dsttime = ? WHERE idx = ? AND name = ?";
// Sizes are updated in place where a row exists: a replacement would delete the row and insert
// it anew under another row number, rewriting more pages of the table and of its index.
constexpr const wchar_t* kUpdateSizes =
    L"UPDATE TBL_FILESIZE SET srcsize = ?, dstsize = ? WHERE idx = ? AND name = ?";
constexpr const wchar_t* kInsertSizes =
    L"INSERT INTO TBL_FILESIZE( idx, name, srcsize, dstsize )VALUES( ?, ?, ?, ? )";
constexpr const wchar_t* kDeleteSizes = L"DELETE FROM TBL_FILESIZE WHERE idx = ? AND name = ?";
constexpr const wchar_t* kDeleteSizesBelow =
    L"DELETE FROM TBL_FILESIZE WHERE TBL_FILESIZE.idx in( SELECT TBL_DIRLIST.idx FROM "
    L"TBL_DIRLIST WHERE dirname = ? OR dirname LIKE ? ESCAPE '*' )";
// Counts entry rows only; the root lives in TBL_DIRLIST alone and is not counted.
constexpr const wchar_t* kCountRemembered = L"SELECT COUNT(*) FROM TBL_FILELIST";

// What the list remembers of one entry: the attribute word in column `attributes` of `row`,
// side 1's and side 2's time from column `times` on, and their sizes from column `sizes` on of
// `sizeRow`. Without any of them the state is not known.
SListedState ReadState(CDataAccess& row, int attributes, int times, CDataAccess* sizeRow,
                       int sizes) {
    SListedState state;
    state.Attributes = static_cast<DWORD>(row.GetInt64(attributes));
    // A NULL in any of the four columns, or no size row at all, leaves Known false while the
    // attribute word is still returned.
    if (sizeRow == nullptr || row.IsNull(times) || row.IsNull(times + 1) ||
        sizeRow->IsNull(sizes) || sizeRow->IsNull(sizes + 1))
        return state;
    state.Known = true;
    state.Side1Time = platform::FileTicks{row.GetInt64(times)}.ToFileTime();
    state.Side2Time = platform::FileTicks{row.GetInt64(times + 1)}.ToFileTime();
    // Sizes were bound as signed 64-bit values; this cast restores a size above INT64_MAX that was
    // stored as a negative number.
    state.Side1Size = static_cast<std::uint64_t>(sizeRow->GetInt64(sizes));
    state.Side2Size = static_cast<std::uint64_t>(sizeRow->GetInt64(sizes + 1));
    return state;
}

// The order of two stored names as the tables' NOCASE collation sorts them: SQLite's comparison
// over the shorter length, then the shorter first.
int CompareNoCase(std::string_view a, std::string_view b) {
    // Example: AB against ABC compares two characters as equal, then the shorter AB sorts first,
    // giving -1.
    if (const int order =
            sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(std::min(a.size(), b.size())));
        order != 0)
        return order;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The record's last-write time as FILETIME ticks, the form the time columns hold.
std::int64_t Ticks(CFileAttributes& record) {
    FILETIME time{};
    record.GetLastWrite(&time);
    return platform::FileTicks::From(time).value;
}

// The stored form of a name or relative path: without a trailing separator, a-z upper-cased
// (nothing else: the NOCASE collation folds ASCII only, too).
std::wstring Key(std::wstring_view text) {
    // Example: Readme.txt followed by a separator becomes README.TXT; letters outside a to z stay
    // as they are.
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
    // Example: A_B%C becomes A*_B*%C, so '_' and '%' match only themselves instead of any
    // character or any run of characters.
    std::wstring escaped;
    escaped.reserve(text.size() + 8);
    for (wchar_t c : text) {
        if (c == L'*' || c == L'%' || c == L'_')
            escaped.push_back(L'*');
        escaped.push_back(c);
    }
    return escaped;
}

// The local time as LocalGetSystemTime writes it into a 20-character buffer, stored in the cretime
// columns.
std::wstring LocalTimeText() {
    wchar_t text[20] = {};
    LocalGetSystemTime(text, 20);
    return text;
}

}  // namespace

// A null path becomes empty; a non-zero rebuild makes the next Open recreate the file; capacity
// goes to the record queue.
CListDb::CListDb(const wchar_t* path, int rebuild, int capacity)
    : m_dicPath(path != nullptr ? path : L""), m_rebuild(rebuild), m_queue(capacity) {}

CListDb::~CListDb() {
    // The reader uses the connection and the queue: it must be gone before they are.
    StopReader();
    // Cached statements were prepared on this connection, so they are dropped before it is closed.
    ForgetStatements();
    m_storage.Close(true);
}

int CListDb::Open() {
    // A walk of an earlier run must be off the connection while it is (re)made.
    StopReader();
    // A rebuild request, or a file that is missing or empty, makes ReCreate delete the file and
    // its SQLite companions and make the first tables anew.
    if (m_rebuild != 0 || IsInitDb()) {
        if (int r = ReCreate(); r != 0) {
            ReportOpen();
            ForgetStatements();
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
    // The root is the row keyed by the empty string; when it is absent, root stays kNoDirectory
    // and is inserted below.
    if (int r = SelectTblDirectory(L"", &root); r != SQLITE_OK) {
        ReportOpen();
        // Unheld, so that emptying the file for a rebuild is not refused.
        ForgetStatements();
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
    // A file that lacks TBL_FILESIZE or TBL_PAIR gains them here; IF NOT EXISTS leaves tables
    // already present as they are.
    if (int r = PrepareCompanionTables(); r != SQLITE_OK) {
        Report(EVENT_LIST_WRITE_FAILED, L"Open");
        return r;
    }
    // Checked last, once every table exists; a mismatch closes the list, so a run cannot write
    // into another pair's list.
    if (int r = CheckPair(); r != 0) {
        ReportOpen();
        ForgetStatements();
        m_storage.Close(false);
        return r;
    }
    // Cleared only after a full success, so after any failed Open the next Open rebuilds again.
    m_rebuild = 0;
    return 0;
}

int CListDb::PrepareCompanionTables() {
    for (const wchar_t* statement : {kCreateSizeList, kCreatePair}) {
        if (int rc = m_storage.Execute(statement); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int CListDb::CheckPair() {
    // With no pair bound, any list is accepted and no pair is recorded.
    if (m_pairSide1.empty() && m_pairSide2.empty())
        return 0;
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit());
    // Only the first row is compared; CheckPair itself writes only one.
    if (select.Prepare(kSelectPair) == SQLITE_OK && select.Fetch()) {
        const std::wstring side1 = select.GetText(0);
        const std::wstring side2 = select.GetText(1);
        if (side1 == m_pairSide1 && side2 == m_pairSide2)
            return 0;
        // Two pairs on one list would take each other's items for deletions.
        // The sentence first, the directories after it: a console in another language
        // translates the sentence alone.
        m_storage.SetErrorMsg(
            platform::FromUtf8(N_("このファイルリストは別のディレクトリの組のものです。ミラーリング"
                                  "の対象には別のファイルリストを指定して下さい（リストの組 / "
                                  "ミラーリングの対象）")) +
            L": [" + side1 + L"] [" + side2 + L"] / [" + m_pairSide1 + L"] [" + m_pairSide2 + L"]");
        SetLastError(ERROR_ACCESS_DENIED);
        return static_cast<int>(ERROR_ACCESS_DENIED);
    }
    // Fetch found no row. An error ends here; otherwise the list has no pair yet and is bound to
    // this one below.
    if (select.GetResult() != SQLITE_OK) {
        m_storage.SetErrorMsg(select.GetErrorText());
        return select.GetResult();
    }
    CDataAccess insert(m_storage.GetHandle(), m_storage.GetBusyLimit());
    if (insert.Prepare(kInsertPair) == SQLITE_OK && insert.BindText(1, m_pairSide1) == SQLITE_OK &&
        insert.BindText(2, m_pairSide2) == SQLITE_OK && insert.Execute() == SQLITE_OK)
        return 0;
    m_storage.SetErrorMsg(insert.GetErrorText());
    return insert.GetResult();
}

std::int64_t CListDb::CountChanges() {
    // sqlite3_total_changes64 counts every row inserted, updated or deleted since the connection
    // opened, and Begin stored its value. Example: 120 at Begin and 123 now give 3. A closed list
    // answers 0.
    return m_storage.IsOpen() ? sqlite3_total_changes64(m_storage.GetHandle()) - m_changesAtBegin
                              : 0;
}

void CListDb::BindPair(const std::wstring& side1, const std::wstring& side2) {
    m_pairSide1 = side1;
    m_pairSide2 = side2;
}

int CListDb::Close() {
    // The raised end flag makes GetNext return null and stops Walk at its next check; the queue is
    // closed as well.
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
    // MoveFirst answers 0 when StartTriggerProc answers non-zero, and -1 otherwise.
    return StartTriggerProc() != 0 ? 0 : -1;
}

CFileAttributes* CListDb::GetNext() {
    // After Close nothing is delivered until StopReader clears the flag, which MoveFirst does.
    if (GetEndFlag() != 0)
        return nullptr;
    while (GetEndFlag() == 0) {
        // Pops on the caller's thread; any kind other than a record or a failure is passed over
        // after kPollPause.
        Item item = m_queue.Pop();
        switch (item.Kind) {
            case QUEUE_ITEM_FAILED:
                return nullptr;
            case QUEUE_ITEM_RECORD:
            case QUEUE_ITEM_RECORD2:
                // The state travels inside the queued item, so GetState always describes the
                // record returned here.
                m_state = item.Record.State;
                m_record = std::move(item.Record);
                return &m_record;
            default:
                std::this_thread::sleep_for(kPollPause);
                break;
        }
    }
    // Reached only when the end flag rises while waiting; m_record is returned as the last
    // delivery left it.
    return &m_record;
}

int CListDb::Begin() {
    // m_listLock keeps this from running while the reader selects a directory on the same
    // connection.
    CSLockGuard guard(m_listLock);
    int rc = m_storage.Begin();
    // The change counter is taken even when BEGIN failed, as long as the connection is open.
    if (m_storage.IsOpen())
        m_changesAtBegin = sqlite3_total_changes64(m_storage.GetHandle());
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
    // A directory number cached inside the rolled-back transaction may no longer exist, so the
    // one-entry cache is dropped before the rollback.
    m_lastDirectory.reset();
    int rc = m_storage.RollBack();
    if (rc != SQLITE_OK)
        Report(EVENT_LIST_WRITE_FAILED, L"RollBack");
    return rc;
}

int CListDb::Add(CFileAttributes& record) {
    std::int64_t directory = kNoDirectory;
    std::int64_t stored = kNoRow;
    // FindStored resolves the parent's number and the attribute word stored under the name, or
    // kNoRow when there is none.
    if (FindStored(record, EVENT_LIST_WRITE_FAILED, L"Add", &directory, &stored) != 0)
        return -1;
    const std::wstring name = record.GetFileName();
    // An entry already stored is removed first (a directory with everything below it), so the
    // inserts below do not meet the unique constraints.
    if (stored != kNoRow && Remove(record) != 0)
        return -1;
    // A directory also gets a TBL_DIRLIST row for its own relative path, under which its contents
    // can be filed later.
    if (record.IsDirectory() != 0) {
        std::int64_t added = kNoDirectory;
        if (InsertTblDirectory(record.GetRelPath(), &added) != SQLITE_OK) {
            Report(EVENT_LIST_WRITE_FAILED, L"Add");
            return -1;
        }
    }
    // The entry row goes under its parent's number, without times or sizes.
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
    // A directory, or a name that is not stored, also drops every TBL_DIRLIST row at or below its
    // path along with their entries and sizes; a stored plain file skips this.
    if (stored == kNoRow || (stored & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (DeleteTblDirectoryReEnt(record.GetRelPath()) != SQLITE_OK) {
            Report(EVENT_LIST_WRITE_FAILED, L"Remove");
            return -1;
        }
    }
    // Then its size row and its entry row in the parent go; deleting rows that are not there still
    // succeeds.
    if (DeleteTblFile(directory, name) != SQLITE_OK) {
        Report(EVENT_LIST_WRITE_FAILED, L"Remove");
        return -1;
    }
    return 0;
}

int CListDb::IsExists(CFileAttributes& record) {
    std::int64_t directory = kNoDirectory;
    std::int64_t stored = kNoRow;
    // Any failure, an unknown parent directory included, reads as not existing.
    if (FindStored(record, EVENT_LIST_READ_FAILED, L"IsExists", &directory, &stored) != 0)
        return 0;
    return stored != kNoRow ? 1 : 0;
}

int CListDb::Remember(CFileAttributes& side1, CFileAttributes& side2) {
    std::int64_t directory = kNoDirectory;
    std::int64_t stored = kNoRow;
    if (FindStored(side1, EVENT_LIST_WRITE_FAILED, L"Remember", &directory, &stored) != 0)
        return -1;
    const std::wstring name = side1.GetFileName();
    const DWORD attributes = side1.GetAttribute();
    // Another kind under the name: what was remembered below an old directory goes with it.
    if (stored != kNoRow && CFileAttributes::KindOf(static_cast<DWORD>(stored)) !=
                                CFileAttributes::KindOf(attributes)) {
        if (Remove(side1) != 0)
            return -1;
        stored = kNoRow;
    }
    auto fail = [&](CDataAccess& statement) {
        m_storage.SetErrorMsg(statement.GetErrorText());
        Report(EVENT_LIST_WRITE_FAILED, L"Remember");
        return -1;
    };
    // A new item gets its directory row first and then an entry with both sides' times; an
    // existing item of the same kind is updated in place.
    if (stored == kNoRow) {
        if (side1.IsDirectory() != 0) {
            std::int64_t added = kNoDirectory;
            if (InsertTblDirectory(side1.GetRelPath(), &added) != SQLITE_OK) {
                Report(EVENT_LIST_WRITE_FAILED, L"Remember");
                return -1;
            }
        }
        CDataAccess insert(m_storage.GetHandle(), m_storage.GetBusyLimit());
        insert.UseCache(&m_statements);
        if (insert.Prepare(kInsertFileWithState) != SQLITE_OK ||
            insert.BindInt64(1, directory) != SQLITE_OK ||
            insert.BindText(2, Key(name)) != SQLITE_OK ||
            insert.BindInt64(3, static_cast<std::int64_t>(attributes)) != SQLITE_OK ||
            insert.BindInt64(4, Ticks(side1)) != SQLITE_OK ||
            insert.BindInt64(5, Ticks(side2)) != SQLITE_OK ||
            insert.BindText(6, LocalTimeText()) != SQLITE_OK || insert.Execute() != SQLITE_OK)
            return fail(insert);
    } else {
        CDataAccess update(m_storage.GetHandle(), m_storage.GetBusyLimit());
        update.UseCache(&m_statements);
        if (update.Prepare(kUpdateFileState) != SQLITE_OK ||
            update.BindInt64(1, static_cast<std::int64_t>(attributes)) != SQLITE_OK ||
            update.BindInt64(2, Ticks(side1)) != SQLITE_OK ||
            update.BindInt64(3, Ticks(side2)) != SQLITE_OK ||
            update.BindInt64(4, directory) != SQLITE_OK ||
            update.BindText(5, Key(name)) != SQLITE_OK || update.Execute() != SQLITE_OK)
            return fail(update);
    }
    // Sizes go into TBL_FILESIZE after the entry row; Lookup and the reader join them back by
    // directory number and name.
    if (WriteSizes(directory, name, side1.GetSize(), side2.GetSize()) != SQLITE_OK) {
        Report(EVENT_LIST_WRITE_FAILED, L"Remember");
        return -1;
    }
    return 0;
}

int CListDb::WriteSizes(std::int64_t index, const std::wstring& name, std::uint64_t side1,
                        std::uint64_t side2) {
    // Keyed once, for both the update and the insert.
    const std::wstring key = Key(name);
    int changed = 0;
    CDataAccess update(m_storage.GetHandle(), m_storage.GetBusyLimit());
    update.UseCache(&m_statements);
    // The update reports how many rows it changed; 0 means the entry has no size row yet.
    if (update.Prepare(kUpdateSizes) != SQLITE_OK ||
        update.BindInt64(1, static_cast<std::int64_t>(side1)) != SQLITE_OK ||
        update.BindInt64(2, static_cast<std::int64_t>(side2)) != SQLITE_OK ||
        update.BindInt64(3, index) != SQLITE_OK || update.BindText(4, key) != SQLITE_OK ||
        update.ExecuteChanges(&changed) != SQLITE_OK) {
        m_storage.SetErrorMsg(update.GetErrorText());
        return update.GetResult();
    }
    // Only when no row was changed is a row inserted, so each entry keeps at most one size row.
    if (changed > 0)
        return SQLITE_OK;
    CDataAccess insert(m_storage.GetHandle(), m_storage.GetBusyLimit());
    insert.UseCache(&m_statements);
    if (insert.Prepare(kInsertSizes) == SQLITE_OK && insert.BindInt64(1, index) == SQLITE_OK &&
        insert.BindText(2, key) == SQLITE_OK &&
        insert.BindInt64(3, static_cast<std::int64_t>(side1)) == SQLITE_OK &&
        insert.BindInt64(4, static_cast<std::int64_t>(side2)) == SQLITE_OK &&
        insert.Execute() == SQLITE_OK)
        return SQLITE_OK;
    m_storage.SetErrorMsg(insert.GetErrorText());
    return insert.GetResult();
}

int CListDb::Lookup(CFileAttributes& record, SListedState* state) {
    *state = SListedState{};
    if (record.GetEOF() || *record.GetFileName() == 0)
        return 0;
    std::int64_t directory = kNoDirectory;
    if (DirectoryIndex(record.GetRelDirPath(), &directory) != SQLITE_OK) {
        Report(EVENT_LIST_READ_FAILED, L"Lookup");
        return -1;
    }
    // An unknown parent directory means the item is not remembered, which is not a failure.
    if (directory == kNoDirectory)
        return 0;
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit());
    select.UseCache(&m_statements);
    if (select.Prepare(kSelectState) == SQLITE_OK && select.BindInt64(1, directory) == SQLITE_OK &&
        select.BindText(2, Key(record.GetFileName())) == SQLITE_OK && select.Fetch()) {
        *state = ReadState(select, 0, 1, &select, 3);
        return 1;
    }
    // Fetch found no row: the result tells a failure apart from an item that is not remembered.
    if (select.GetResult() != SQLITE_OK) {
        m_storage.SetErrorMsg(select.GetErrorText());
        Report(EVENT_LIST_READ_FAILED, L"Lookup");
        return -1;
    }
    return 0;
}

std::int64_t CListDb::CountRemembered() {
    CDataAccess count(m_storage.GetHandle(), m_storage.GetBusyLimit());
    count.UseCache(&m_statements);
    if (count.Prepare(kCountRemembered) == SQLITE_OK && count.Fetch())
        return count.GetInt64(0);
    m_storage.SetErrorMsg(count.GetErrorText());
    Report(EVENT_LIST_READ_FAILED, L"CountRemembered");
    return -1;
}

int CListDb::FindStored(CFileAttributes& record, DWORD failureEvent, const wchar_t* operation,
                        std::int64_t* directory, std::int64_t* stored) {
    // An end record names nothing; stored, it would read back as an entry without a name.
    if (record.GetEOF() || *record.GetFileName() == 0)
        return -1;
    if (DirectoryIndex(record.GetRelDirPath(), directory) != SQLITE_OK) {
        Report(failureEvent, operation);
        return -1;
    }
    // A directory not in the table: the caller adds parents before their contents.
    if (*directory == kNoDirectory)
        return -1;
    // stored receives the attribute word, or kNoRow when the parent has no row under the name.
    if (SelectTblFile(*directory, record.GetFileName(), stored) != SQLITE_OK) {
        Report(failureEvent, operation);
        return -1;
    }
    return 0;
}

void CListDb::run() {
    while (GetEndFlag() == 0) {
        // A WaitTrigger answer of 0 ends the thread; each trigger runs one walk.
        if (WaitTrigger() == 0)
            break;
        // Starts as a failure, so a walk ended by an exception pushes the failure item.
        int result = 1;
        try {
            result = Walk();
        } catch (...) {
            // Without an item the consumer would wait for ever.
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CListDb::run",
                          CSVJournal::GetMessageW(ERROR_NOT_ENOUGH_MEMORY));
        }
        // A successful walk ends the sequence with the end item; either closing item is pushed and
        // then flushed.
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
    // A file whose size cannot be read, or whose size is 0, counts as no database yet.
    return platform::GetFileSize(m_dicPath, &size) != ERROR_SUCCESS || size == 0;
}

int CListDb::ReCreate() {
    ForgetStatements();
    m_storage.Close(false);
    // A missing file needs no deletion; any failure to delete stops the rebuild with its error
    // text.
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
    // The tables are made in one transaction, so a failure leaves no half-made layout behind.
    if (int rc = m_storage.Begin(); rc != SQLITE_OK)
        return rc;
    if (int rc = ReCreateTrn(); rc != SQLITE_OK) {
        // The rollback may replace the error message, so the creation failure is kept and put
        // back.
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
    // Close raises the end flag and closes the queue, End follows, and the flag is then cleared so
    // that a later delivery is not stopped at its first check.
    Close();
    End();
    SetEndFlag(0);
}

int CListDb::Walk() {
    struct SFrame {
        std::wstring relPath;
        std::unique_ptr<CListSort2> listing;
        States states;
    };
    // An explicit stack: a deep tree must not exhaust the reader's stack.
    std::vector<SFrame> stack;
    // The root frame: its listing holds the entries under the empty relative path.
    stack.push_back({L"", std::make_unique<CListSort2>(), {}});
    if (ReadDirectory(L"", *stack.back().listing, stack.back().states) != 0)
        return 1;
    while (!stack.empty()) {
        if (GetEndFlag() != 0)
            return 1;
        SFrame& frame = stack.back();
        // Names arrive in CListSort2's order, which sets the order of records within each
        // directory.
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
        // The listing's reserved tag is the index of the entry's state from SelectListDirectory; a
        // tag out of range leaves the default state.
        if (const DWORD tag = frame.listing->GetAttr()->dwReserved0; tag < frame.states.size())
            item.Record.State = frame.states[tag];
        // Taken before the item is moved into the queue, since the record goes with it.
        std::wstring childPath = directory ? item.Record.GetRelPath() : L"";
        // A directory is queued before its contents, so a consumer always meets a parent first.
        m_queue.Push(std::move(item));
        if (directory) {
            SFrame child{std::move(childPath), std::make_unique<CListSort2>(), {}};
            if (ReadDirectory(child.relPath, *child.listing, child.states) != 0)
                return 1;
            // frame is not used after this push, which may move the stack's storage; the child's
            // entries come next, so the walk is depth first.
            stack.push_back(std::move(child));
        }
    }
    return 0;
}

int CListDb::ReadDirectory(const std::wstring& relPath, CListSort2& listing, States& states) {
    // Items pushed so far are flushed before the read, which may wait on the database.
    m_queue.Flush();
    int rc = SQLITE_OK;
    {
        // Held only around the select, so Begin, Commit and RollBack wait for at most one
        // directory read.
        CSLockGuard guard(m_listLock);
        rc = SelectListDirectory(relPath, listing, states);
    }
    if (m_trace != 0)
        CPutDebugMessage(__FILE__, __LINE__)(L"SelectListDirectory [%s] = %d", "INFO",
                                             relPath.c_str(), rc);
    // A success re-arms reporting, so a run of consecutive failures raises a single event.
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
    // The reader thread passes its stop flag; a cache serves one thread only.
    select.UseCache(stop == nullptr ? &m_statements : &m_readerStatements);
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
    insert.UseCache(&m_statements);
    if (insert.Prepare(kInsertDirectory) == SQLITE_OK && insert.BindText(1, Key(dirname)) == 0 &&
        insert.BindText(2, LocalTimeText()) == 0 && insert.Execute() == SQLITE_OK)
        return GetLastIndex(index);
    m_storage.SetErrorMsg(insert.GetErrorText());
    return insert.GetResult();
}

int CListDb::GetLastIndex(std::int64_t* index) {
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit());
    select.UseCache(&m_statements);
    if (select.Prepare(kLastIndex) == SQLITE_OK && select.Fetch())
        *index = select.GetInt64(0);
    if (select.GetResult() != SQLITE_OK)
        m_storage.SetErrorMsg(select.GetErrorText());
    return select.GetResult();
}

int CListDb::DirectoryIndex(const std::wstring& dirname, std::int64_t* index) {
    // One-entry cache keyed by the path exactly as passed, not by its Key; only numbers that were
    // found are cached, so a directory added later is still looked up.
    if (m_lastDirectory && m_lastDirectory->first == dirname) {
        *index = m_lastDirectory->second;
        return SQLITE_OK;
    }
    const int rc = SelectTblDirectory(dirname, index);
    if (rc == SQLITE_OK && *index != kNoDirectory)
        m_lastDirectory.emplace(dirname, *index);
    return rc;
}

void CListDb::ForgetStatements() {
    m_statements.Clear();
    m_readerStatements.Clear();
    m_lastDirectory.reset();
}

int CListDb::DeleteTblDirectoryReEnt(const std::wstring& dirname) {
    // The numbers of what goes are free for new directories.
    m_lastDirectory.reset();
    const std::wstring directory = Key(dirname);
    // Example: a_b gives A*_B followed by the separator and %, which matches what lies below A_B
    // but not what lies below AXB, as an unescaped _ would.
    std::wstring below = GetLikeEscape(directory + platform::kPathSeparator) + L"%";
    // Directories go last, because the two deletions before them take their numbers from
    // TBL_DIRLIST.
    for (const wchar_t* sql : {kDeleteSizesBelow, kDeleteFilesBelow, kDeleteDirectoriesBelow}) {
        CDataAccess remove(m_storage.GetHandle(), m_storage.GetBusyLimit());
        // Key on the pattern only upper-cases letters again; its escapes and its final % stay
        // untouched.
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
    insert.UseCache(&m_statements);
    if (insert.Prepare(kInsertFile) == SQLITE_OK && insert.BindInt64(1, index) == SQLITE_OK &&
        insert.BindText(2, Key(name)) == SQLITE_OK &&
        insert.BindInt64(3, static_cast<std::int64_t>(attributes)) == SQLITE_OK &&
        insert.BindText(4, LocalTimeText()) == SQLITE_OK && insert.Execute() == SQLITE_OK)
        return SQLITE_OK;
    m_storage.SetErrorMsg(insert.GetErrorText());
    return insert.GetResult();
}

int CListDb::DeleteTblFile(std::int64_t index, const std::wstring& name) {
    // The size row first, then the entry row; the first failure stops here with its error text.
    for (const wchar_t* sql : {kDeleteSizes, kDeleteFile}) {
        CDataAccess remove(m_storage.GetHandle(), m_storage.GetBusyLimit());
        remove.UseCache(&m_statements);
        if (remove.Prepare(sql) != SQLITE_OK || remove.BindInt64(1, index) != SQLITE_OK ||
            remove.BindText(2, Key(name)) != SQLITE_OK || remove.Execute() != SQLITE_OK) {
            m_storage.SetErrorMsg(remove.GetErrorText());
            return remove.GetResult();
        }
    }
    return SQLITE_OK;
}

int CListDb::SelectTblFile(std::int64_t index, const std::wstring& name, std::int64_t* attributes) {
    *attributes = kNoRow;
    CDataAccess select(m_storage.GetHandle(), m_storage.GetBusyLimit());
    select.UseCache(&m_statements);
    if (select.Prepare(kSelectFile) == SQLITE_OK && select.BindInt64(1, index) == SQLITE_OK &&
        select.BindText(2, Key(name)) == SQLITE_OK && select.Fetch())
        *attributes = select.GetInt64(0);
    if (select.GetResult() != SQLITE_OK)
        m_storage.SetErrorMsg(select.GetErrorText());
    return select.GetResult();
}

int CListDb::SelectListDirectory(const std::wstring& dirname, CListSort2& listing, States& states) {
    std::int64_t index = kNoDirectory;
    // A directory that is not in the table yields an empty listing and success, so the walk finds
    // nothing below it.
    if (int rc = SelectTblDirectory(dirname, &index, this); rc != SQLITE_OK)
        return rc;
    if (index == kNoDirectory)
        return SQLITE_OK;
    CDataAccess entries(m_storage.GetHandle(), m_storage.GetBusyLimit(), this);
    CDataAccess sizes(m_storage.GetHandle(), m_storage.GetBusyLimit(), this);
    entries.UseCache(&m_readerStatements);
    sizes.UseCache(&m_readerStatements);
    if (entries.Prepare(kSelectEntries) == SQLITE_OK && entries.BindInt64(1, index) == SQLITE_OK &&
        sizes.Prepare(kSelectSizes) == SQLITE_OK && sizes.BindInt64(1, index) == SQLITE_OK) {
        // Both cursors run in the same NOCASE order, and the sizes cursor only moves forward.
        // Example: entries A and C against sizes A, B and C: A matches at once, then for C the
        // cursor skips B and matches C. An entry with no size row finds order above 0 and stays
        // unsized.
        bool sizeRow = sizes.Fetch();
        while (entries.Fetch()) {
            const std::string_view stored = entries.GetBytes(0);
            int order = 1;
            while (sizeRow && (order = CompareNoCase(sizes.GetBytes(0), stored)) < 0)
                sizeRow = sizes.Fetch();
            const bool sized = sizeRow && order == 0;
            std::wstring name = CDataAccess::TextOf(stored);
            // Not an entry (the walk would enter its own directory again), or a name no
            // listing can carry.
            if (name.empty() ||
                listing.Add(std::move(name), static_cast<DWORD>(entries.GetInt64(1)),
                            static_cast<DWORD>(states.size())) != 0)
                continue;
            // Attribute word in column 1 of entries, times in columns 2 and 3, and sizes in
            // columns 1 and 2 of the sizes row, but only when its name matched.
            states.push_back(ReadState(entries, 1, 2, sized ? &sizes : nullptr, 1));
        }
    }
    // Rewound so that Walk reads the listing from its first name.
    listing.MoveFirst();
    // The first statement that failed, entries before sizes, supplies the result; a plain end of
    // rows leaves both at SQLITE_OK.
    for (CDataAccess* statement : {&entries, &sizes}) {
        if (statement->GetResult() != SQLITE_OK) {
            m_storage.SetErrorMsg(statement->GetErrorText());
            return statement->GetResult();
        }
    }
    return SQLITE_OK;
}

void CListDb::ReportOpen() {
    LogErrorEvent(EVENT_LIST_OPEN_FAILED, m_dicPath.c_str(), m_storage.GetErrorMsg().c_str());
}

void CListDb::Report(DWORD eventId, const wchar_t* operation) {
    // Example: Add on list.db is reported as CListDb::Add [list.db], followed by the storage's
    // last error text.
    const std::wstring where = std::wstring(L"CListDb::") + operation + L" [" + m_dicPath + L"]";
    LogErrorEvent(eventId, where.c_str(), m_storage.GetErrorMsg().c_str());
}
