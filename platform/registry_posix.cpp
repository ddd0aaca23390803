/*
 * Emulates a registry on SQLite files. A key handle carries its full path from HKEY_LOCAL_MACHINE
 * and a Route that picks the hive: paths with at least one component (a SID) past the users path
 * go to that user's hive file, and everything else goes to the machine hive. OpenHive checks a
 * user hive's owner and its SQLite companion files before opening it, and fills an empty file with
 * the schema. Every value call goes through WithKey, which locks the hive's mutex, opens a
 * transaction, confirms that the key row still exists and commits only on success. Subkeys of the
 * users key are listed from hive file names, not from rows.
 */
#include "registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "account.h"
#include "event_log.h"
#include "last_error.h"
#include "machine_root.h"
#include "regular_file_posix.h"
#include "sqlite_setup.h"
#include "text.h"

namespace {

// Keys at and below this path go to per-user hives, one per SID.
const std::vector<std::wstring> kUsersPath = {L"SOFTWARE", L"Ravendel", L"Sorvane", L"Users"};

constexpr DWORD kEventSettingsUnreadable = 0xC0000066;
constexpr DWORD kEventUserKeyUnreadable = 0xC0000069;
// SQLite retries a locked hive for up to 30 seconds before reporting SQLITE_BUSY, which FromSqlite
// turns into ERROR_BUSY.
constexpr int kBusyTimeoutMs = 30000;

using Path = std::vector<std::wstring>;

// Compares lengths first, then each wchar_t through towupper, so "Software" matches "SOFTWARE" but
// a name of a different length never does.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// Empty parts are dropped, so doubled, leading or trailing backslashes add no component. Null or
// empty text gives an empty path, which Child turns into the parent's own path.
Path Split(const wchar_t* text) {
    Path out;
    if (text == nullptr)
        return out;
    std::wstring part;
    for (const wchar_t* p = text;; ++p) {
        if (*p == L'\\' || *p == 0) {
            if (!part.empty())
                out.push_back(part);
            part.clear();
            if (*p == 0)
                break;
        } else {
            part.push_back(*p);
        }
    }
    return out;
}

// When `from` is at or past the end, the result is "", the key of a hive's root row.
std::string Join(const Path& path, std::size_t from = 0) {
    std::wstring s;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (i > from)
            s.push_back(L'\\');
        s += path[i];
    }
    return platform::ToUtf8(s);
}

// Where a key lies: the machine hive, or the hive of one user.
struct Route {
    bool user = false;
    std::wstring sid;       // user hives only
    std::string key;        // path inside the hive, "" for its root
    std::size_t depth = 0;  // components of the full path that name the hive's root
};

// At least one component past the users path is needed. The users key itself stays in the machine
// hive, while the users path plus a SID, and anything below it, goes to a user hive.
bool IsUnderUsers(const Path& full) {
    if (full.size() < kUsersPath.size() + 1)
        return false;
    for (std::size_t i = 0; i < kUsersPath.size(); ++i)
        if (!SameName(full[i], kUsersPath[i]))
            return false;
    return true;
}

// Example: the four users-path components, then a SID, then Settings give user true, that SID,
// depth 5 and key "Settings". SOFTWARE\X gives the machine hive, depth 0 and key "SOFTWARE\X". The
// SID is kept as written; OpenHive checks that it maps to a user.
Route RouteOf(const Path& full) {
    Route r;
    if (IsUnderUsers(full)) {
        r.user = true;
        r.sid = full[kUsersPath.size()];
        r.depth = kUsersPath.size() + 1;
    } else {
        r.depth = 0;
    }
    r.key = Join(full, r.depth);
    return r;
}

std::string RegistryFolder() {
    return platform::GetMachineRoot().state + "/registry";
}
std::string UsersFolder() {
    return RegistryFolder() + "/users";
}

std::string HiveFile(const Route& r) {
    return r.user ? UsersFolder() + "/" + platform::ToUtf8(r.sid) + ".hive"
                  : RegistryFolder() + "/machine.hive";
}

