// CAccountInfo: the identity of one user: the SID (binary and text form, "S-1-22-1-<uid>" for a
// user, "S-1-5-18" for root), account and domain names (the password database and the host
// name), and security attributes that grant access to the user and the service.
// A plain value: copies are independent. Not synchronised; each thread uses its own or guards it.
//
//   CAccountInfo me;                                 // the user who runs the process
//   CAccountInfo other(L"S-1-22-1-1000");           // throws a Windows code (int) when unknown
//   SetSecurity(key, SE_REGISTRY_KEY, &other, 0);
#pragma once

#include <optional>
#include <string>

#include "account.h"
#include "win_types.h"

// A security identifier in its binary form.
struct SID {
    static constexpr int kMaxSubAuthorities = 15;

    BYTE Revision = 1;
    BYTE SubAuthorityCount = 0;
    BYTE IdentifierAuthority[6] = {};
    DWORD SubAuthority[kMaxSubAuthorities] = {};
};

class CAccountInfo {
  public:
    // The user of the current process. Throws ERROR_NONE_MAPPED (as an int) when the password
    // database does not know it.
    CAccountInfo();
    // The user with this SID text. Throws (as an int) ERROR_INVALID_SID when the text is null or
    // malformed, ERROR_NONE_MAPPED when no account of this machine has that SID.
    explicit CAccountInfo(const wchar_t* sidText);

    // The SID; the object always has one.
    [[nodiscard]] const SID* GetSID() const { return &m_sid; }
    // The SID in text form, never null; valid as long as the object.
    [[nodiscard]] const wchar_t* GetStringSID() const { return m_sidText.c_str(); }
    [[nodiscard]] const wchar_t* GetAccountName() const { return m_accountName.c_str(); }
    [[nodiscard]] const wchar_t* GetDomainName() const { return m_domainName.c_str(); }
    [[nodiscard]] platform::UserId GetUserId() const { return m_uid; }

    // Not inheritable attributes whose DACL grants `accessMask` to this account and to the
    // service; they point into this object and change with the next call.
    SECURITY_ATTRIBUTES* GetAccountSA(unsigned long accessMask);

    // Whether `password` is acceptable for the account: 0, or the Windows code to show. Only the
    // length is checked: the stored form ("authinfo") holds 128 UTF-16 units.
    [[nodiscard]] int CheckPassword(const wchar_t* password) const;

    // SID text form: "S-1-" (the revision is always written as 1), the authority (hex
    // "0x%02hx…" when either high byte is set, else decimal), then "-%lu" per sub-authority.
    // `*size`: the text's length with its terminator. 0; ERROR_INSUFFICIENT_BUFFER when
    // `capacity` is below the room the SID may need (then `*size` is that room).
    static int GetTextualSid(const SID& sid, wchar_t* buffer, unsigned long capacity,
                             unsigned long& size);
    // The other way: both authority forms, at most 8 sub-authorities. Nothing for a malformed
    // text.
    static std::optional<SID> GetBinarySid(const wchar_t* text);

  private:
    void Init(platform::UserId uid);

    // What a DACL of two allowed entries amounts to here: the account's user and the service.
    struct SAcl {
        platform::UserId User;
        unsigned long AccessMask;
    };

    SID m_sid;
    std::wstring m_sidText;
    std::wstring m_accountName;
    std::wstring m_domainName;
    platform::UserId m_uid = 0;
    SAcl m_acl{};
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
};
