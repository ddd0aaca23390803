// SQLite's process-wide set-up, shared by every user of SQLite in a process (the registry store
// and the file lists): serialized threading and the process's own allocator. SQLite takes both
// only before its first use, so every SQLite open in the system calls PrepareSqlite first.
//
//   if (!platform::PrepareSqlite()) return Refuse();
//   sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
#pragma once

#include <string_view>

#include "win_types.h"

namespace platform {

// Configures SQLite once per process; later calls return the first answer. Serialized
// threading, and allocation from the process heap with each block prefixed by its size rounded
// up to 8 bytes. True when one connection may be shared by several threads; false when this
// SQLite was built without thread support. When something used SQLite before the first call,
// SQLite keeps its own allocator (it takes none after its start) and the answer still holds.
[[nodiscard]] bool PrepareSqlite();

// Removes what SQLite keeps beside a database ("-journal", "-wal", "-shm"), so that a database
// made anew at `databasePath` cannot inherit a stale journal. Missing ones are no error.
// 0 or the Windows code of the first failure.
[[nodiscard]] DWORD RemoveSqliteCompanions(std::wstring_view databasePath);

}  // namespace platform
