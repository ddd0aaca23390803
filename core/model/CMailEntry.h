// CMailEntry: the report-mail settings: the 9 keys of the mail table, stored in the user's
// subkey "Mail1", which exists only while a mail server is set.
// Ownership: owns its keys. Threads: none of this locks; one thread at a time.
//   CMailEntry mail;
//   mail.GetIni(mailKey);
//   mail.SetString(L"server", L"smtp.example.org");
//   mail.SetIni(userKey, account, L"Mail1");
#pragma once

#include "CEntryAccess.h"

class CAccountInfo;

class CMailEntry : public CEntryAccess {
  public:
    static constexpr int kMaxRecipients = 16;

    CMailEntry();
    ~CMailEntry() override;

    // CEntryAccess::GetEntry(key).
    int GetIni(HKEY key);
    // With a server set: writes the keys into the subkey `subkeyName` of `parent` (created when
    // missing); without one: deletes that subkey. 0 or the registry's code. `account` is not used.
    int SetIni(HKEY parent, CAccountInfo* account, const wchar_t* subkeyName);
    // Removes every recipient; 0.
    int DeleteToAll();
};
