/*
 * Configures SQLite once per process and removes a database's companion files. The allocator keeps
 * each block's rounded size in an 8-byte header just before the pointer SQLite gets, which Size,
 * Free and Realloc reach by stepping back one word.
 */
#include "sqlite_setup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "last_error.h"
#include "text.h"

namespace {

// Every block starts with its usable size; the header keeps the block 8-byte aligned.
constexpr std::size_t kHeaderBytes = sizeof(sqlite3_int64);

// Rounds up to a multiple of 8; for example, 13 becomes (13 + 7) & ~7 = 16. SQLite also calls it
// as xRoundup.
int Roundup(int size) {
    return (size + 7) & ~7;
}

sqlite3_int64* HeaderOf(void* block) {
    return static_cast<sqlite3_int64*>(block) - 1;
}

// For 13 bytes, this asks malloc for 8 + 16 = 24 bytes, writes 16 into the header and returns the
// address just past it.
void* Malloc(int size) {
    const int usable = Roundup(size);
    auto* header = static_cast<sqlite3_int64*>(std::malloc(kHeaderBytes + usable));
    if (header == nullptr)
        return nullptr;
    *header = usable;
    return header + 1;
}

void Free(void* block) {
    if (block != nullptr)
        std::free(HeaderOf(block));
}

void* Realloc(void* block, int size) {
    if (block == nullptr)
        return Malloc(size);
    // realloc moves the header along with the block, so the header is rewritten with the new
    // rounded size.
    const int usable = Roundup(size);
    auto* header =
        static_cast<sqlite3_int64*>(std::realloc(HeaderOf(block), kHeaderBytes + usable));
    if (header == nullptr)
        return nullptr;
    *header = usable;
    return header + 1;
}

int Size(void* block) {
    return block == nullptr ? 0 : static_cast<int>(*HeaderOf(block));
}

int Init(void*) {
    return SQLITE_OK;
}

void Shutdown(void*) {}

const sqlite3_mem_methods kHeap = {Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};

}  // namespace

namespace platform {

bool PrepareSqlite() {
    static std::once_flag once;
    static bool usable = false;
    std::call_once(once, [] {
        if (sqlite3_threadsafe() == 0)
            return;
        // Both fail with SQLITE_MISUSE once SQLite has started; its defaults then stay, and a
        // connection opened with SQLITE_OPEN_FULLMUTEX is serialized all the same.
        sqlite3_config(SQLITE_CONFIG_SERIALIZED);
        sqlite3_config(SQLITE_CONFIG_MALLOC, &kHeap);
        usable = sqlite3_initialize() == SQLITE_OK;
    });
    return usable;
}

DWORD RemoveSqliteCompanions(std::wstring_view databasePath) {
    const std::string base = ToUtf8(databasePath);
    DWORD result = ERROR_SUCCESS;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // A missing file counts as success, and only the first other failure is kept, yet every
        // suffix is still tried.
        if (unlink((base + suffix).c_str()) != 0 && errno != ENOENT && result == ERROR_SUCCESS)
            result = ErrnoToWindows(errno);
    }
    SetLastError(result);
    return result;
}

}  // namespace platform
