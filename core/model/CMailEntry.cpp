/*
 * Report-mail settings: a key set built from the mail table. GetIni reads the set from a given
 * key, and SetIni either writes it into a named subkey or deletes that subkey, depending on
 * whether a server is set.
 */
#include "CMailEntry.h"

#include "CEntryItemTable.h"

CMailEntry::CMailEntry() : CEntryAccess(CEntryItemTable::MailTable) {}

CMailEntry::~CMailEntry() = default;

int CMailEntry::GetIni(HKEY key) {
    return GetEntry(key);
}

int CMailEntry::SetIni(HKEY parent, CAccountInfo*, const wchar_t* subkeyName) {
    // Without a name the key itself would be written or deleted.
    if (subkeyName == nullptr || *subkeyName == 0)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    const wchar_t* server = GetString(L"server");
    // With no server, the subkey is removed instead of written, so stale mail settings do not stay
    // behind.
    if (server == nullptr || *server == 0)
        return ClearEntry(parent, subkeyName);
    HKEY raw = nullptr;
    const LONG r = RegCreateKeyExW(parent, subkeyName, &raw);
    if (r != ERROR_SUCCESS)
        return r;
    platform::UniqueRegKey key(raw);
    return SetEntry(key.get(), subkeyName);
}

int CMailEntry::DeleteToAll() {
    for (int i = 0; i < kMaxRecipients; ++i)
        DeleteItem(L"mailto", 0);
    return 0;
}
