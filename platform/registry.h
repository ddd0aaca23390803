// The registry store: keys, subkeys and typed values under HKEY_LOCAL_MACHINE, with the Windows
// result codes. Key paths use "\" whatever the file system's separator; key and value names
// compare without regard to ASCII case, as on Windows.
//
// Storage: SQLite files under the machine root. The key "SOFTWARE\Ravendel\Sorvane\Users\<SID>"
// of every user and all below it live in a hive file of that user's own (owner the user, mode
// 0600); the rest in the machine hive. Each call is one SQLite transaction, so other processes
// see a value whole or not at all. A hive that cannot be read as a store gives
// ERROR_REGISTRY_CORRUPT (and an event); it is never overwritten.
//
// Text values (REG_SZ, REG_EXPAND_SZ) carry UTF-16LE bytes, exactly as on Windows: callers
// convert with platform::ToUtf16Le / FromUtf16Le.
//
// Handles: a handle may be shared by threads; each call on it is serialised.
//   HKEY key;
//   if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane", &key) == 0) {
//       RegSetValueExW(key, L"SVBase", REG_SZ, bytes, size);  RegCloseKey(key); }
#pragma once

#include <memory>
#include <string>

#include "win_types.h"

struct SRegKey;
using HKEY = SRegKey*;

extern const HKEY HKEY_LOCAL_MACHINE;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens `subKey` of `parent` (null or empty: a new handle on `parent` itself), creating it and
// every missing level. `disposition` (optional) tells which happened.
[[nodiscard]] LONG RegCreateKeyExW(HKEY parent, const wchar_t* subKey, HKEY* result,
                                   DWORD* disposition = nullptr);
// Opens an existing key: ERROR_FILE_NOT_FOUND when it does not exist.
[[nodiscard]] LONG RegOpenKeyExW(HKEY parent, const wchar_t* subKey, HKEY* result);
LONG RegCloseKey(HKEY key);

// As on Windows: absent value ERROR_FILE_NOT_FOUND; `data` null gives only the size; a buffer
// smaller than the data gives ERROR_MORE_DATA with the needed size in `*cbData`.
[[nodiscard]] LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* type, BYTE* data,
                                    DWORD* cbData);
[[nodiscard]] LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD type, const BYTE* data,
                                  DWORD cbData);
// ERROR_FILE_NOT_FOUND when the value is absent.
[[nodiscard]] LONG RegDeleteValueW(HKEY key, const wchar_t* valueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
[[nodiscard]] LONG RegDeleteKeyW(HKEY parent, const wchar_t* subKey);
// Deletes a key with all its subkeys and values.
[[nodiscard]] LONG RegDeleteTreeW(HKEY parent, const wchar_t* subKey);
// Name of subkey number `index` (in name order); ERROR_NO_MORE_ITEMS past the last.
// `*cchName` holds the capacity in characters with the terminator, and gets the length without.
[[nodiscard]] LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* cchName);
[[nodiscard]] LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values);

// Gives the key's storage to `uid` alone (and root): a user's hive becomes owned by that user,
// mode 0600. Keys of the machine hive are readable by all users and writable by its owner; for
// them this changes nothing. 0 or a Windows code.
[[nodiscard]] LONG RegRestrictToUser(HKEY key, unsigned int uid);

namespace platform {

// Closes a key on scope exit.
struct RegKeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueRegKey = std::unique_ptr<SRegKey, RegKeyCloser>;

}  // namespace platform
