// CAccountInfo: the identity of one user: the SID in text form ("S-1-22-1-<uid>",
// "S-1-5-18" for root) and the user id it stands for: what the security functions need so far;
// account names, GetSID, GetAccountSA and CheckPassword come with the settings store.
// A plain value: copies are independent. Not synchronised; each thread uses its own or guards it.
//
//   CAccountInfo me;                                 // the user who runs the process
//   CAccountInfo other(L"S-1-22-1-1000");           // throws a Windows code (int) when unknown
//   SetSecurity(key, SE_REGISTRY_KEY, &other, 0);
#pragma once

#include <string>

#include "account.h"

class CAccountInfo {
  public:
    // The user of the current process.
    CAccountInfo();
    // The user with this SID text. Throws (as an int) ERROR_INVALID_SID when the text is null or
    // not a user SID of this machine, ERROR_NONE_MAPPED when no account has that SID.
    explicit CAccountInfo(const wchar_t* sidText);

    // The SID in text form; never null here (every CAccountInfo has a SID). Valid as long as the
    // object.
    [[nodiscard]] const wchar_t* GetStringSID() const { return m_sidText.c_str(); }
    [[nodiscard]] platform::UserId GetUserId() const { return m_uid; }

  private:
    platform::UserId m_uid;
    std::wstring m_sidText;
};