void EnsureFolders() {
    // mkdir errors, such as the folder already existing, are ignored. As root, the users folder
    // gets 01733: anyone may create a file there but only its owner may list it, and the sticky
    // bit lets only a file's owner remove or rename it. The chmod follows a successful mkdir
    // because the umask may strip bits from the mkdir mode; a folder that already existed is left
    // as it is.
    bool system = geteuid() == 0;
    mkdir(RegistryFolder().c_str(), 0755);
    // Users create their own hive here; the sticky bit keeps them off each other's files.
    if (mkdir(UsersFolder().c_str(), system ? 01733 : 0700) == 0 && system)
        chmod(UsersFolder().c_str(), 01733);
}

// One open hive file. Calls on it are serialised by `mutex`.
struct Hive {
    // OpenHive makes a new Hive on each call, so each key handle holds its own connection. The
    // connection closes when the last shared_ptr to it goes.
    sqlite3* db = nullptr;
    std::mutex mutex;
    bool user = false;
    std::wstring where;  // for events: the hive's key name
    ~Hive() {
        if (db)
            sqlite3_close_v2(db);
    }
};

class Stmt {
  public:
    // A failed prepare is kept in m_rc, and Step then returns it instead of stepping, so callers
    // handle it like any other SQLite error from Step.
    Stmt(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    int Prepared() const { return m_rc; }
    Stmt& Bind(int i, const std::string& s) {
        sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, int v) {
        sqlite3_bind_int(m_stmt, i, v);
        return *this;
    }
    Stmt& BindBlob(int i, const void* p, int n) {
        // A zero-length value is bound as an empty blob rather than through `p`, which may then be
        // null, so it is stored as zero bytes and not as NULL. SQLITE_TRANSIENT makes SQLite copy
        // the bytes before the call returns.
        sqlite3_bind_blob(m_stmt, i, n == 0 ? "" : p, n, SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return m_rc == SQLITE_OK ? sqlite3_step(m_stmt) : m_rc; }
    sqlite3_stmt* get() { return m_stmt; }

  private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc;
};

// Records the code as the last error and also returns it.
LONG Fail(LONG code) {
    SetLastError(static_cast<DWORD>(code));
    return code;
}

LONG FromSqlite(Hive& hive, int rc) {
    // The low byte is the primary result code, so an extended code maps like its primary one.
    // SQLITE_DONE and SQLITE_ROW count as success because they are Step's normal results.
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_DONE:
        case SQLITE_ROW:
            return ERROR_SUCCESS;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Fail(ERROR_BUSY);
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Fail(ERROR_ACCESS_DENIED);
        case SQLITE_FULL:
            return Fail(ERROR_DISK_FULL);
        case SQLITE_NOMEM:
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        case SQLITE_IOERR:
            return Fail(ERROR_REGISTRY_IO_FAILED);
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: {
            // A file that is not a database, or is damaged, is reported as an event naming the
            // hive on each failing call, and the file is left in place.
            platform::WriteEvent(hive.user ? kEventUserKeyUnreadable : kEventSettingsUnreadable,
                                 hive.where.c_str(),
                                 platform::ErrorText(ERROR_REGISTRY_CORRUPT).c_str());
            return Fail(ERROR_REGISTRY_CORRUPT);
        }
        default:
            return Fail(ERROR_BADDB);
    }
}

// A transaction that rolls back unless committed.
class Transaction {
  public:
    // A writing transaction begins IMMEDIATE and takes the hive's write lock at the start. A lock
    // conflict therefore appears here, under the busy timeout, rather than partway through the
    // changes.
    Transaction(Hive& hive, bool write) : m_hive(hive) {
        m_rc =
            sqlite3_exec(hive.db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
        m_open = m_rc == SQLITE_OK;
    }
    ~Transaction() {
        if (m_open)
            sqlite3_exec(m_hive.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    int Started() const { return m_rc; }
    // m_open is cleared first so the destructor does not roll back again. A failed COMMIT is
    // rolled back here and its code returned.
    int Commit() {
        m_open = false;
        int rc = sqlite3_exec(m_hive.db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            sqlite3_exec(m_hive.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }

  private:
    Hive& m_hive;
    int m_rc;
    bool m_open;
};

// Each key has one keys row: its path inside the hive, its parent's path, and its last component
// as name. The root is the row with path "" and a NULL parent, inserted once. Values are keyed by
// key path and name, and NOCASE makes these lookups ignore ASCII case.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys(path TEXT PRIMARY KEY COLLATE NOCASE,"
    " parent TEXT COLLATE NOCASE, name TEXT);"
    "CREATE INDEX IF NOT EXISTS keys_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS vals(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
    " type INTEGER, data BLOB, PRIMARY KEY(key, name));"
    "INSERT OR IGNORE INTO keys(path, parent, name) VALUES('', NULL, '');";

// These are the files SQLite derives from a hive's name: its rollback journal, its WAL and the
// WAL's shared memory.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// SQLite reads a user hive's journal, WAL and shared-memory file with it, and anyone may create
// files in the users folder: each is made here for the user when missing, so none can be
// planted before SQLite opens it. False when one exists that is no regular file of the user's
// (or root's).
bool ClaimCompanions(const std::string& file, platform::UserId owner) {
    for (const char* ext : kCompanions) {
        const std::string companion = file + ext;
        // O_EXCL with O_NOFOLLOW creates only a new file and follows no link left in its place.
        // When root made the file, it is handed to the owner with group 0.
        int fd = open(companion.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            if (geteuid() == 0)
                (void)!fchown(fd, owner, 0);
            close(fd);
            continue;
        }
        // EEXIST, or EACCES and EROFS where creating is refused, may still leave an existing file
        // to inspect; any other error fails the check.
        if (errno != EEXIST && errno != EACCES && errno != EROFS)
            return false;
        // O_NONBLOCK keeps the open from hanging on a FIFO. A file that turns out to be absent
        // (ENOENT) needs no claim.
        fd = open(companion.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            return false;
        }
        const bool trusted = platform::IsOwnRegularFile(fd, owner);
        close(fd);
        if (!trusted)
            return false;
    }
    return true;
}

// Opens a hive file. With `create`, a missing user hive is made (mode 0600, owned by its user).
// ERROR_FILE_NOT_FOUND when it is missing and not to be made.
LONG OpenHive(const Route& route, bool create, std::shared_ptr<Hive>* out) {
    // The steps run in order: folders, the user the SID maps to, opening or creating the file,
    // checking its owner and companions, then SQLite setup and the schema. Any failure returns
    // before `out` is set.
    EnsureFolders();
    auto hive = std::make_shared<Hive>();
    hive->user = route.user;
    hive->where = route.user ? L"HKLM\\SOFTWARE\\Ravendel\\Sorvane\\Users\\" + route.sid : L"HKLM";
    std::string file = HiveFile(route);
    std::optional<platform::UserId> owner;
    if (route.user) {
        // A SID that maps to no user gives ERROR_INVALID_PARAMETER when creating and
        // ERROR_FILE_NOT_FOUND otherwise.
        owner = platform::UserOfSidText(route.sid);
        if (!owner)
            return Fail(create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
    }

    // Read-write is tried first, then read-only on EACCES or EROFS, so a user who may only read
    // the machine hive (mode 0644) still gets past this step.
    int fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A missing machine hive is always created, and a missing user hive only with `create`. If
    // another process creates the file between the two opens, O_EXCL gives EEXIST and the existing
    // file is opened instead.
    if (fd < 0 && errno == ENOENT) {
        if (!create && route.user)
            return Fail(ERROR_FILE_NOT_FOUND);
        fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  route.user ? 0600 : 0644);
        if (fd < 0 && errno == EEXIST)
            fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0 && owner && geteuid() == 0)
            (void)!fchown(fd, *owner, 0);
    }
    if (fd < 0)
        return Fail(static_cast<LONG>(platform::SetLastErrorFromErrno()));
    struct stat st {};
    fstat(fd, &st);
    close(fd);
    // A hive that belongs to someone else than its user was planted: do not trust it.
    if ((owner && st.st_uid != *owner && st.st_uid != 0) ||
        (owner && !ClaimCompanions(file, *owner))) {
        // Both refusals are logged as an event for the hive, and the file is not opened.
        platform::WriteEvent(kEventUserKeyUnreadable, hive->where.c_str(),
                             platform::ErrorText(ERROR_ACCESS_DENIED).c_str());
        return Fail(ERROR_ACCESS_DENIED);
    }

    if (!platform::PrepareSqlite())
        return Fail(ERROR_NOT_SUPPORTED);
    // There is no SQLITE_OPEN_CREATE because the file exists by now. FULLMUTEX also serialises
    // calls on the connection inside SQLite.
    int rc = sqlite3_open_v2(file.c_str(), &hive->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK)
        return FromSqlite(*hive, rc);
    sqlite3_busy_timeout(hive->db, kBusyTimeoutMs);
    // Root opens files that users write: nothing planted in one (triggers, views, a damaged
    // schema written on purpose) may run or be trusted.
    sqlite3_db_config(hive->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(hive->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // In WAL mode NORMAL keeps the hive intact on a crash; a sync per value would make a save of
    // one entry (dozens of values) take a disk flush each.
    if (route.user)
        sqlite3_exec(hive->db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // With extended codes off, results are primary codes, matching FromSqlite's cases.
    sqlite3_extended_result_codes(hive->db, 0);

    // A hive that holds the schema is used as it is; only an empty (new) file is initialised.
    Stmt probe(hive->db, "SELECT count(*) FROM sqlite_master WHERE name = 'vals'");
    rc = probe.Step();
    if (rc != SQLITE_ROW)
        return FromSqlite(*hive, rc);
    // A count of 0 means there is no vals table, so the file was just created. A user hive
    // switches to WAL first, a setting SQLite keeps in the file. The schema then runs in one
    // IMMEDIATE transaction; if two processes set up the file together, IF NOT EXISTS and INSERT
    // OR IGNORE make the second run change nothing.
    if (sqlite3_column_int(probe.get(), 0) == 0) {
        if (route.user)
            sqlite3_exec(hive->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        rc = sqlite3_exec(hive->db, (std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;").c_str(),
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(hive->db, "ROLLBACK", nullptr, nullptr, nullptr);
            return FromSqlite(*hive, rc);
        }
    }
    *out = std::move(hive);
    return ERROR_SUCCESS;
}

}  // namespace

// A handle holds its own Hive connection, its full path and the Route derived from that path.
// RegCloseKey deletes the handle and so drops the connection.
struct SRegKey {
    std::shared_ptr<Hive> hive;  // null for the predefined root
    Path path;                   // from HKEY_LOCAL_MACHINE
    Route route;
};

namespace {

// The predefined root has an empty path, a default Route (machine hive, key "") and no hive, so
// each call on it opens the machine hive inside WithKey.
SRegKey g_localMachine;

// *rc is SQLITE_ROW when the key exists and SQLITE_DONE when it does not; anything else is an
// error that callers pass to FromSqlite.
bool KeyExists(Hive& hive, const std::string& key, int* rc) {
    Stmt s(hive.db, "SELECT 1 FROM keys WHERE path = ?");
    *rc = s.Bind(1, key).Step();
    return *rc == SQLITE_ROW;
}

// Runs `body(hive, keyPath)` on the key `k`, inside a transaction, after checking the key still
// exists. The predefined root opens the machine hive for the call.
template <typename Body>
LONG WithKey(HKEY k, bool write, Body body) {
    if (k == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    // For the predefined root, the machine hive opened here lives only for this call.
    std::shared_ptr<Hive> hive = k->hive;
    if (!hive) {
        LONG r = OpenHive(k->route, true, &hive);
        if (r != ERROR_SUCCESS)
            return r;
    }
    // The lock is taken before the transaction starts, so the transaction ends (rolled back unless
    // committed) before the lock is released.
    std::lock_guard lock(hive->mutex);
    Transaction tx(*hive, write);
    if (tx.Started() != SQLITE_OK)
        return FromSqlite(*hive, tx.Started());
    int rc = SQLITE_OK;
    // The key may have been deleted through another handle or process since it was opened, which
    // gives ERROR_KEY_DELETED.
    if (!KeyExists(*hive, k->route.key, &rc))
        return rc == SQLITE_DONE ? Fail(ERROR_KEY_DELETED) : FromSqlite(*hive, rc);
    LONG r = body(*hive, k->route.key);
    // A failing body returns before Commit, so its changes roll back. A read transaction is never
    // committed; its destructor's ROLLBACK just ends it.
    if (r != ERROR_SUCCESS)
        return r;
    if (write) {
        rc = tx.Commit();
        if (rc != SQLITE_OK)
            return FromSqlite(*hive, rc);
    }
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

Path Child(HKEY parent, const wchar_t* subKey) {
    // A null or empty subKey gives the parent's own path.
    Path full = parent->path;
    for (auto& part : Split(subKey))
        full.push_back(part);
    return full;
}

// Creates the rows of `full` and its missing ancestors in one hive, from component `from` on.
LONG CreateRows(Hive& hive, const Path& full, std::size_t depth, bool* created) {
    // Example: depth 5 and a full path of the users path, a SID, Settings and Win. At i = 6 the
    // row "Settings" goes under "" (the root); at i = 7 the row "Settings\Win" goes under
    // "Settings" with name Win. INSERT OR IGNORE leaves existing ancestors alone, and `created`
    // reflects only the last row.
    for (std::size_t i = depth + 1; i <= full.size(); ++i) {
        Path prefix(full.begin(), full.begin() + static_cast<long>(i));
        std::string path = Join(prefix, depth);
        std::string parent =
            Join(Path(full.begin(), full.begin() + static_cast<long>(i - 1)), depth);
        Stmt s(hive.db, "INSERT OR IGNORE INTO keys(path, parent, name) VALUES(?, ?, ?)");
        int rc = s.Bind(1, path).Bind(2, parent).Bind(3, platform::ToUtf8(full[i - 1])).Step();
        if (rc != SQLITE_DONE)
            return FromSqlite(hive, rc);
        if (i == full.size())
            *created = sqlite3_changes(hive.db) > 0;
    }
    return ERROR_SUCCESS;
}

LONG OpenOrCreate(HKEY parent, const wchar_t* subKey, HKEY* result, bool create,
                  DWORD* disposition) {
    if (parent == nullptr || result == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // The handle is owned by the unique_ptr until its hive is open and its key row is found or
    // made, so every earlier return frees it.
    auto key = std::make_unique<SRegKey>();
    key->path = Child(parent, subKey);
    key->route = RouteOf(key->path);
    bool created = false;

    if (key->route.user) {
        // The users key itself lives in the machine hive.
        if (create) {
            // The users key's rows are made in the machine hive if absent, so enumerating its
            // parent finds the users key.
            Path users(key->path.begin(), key->path.begin() + static_cast<long>(kUsersPath.size()));
            std::shared_ptr<Hive> machine;
            LONG r = OpenHive(Route{}, true, &machine);
            if (r != ERROR_SUCCESS)
                return r;
            std::lock_guard lock(machine->mutex);
            int rc = SQLITE_OK;
            if (!KeyExists(*machine, Join(users), &rc)) {
                Transaction tx(*machine, true);
                bool ignored = false;
                r = CreateRows(*machine, users, 0, &ignored);
                if (r != ERROR_SUCCESS)
                    return r;
                if ((rc = tx.Commit()) != SQLITE_OK)
                    return FromSqlite(*machine, rc);
            }
        }
        struct stat st {};
        // Whether the file existed before OpenHive decides the disposition for a user hive's root,
        // whose row the schema inserts. For a deeper key, CreateRows below sets the disposition
        // again.
        bool existed = stat(HiveFile(key->route).c_str(), &st) == 0;
        LONG r = OpenHive(key->route, create, &key->hive);
        if (r != ERROR_SUCCESS)
            return r;
        created = !existed;
    } else {
        LONG r = OpenHive(key->route, true, &key->hive);
        if (r != ERROR_SUCCESS)
            return r;
    }

    Hive& hive = *key->hive;
    std::lock_guard lock(hive.mutex);
    int rc = SQLITE_OK;
    // This check runs outside a transaction. If another process makes the key in between, INSERT
    // OR IGNORE changes nothing and the disposition reports an opened key.
    if (!KeyExists(hive, key->route.key, &rc)) {
        if (rc != SQLITE_DONE)
            return FromSqlite(hive, rc);
        if (!create)
            return Fail(ERROR_FILE_NOT_FOUND);
        Transaction tx(hive, true);
        if (tx.Started() != SQLITE_OK)
            return FromSqlite(hive, tx.Started());
        LONG r = CreateRows(hive, key->path, key->route.depth, &created);
        if (r != ERROR_SUCCESS)
            return r;
        if ((rc = tx.Commit()) != SQLITE_OK)
            return FromSqlite(hive, rc);
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = key.release();
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

std::vector<std::wstring> UserHiveNames() {
    // SIDs come from file names ending in ".hive" with something before the extension. A name is
    // kept only when its SID maps to a user whose SID text is exactly the same. The list is
    // sorted, so an index in RegEnumKeyExW names the same hive from call to call while the folder
    // is unchanged. A missing folder gives an empty list.
    std::vector<std::wstring> names;
    DIR* dir = opendir(UsersFolder().c_str());
    if (dir == nullptr)
        return names;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        constexpr std::string_view kExt = ".hive";
        if (n.size() <= kExt.size() || n.compare(n.size() - kExt.size(), kExt.size(), kExt) != 0)
            continue;
        std::wstring sid = platform::FromUtf8(n.substr(0, n.size() - kExt.size()));
        // Only the one spelling of a user's SID names a hive ("S-1-22-1-01000" is no alias).
        auto uid = platform::UserOfSidText(sid);
        if (uid && platform::SidTextOfUser(*uid) == sid)
            names.push_back(sid);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsUsersKey(const Path& path) {
    // True only for the users key itself, whose subkeys are the user hives.
    if (path.size() != kUsersPath.size())
        return false;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (!SameName(path[i], kUsersPath[i]))
            return false;
    return true;
}

// The users key or one of its ancestors: deleting it deletes every user's hive.
bool HoldsUsersKey(const Path& path) {
    // The empty path also passes, but DeleteKey refuses it first.
    if (path.size() > kUsersPath.size())
        return false;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (!SameName(path[i], kUsersPath[i]))
            return false;
    return true;
}

// Deletes the key `full`; with `tree` its subkeys too, else ERROR_ACCESS_DENIED when it has any.
LONG DeleteKey(HKEY parent, const wchar_t* subKey, bool tree) {
    if (parent == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    Path full = Child(parent, subKey);
    // The root itself is never deleted.
    if (full.empty())
        return Fail(ERROR_ACCESS_DENIED);
    HKEY raw = nullptr;
    // Opening without create turns a missing key into ERROR_FILE_NOT_FOUND and gives the handle
    // used for the deletion below.
    LONG r = OpenOrCreate(parent, subKey, &raw, false, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    platform::UniqueRegKey key(raw);
    // This branch covers deleting the users key or an ancestor while user hives exist. Without
    // `tree` the deletion is refused. With it, each user hive is first deleted through a recursive
    // call on its root, which also removes the hive's files.
    if (HoldsUsersKey(full) && !UserHiveNames().empty()) {
        if (!tree)
            return Fail(ERROR_ACCESS_DENIED);
        for (const auto& sid : UserHiveNames()) {
            std::wstring name = L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" + sid;
            r = DeleteKey(HKEY_LOCAL_MACHINE, name.c_str(), true);
            if (r != ERROR_SUCCESS)
                return r;
        }
    }
    r = WithKey(raw, true, [&](Hive& hive, const std::string& path) -> LONG {
        Stmt count(hive.db, "SELECT count(*) FROM keys WHERE parent = ?");
        int rc = count.Bind(1, path).Step();
        if (rc != SQLITE_ROW)
            return FromSqlite(hive, rc);
        // Without `tree`, a single child row is enough to refuse.
        if (!tree && sqlite3_column_int(count.get(), 0) > 0)
            return Fail(ERROR_ACCESS_DENIED);
        // Everything at or below `path`: in the key order, the rows from "path\" up to "path]".
        const char* const kAll[] = {"DELETE FROM vals", "DELETE FROM keys"};
        // ']' follows the backslash directly in character order. For "A\B", the range therefore
        // takes "A\B\C" and every other path beginning "A\B\", while "A\BC" falls outside.
        const char* const kBelow[] = {
            "DELETE FROM vals WHERE key = ?1 OR (key >= ?1 || '\\' AND key < ?1 || ']')",
            "DELETE FROM keys WHERE path = ?1 OR (path >= ?1 || '\\' AND path < ?1 || ']')"};
        for (int i = 0; i < 2; ++i) {
            // An empty path occurs only at a user hive's root, since the machine root was refused
            // earlier. In that case every row goes, the root row included.
            Stmt s(hive.db, path.empty() ? kAll[i] : kBelow[i]);
            if (!path.empty())
                s.Bind(1, path);
            rc = s.Step();
            if (rc != SQLITE_DONE)
                return FromSqlite(hive, rc);
        }
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS)
        return r;
    // Deleting a user hive's root also unlinks its file and companions after the transaction has
    // committed; unlink errors are ignored.
    if (key->route.user && key->route.key.empty()) {
        std::string file = HiveFile(key->route);
        unlink(file.c_str());
        for (const char* ext : kCompanions)
            unlink((file + ext).c_str());
    }
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

}  // namespace

// Points at the static root, which RegCloseKey never deletes.
const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;

LONG RegCreateKeyExW(HKEY parent, const wchar_t* subKey, HKEY* result, DWORD* disposition) {
    return OpenOrCreate(parent, subKey, result, true, disposition);
}

LONG RegOpenKeyExW(HKEY parent, const wchar_t* subKey, HKEY* result) {
    return OpenOrCreate(parent, subKey, result, false, nullptr);
}

LONG RegCloseKey(HKEY key) {
    if (key == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (key != HKEY_LOCAL_MACHINE)
        delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* type, BYTE* data, DWORD* cbData) {
    if (data != nullptr && cbData == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // A null value name stands for the name "", the key's default value.
    std::string name = platform::ToUtf8(valueName ? valueName : L"");
    return WithKey(key, false, [&](Hive& hive, const std::string& path) -> LONG {
        Stmt s(hive.db, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
        int rc = s.Bind(1, path).Bind(2, name).Step();
        if (rc == SQLITE_DONE)
            return Fail(ERROR_FILE_NOT_FOUND);
        if (rc != SQLITE_ROW)
            return FromSqlite(hive, rc);
        auto size = static_cast<DWORD>(sqlite3_column_bytes(s.get(), 1));
        if (type)
            *type = static_cast<DWORD>(sqlite3_column_int(s.get(), 0));
        if (data == nullptr) {
            if (cbData)
                *cbData = size;
            return ERROR_SUCCESS;
        }
        // Example: a 10-byte value with a 4-byte buffer sets *cbData to 10 and returns
        // ERROR_MORE_DATA, copying nothing.
        DWORD capacity = *cbData;
        *cbData = size;
        if (capacity < size)
            return Fail(ERROR_MORE_DATA);
        if (size > 0)
            std::memcpy(data, sqlite3_column_blob(s.get(), 1), size);
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD type, const BYTE* data,
                    DWORD cbData) {
    if (data == nullptr && cbData != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string name = platform::ToUtf8(valueName ? valueName : L"");
    return WithKey(key, true, [&](Hive& hive, const std::string& path) -> LONG {
        // INSERT OR REPLACE overwrites an existing value's type and data under the same
        // case-insensitive name.
        Stmt s(hive.db, "INSERT OR REPLACE INTO vals(key, name, type, data) VALUES(?, ?, ?, ?)");
        int rc = s.Bind(1, path)
                     .Bind(2, name)
                     .Bind(3, static_cast<int>(type))
                     .BindBlob(4, data, static_cast<int>(cbData))
                     .Step();
        return rc == SQLITE_DONE ? ERROR_SUCCESS : FromSqlite(hive, rc);
    });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* valueName) {
    std::string name = platform::ToUtf8(valueName ? valueName : L"");
    return WithKey(key, true, [&](Hive& hive, const std::string& path) -> LONG {
        Stmt s(hive.db, "DELETE FROM vals WHERE key = ? AND name = ?");
        int rc = s.Bind(1, path).Bind(2, name).Step();
        if (rc != SQLITE_DONE)
            return FromSqlite(hive, rc);
        // No row removed means the value was absent.
        return sqlite3_changes(hive.db) == 0 ? Fail(ERROR_FILE_NOT_FOUND) : ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyW(HKEY parent, const wchar_t* subKey) {
    return DeleteKey(parent, subKey, false);
}

LONG RegDeleteTreeW(HKEY parent, const wchar_t* subKey) {
    return DeleteKey(parent, subKey, true);
}

LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* cchName) {
    if (name == nullptr || cchName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::wstring found;
    bool any = false;
    LONG r = WithKey(key, false, [&](Hive& hive, const std::string& path) -> LONG {
        // Subkeys of the users key are the user hive files, not rows of the machine hive.
        if (IsUsersKey(key->path)) {
            auto names = UserHiveNames();
            if (index < names.size())
                found = names[index], any = true;
            return ERROR_SUCCESS;
        }
        Stmt s(
            hive.db,
            "SELECT name FROM keys WHERE parent = ? ORDER BY name COLLATE NOCASE LIMIT 1 OFFSET ?");
        // OFFSET walks the children in NOCASE name order with one query per index, so indices
        // shift if keys are added or removed between calls.
        int rc = s.Bind(1, path).Bind(2, static_cast<int>(index)).Step();
        if (rc == SQLITE_ROW) {
            // A user owns their hive file and may have written anything into it.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            found = platform::FromUtf8(text ? text : "");
            any = true;
            return ERROR_SUCCESS;
        }
        return rc == SQLITE_DONE ? ERROR_SUCCESS : FromSqlite(hive, rc);
    });
    if (r != ERROR_SUCCESS)
        return r;
    if (!any)
        return Fail(ERROR_NO_MORE_ITEMS);
    // The capacity counts the terminator: "Win" needs *cchName of at least 4 and gets back 3. When
    // the buffer is too small, *cchName is left unchanged.
    if (found.size() + 1 > *cchName)
        return Fail(ERROR_MORE_DATA);
    std::wmemcpy(name, found.c_str(), found.size() + 1);
    *cchName = static_cast<DWORD>(found.size());
    return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values) {
    return WithKey(key, false, [&](Hive& hive, const std::string& path) -> LONG {
        if (subKeys) {
            // For the users key, the subkey count is the number of user hive files.
            if (IsUsersKey(key->path)) {
                *subKeys = static_cast<DWORD>(UserHiveNames().size());
            } else {
                Stmt s(hive.db, "SELECT count(*) FROM keys WHERE parent = ?");
                int rc = s.Bind(1, path).Step();
                if (rc != SQLITE_ROW)
                    return FromSqlite(hive, rc);
                *subKeys = static_cast<DWORD>(sqlite3_column_int(s.get(), 0));
            }
        }
        if (values) {
            Stmt s(hive.db, "SELECT count(*) FROM vals WHERE key = ?");
            int rc = s.Bind(1, path).Step();
            if (rc != SQLITE_ROW)
                return FromSqlite(hive, rc);
            *values = static_cast<DWORD>(sqlite3_column_int(s.get(), 0));
        }
        return ERROR_SUCCESS;
    });
}

LONG RegRestrictToUser(HKEY key, unsigned int uid) {
    // For a user hive, the file and each companion that exists must be a regular file of `uid` or
    // root. Root then hands each one to `uid` with group 0, and any caller sets mode 0600. The
    // first failure stops the loop, and files already handled stay changed.
    if (key == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (!key->route.user)
        return ERROR_SUCCESS;
    std::string file = HiveFile(key->route);
    for (const std::string& name :
         {file, file + kCompanions[0], file + kCompanions[1], file + kCompanions[2]}) {
        // Through a descriptor of the regular file itself: a link planted in the users folder
        // must not turn root's chown onto another file.
        // Nor may it hand the user a file someone else planted there.
        int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT)
            continue;
        if (fd < 0)
            return Fail(static_cast<LONG>(platform::SetLastErrorFromErrno()));
        const bool regular = platform::IsOwnRegularFile(fd, uid);
        bool ok = regular && (geteuid() != 0 || fchown(fd, uid, 0) == 0) && fchmod(fd, 0600) == 0;
        // errno is saved before close can change it. A file that fails the ownership check gives
        // ERROR_ACCESS_DENIED instead.
        int err = errno;
        close(fd);
        if (!ok)
            return Fail(static_cast<LONG>(regular ? platform::SetLastErrorFromErrno(err)
                                                  : ERROR_ACCESS_DENIED));
    }
    return ERROR_SUCCESS;
}
