// The identifiers of the system's error events, one name each. Every
// LogErrorEvent call names its event by one of these.
#pragma once

#include "win_types.h"

// Settings or start-up data unreadable.
inline constexpr DWORD EVENT_SETTINGS_UNREADABLE = 0xC0000066;
// No entry for an object identifier.
inline constexpr DWORD EVENT_NO_ENTRY_FOR_OBJECT = 0xC0000067;
// A user's logon or engine start fails.
inline constexpr DWORD EVENT_USER_START_FAILED = 0xC0000068;
// A user's registry key is unreadable.
inline constexpr DWORD EVENT_USER_KEY_UNREADABLE = 0xC0000069;
// Unexpected failure (where: operation, step).
inline constexpr DWORD EVENT_OPERATION_FAILED = 0xC000006A;
// A worker thread's body fails ("ThreadFunc").
inline constexpr DWORD EVENT_THREAD_FAILED = 0xC000006B;
// A file list cannot be opened or created.
inline constexpr DWORD EVENT_LIST_OPEN_FAILED = 0xC000012D;
// A file-list write, flush or transaction fails.
inline constexpr DWORD EVENT_LIST_WRITE_FAILED = 0xC000012E;
// A file-list read fails.
inline constexpr DWORD EVENT_LIST_READ_FAILED = 0xC000012F;
// A file-list close fails.
inline constexpr DWORD EVENT_LIST_CLOSE_FAILED = 0xC0000130;
// A list-file cache or seek fails.
inline constexpr DWORD EVENT_LIST_CACHE_FAILED = 0xC0000131;
// List-file flush after a new block fails.
inline constexpr DWORD EVENT_LIST_BLOCK_FLUSH_FAILED = 0xC0000132;
// A list-file truncation fails.
inline constexpr DWORD EVENT_LIST_TRUNCATE_FAILED = 0xC0000133;
// A directory or file is unreachable (where: path).
inline constexpr DWORD EVENT_PATH_UNREACHABLE = 0xC00001F6;
// A network connection fails or cannot be cancelled.
inline constexpr DWORD EVENT_NETWORK_FAILED = 0xC000025B;
// A share refuses the user's own password.
inline constexpr DWORD EVENT_NETWORK_PASSWORD_REFUSED = 0xC000025C;
// Engine's shared memory or lock not created.
inline constexpr DWORD EVENT_SHARED_MEMORY_FAILED = 0xC00002BE;
// A report mail cannot be sent.
inline constexpr DWORD EVENT_MAIL_SEND_FAILED = 0xC0000321;
// An object cannot be created (where: its name).
inline constexpr DWORD EVENT_OBJECT_CREATE_FAILED = 0xC0000385;

// The text of EVENT_NO_ENTRY_FOR_OBJECT; %s is the object identifier.
inline constexpr const wchar_t* kTextNoEntryForObject = L"オブジェクト[%s]のエントリがありません。";
