/*
 * Exercises the registry layer through its Windows-style calls: value types and sizes, key
 * creation and case-insensitive names, sorted enumeration, deletion, and the per-user hive files
 * that back each SID-named key under the Users key. Helpers build the current user's key path and
 * move text to and from the UTF-16LE bytes that REG_SZ values hold. The hive files the tests
 * inspect live under the fixture's TempRoot, which gtest builds anew for every test, so no user
 * key exists when a test begins. Hives are opened directly with SQLite to plant bad rows, and a
 * last test runs peer processes against one value at once.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TestSupport.h"
#include "account.h"
#include "environment.h"
#include "process.h"
#include "registry.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

// Parent of the per-user keys; each child is named by a SID and stored in a hive file of its own.
const std::wstring kUsers = L"SOFTWARE\\Ravendel\\Sorvane\\Users";

std::wstring MySid() {
    // SID text of the running user; the tests treat this as the only user whose hive they create.
    return platform::SidTextOfUser(platform::CurrentUserId());
}
std::wstring MyKey() {
    return kUsers + L"\\" + MySid();
}

// Creates or opens `path`; a failure is recorded with EXPECT rather than ASSERT, so the test goes
// on with whatever handle came back, and the path is printed with the failure.
platform::UniqueRegKey Create(const std::wstring& path, HKEY parent = HKEY_LOCAL_MACHINE) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path.c_str(), &key), ERROR_SUCCESS) << platform::ToUtf8(path);
    return platform::UniqueRegKey(key);
}

LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    // The stored length is the byte count of the encoded text, not its count of characters.
    std::string bytes = platform::ToUtf16Le(text);
    return RegSetValueExW(key, name, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// Reads into a fixed 512-byte buffer, so a longer value fails with ERROR_MORE_DATA and comes back
// as an empty string; `result` gets the raw code so callers can tell a missing value from an empty
// one.
std::wstring GetText(HKEY key, const wchar_t* name, LONG* result = nullptr) {
    BYTE buffer[512];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    LONG r = RegQueryValueExW(key, name, &type, buffer, &size);
    if (result)
        *result = r;
    return r == 0 ? platform::FromUtf16Le(buffer, size) : std::wstring();
}

std::string HivePath(const TempRoot& root, const std::wstring& sid) {
    // The hive file for one SID, named after the SID text under registry/users in the temp root.
    return root.File("registry/users/" + platform::ToUtf8(sid) + ".hive");
}

class Registry : public ::testing::Test {
  protected:
    TempRoot m_root;
};

TEST_F(Registry, ValuesKeepTypeAndBytesAndReportWindowsCodes) {
    auto key = Create(MyKey() + L"\\Mirror1");
    DWORD number = 0xC0FFEE;
    BYTE blob[] = {0, 1, 2, 0, 255};
    ASSERT_EQ(SetText(key.get(), L"name", L"ミラー1"), 0);
    ASSERT_EQ(
        RegSetValueExW(key.get(), L"loglevel", REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), 0);
    ASSERT_EQ(RegSetValueExW(key.get(), L"object-id", REG_BINARY, blob, sizeof(blob)), 0);

    // Written as "name" and read as "NAME", so only the case differs.
    EXPECT_EQ(GetText(key.get(), L"NAME"), L"ミラー1");  // value names ignore case
    DWORD type = 0, size = 0;
    // A null data buffer asks only for the type and the size, here the 5 bytes of `blob`.
    ASSERT_EQ(RegQueryValueExW(key.get(), L"object-id", &type, nullptr, &size), 0);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, sizeof(blob));

    BYTE small[3];
    size = sizeof(small);
    // A 3-byte buffer is too small: the call fails but still writes the needed size, 5, into
    // `size`.
    EXPECT_EQ(RegQueryValueExW(key.get(), L"object-id", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof(blob));

    BYTE out[16];
    size = sizeof(out);
    ASSERT_EQ(RegQueryValueExW(key.get(), L"object-id", &type, out, &size), 0);
    EXPECT_EQ(std::vector<BYTE>(out, out + size), std::vector<BYTE>(blob, blob + sizeof(blob)));
    // `size` is reset because the previous read overwrote it with 5, which the next call would
    // take as the buffer's capacity.
    size = sizeof(out);
    ASSERT_EQ(RegQueryValueExW(key.get(), L"loglevel", &type, out, &size), 0);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(*reinterpret_cast<DWORD*>(out), number);

    LONG r = 0;
    GetText(key.get(), L"missing", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key.get(), L"name"), 0);
    // Deleting the same value a second time reports it missing instead of succeeding.
    EXPECT_EQ(RegDeleteValueW(key.get(), L"name"), ERROR_FILE_NOT_FOUND);
    GetText(key.get(), L"name", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, KeysOpenEnumerateAndDelete) {
    HKEY raw = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Nothing", &raw), ERROR_FILE_NOT_FOUND);
    // Before Create, even the current user's key does not exist, since no hive has been made yet.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, MyKey().c_str(), &raw), ERROR_FILE_NOT_FOUND);

    auto user = Create(MyKey());
    for (const wchar_t* name : {L"Mirror2", L"Mirror1", L"Mail1"})
        Create(name, user.get());
    // Gives Mirror1 a child so that the plain delete below has a non-empty key to refuse.
    Create(L"Mirror1\\Deep", user.get());
    DWORD disposition = 0;
    HKEY again = nullptr;
    // The lowercase spelling opens the existing Mirror1 instead of making a second key.
    ASSERT_EQ(RegCreateKeyExW(user.get(), L"mirror1", &again, &disposition), 0);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);  // key names ignore case
    platform::UniqueRegKey againGuard(again);

    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[64];
        // Reset on every round because each call overwrites `cch` with the length of the name it
        // returned.
        DWORD cch = 64;
        LONG r = RegEnumKeyExW(user.get(), i, name, &cch);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, 0);
        names.emplace_back(name, cch);
    }
    // Names come back sorted, not in the order Mirror2, Mirror1, Mail1 in which they were made.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Mail1", L"Mirror1", L"Mirror2"}));
    wchar_t tiny[3];
    DWORD cch = 3;
    // Index 1 is "Mirror1", seven characters, which cannot fit a three-character buffer.
    EXPECT_EQ(RegEnumKeyExW(user.get(), 1, tiny, &cch), ERROR_MORE_DATA);

    EXPECT_EQ(RegDeleteKeyW(user.get(), L"Mirror1"), ERROR_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteTreeW(user.get(), L"Mirror1"), 0);
    EXPECT_EQ(RegOpenKeyExW(user.get(), L"Mirror1\\Deep", &raw), ERROR_FILE_NOT_FOUND);
    // A handle on a deleted key fails rather than writing into nowhere.
    EXPECT_EQ(SetText(again, L"name", L"x"), ERROR_KEY_DELETED);
    // After the tree delete, the key itself is gone, so a plain delete finds nothing.
    EXPECT_EQ(RegDeleteKeyW(user.get(), L"Mirror1"), ERROR_FILE_NOT_FOUND);
    // A sibling whose name extends the deleted one is untouched.
    HKEY m2 = nullptr;
    EXPECT_EQ(RegOpenKeyExW(user.get(), L"Mirror2", &m2), 0);
    RegCloseKey(m2);
}

TEST_F(Registry, EachUserHasAHiveOfItsOwn) {
    {
        auto user = Create(MyKey());
        ASSERT_EQ(SetText(user.get(), L"entry", L"0"), 0);
    }
    std::string hive = HivePath(m_root, MySid());
    ASSERT_TRUE(fs::exists(hive));
    // Masking with perms::all drops the special bits, leaving only the mode, which must be owner
    // read and write alone.
    EXPECT_EQ(fs::status(hive).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    auto users = Create(kUsers);
    wchar_t name[64];
    DWORD cch = 64;
    // The Users key lists each hive as a subkey; with one user the first entry is that user's SID.
    ASSERT_EQ(RegEnumKeyExW(users.get(), 0, name, &cch), 0);
    EXPECT_EQ(std::wstring(name), MySid());
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyW(users.get(), &subKeys, nullptr), 0);
    EXPECT_EQ(subKeys, 1u);

    // A name that is not a SID never becomes a file name.
    HKEY raw = nullptr;
    // The name contains path separators and parent steps, and creating it is refused outright.
    EXPECT_EQ(RegCreateKeyExW(users.get(), L"..\\..\\etc", &raw), ERROR_INVALID_PARAMETER);

    ASSERT_EQ(RegDeleteTreeW(users.get(), MySid().c_str()), 0);
    // Deleting the user's key tree removes the hive file as well as the key.
    EXPECT_FALSE(fs::exists(hive));
    EXPECT_EQ(RegOpenKeyExW(users.get(), MySid().c_str(), &raw), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, WhatAUserWritesIntoTheirHiveCannotHurtItsReader) {
    auto user = Create(MyKey());
    std::string hive = HivePath(m_root, MySid());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hive.c_str(), &db), SQLITE_OK);
    // Plants a row with a NULL name straight into the hive's keys table, bypassing the registry
    // calls.
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO keys(path, parent, name) VALUES('x', '', NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    wchar_t name[64];
    DWORD cch = 64;
    EXPECT_EQ(RegEnumKeyExW(user.get(), 0, name, &cch), 0);
    // Enumeration returns the planted row as a zero-length name instead of failing or crashing.
    EXPECT_EQ(cch, 0u);

    // Another spelling of the same SID is no second user.
    fs::copy_file(hive, HivePath(m_root, L"S-1-22-1-01000"));
    auto users = Create(kUsers);
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyW(users.get(), &subKeys, nullptr), 0);
    EXPECT_EQ(subKeys, 1u);
}

TEST_F(Registry, DeletingAnAncestorOfTheUsersKeyDeletesEveryHive) {
    Create(MyKey() + L"\\Mirror1");
    ASSERT_TRUE(fs::exists(HivePath(m_root, MySid())));
    // Deleting an ancestor far above Users also removes every hive file beneath it.
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel"), 0);
    EXPECT_FALSE(fs::exists(HivePath(m_root, MySid())));
    HKEY raw = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, MyKey().c_str(), &raw), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, CorruptHiveIsAnErrorAndIsLeftAsItIs) {
    fs::create_directories(m_root.File("registry/users"));
    std::string hive = HivePath(m_root, MySid());
    // 4096 bytes of one repeated byte, which is not a valid hive.
    const std::string garbage(4096, '\x5A');
    std::ofstream(hive, std::ios::binary) << garbage;
    // Gives the file the same mode a real hive has, so the open is refused for its content rather
    // than its permissions.
    fs::permissions(hive, fs::perms::owner_read | fs::perms::owner_write);

    HKEY raw = nullptr;
    // Both opening and creating beneath the key report corruption instead of replacing the file.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, MyKey().c_str(), &raw), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (MyKey() + L"\\Mirror1").c_str(), &raw),
              ERROR_REGISTRY_CORRUPT);
    std::ifstream in(hive, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The garbage must be byte for byte unchanged after both failed calls.
    EXPECT_EQ(after, garbage);
}

TEST_F(Registry, ReadersInOtherProcessesSeeOnlyWholeValues) {
    Create(MyKey());
    std::string peer = test::PeerProgram("registry_peer");
    std::string sid = platform::ToUtf8(MySid());
    platform::ChildProcess writer1, writer2, reader;
    // The two writers use different byte pairs so the reader can tell which length each block must
    // have: A and C mark 3000-byte blocks, B and D 7000-byte ones.
    ASSERT_EQ(writer1.Start(peer, {"write", sid, "400", "A", "B"}), 0);
    ASSERT_EQ(writer2.Start(peer, {"write", sid, "400", "C", "D"}), 0);
    ASSERT_EQ(reader.Start(peer, {"read", sid, "800"}), 0);
    EXPECT_EQ(writer1.Wait(std::chrono::minutes(5)), 0);
    EXPECT_EQ(writer2.Wait(std::chrono::minutes(5)), 0);
    // The reader exits 0 only when every one of its 800 reads held one byte value throughout and
    // that value's own length; a mix of two writes makes it exit 1.
    EXPECT_EQ(reader.Wait(std::chrono::minutes(5)), 0);
}

}  // namespace
