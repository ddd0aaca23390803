/*
 * Builds the identity of one account from a platform user id, either the process's own or the one
 * found for a SID text, and converts SIDs between their text and binary forms. The text
 * constructor parses the given text, renders it again in canonical form and looks the user up by
 * that form. Both constructors then end in Init, which fills the names and the SID text from the
 * platform and parses that text back into m_sid. GetAccountSA chains three members: the descriptor
 * points at m_acl and the attributes point at the descriptor.
 */
#include "CAccountInfo.h"

#include <cwchar>

#include "text.h"

namespace {

// "S-1-" + 48-bit authority + up to 15 × "-4294967295" + terminator, as the room rule gives it.
unsigned long TextRoom(const SID& sid) {
    return 15 + 12 + 12 * static_cast<unsigned long>(sid.SubAuthorityCount) + 1;
}

// A decimal number of at most `limit`; advances `p`. False for no digit or an overflow.
bool ParseNumber(const wchar_t*& p, unsigned long long limit, unsigned long long& value) {
    // At least one digit is required. Because the check runs after each digit, value never exceeds
    // limit×10+9, so it cannot wrap. With limit 255, "255" gives 255 and "256" fails at its last
    // digit.
    if (*p < L'0' || *p > L'9')
        return false;
    value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - L'0');
        if (value > limit)
            return false;
    }
    return true;
}

// Reads the digits of a "0x" authority, at most 12 of them, which is the 48 bits of the six
// authority bytes; a 13th digit fails. "000000000005" gives 5, and a text with no hex digit fails.
bool ParseHex(const wchar_t*& p, unsigned long long& value) {
    value = 0;
    int digits = 0;
    for (;; ++p, ++digits) {
        const wchar_t c = *p;
        unsigned d = 0;
        if (c >= L'0' && c <= L'9')
            d = static_cast<unsigned>(c - L'0');
        else if ((c | 0x20) >= L'a' && (c | 0x20) <= L'f')
            d = static_cast<unsigned>((c | 0x20) - L'a' + 10);
        else
            break;
        if (digits == 12)
            return false;
        value = value << 4 | d;
    }
    return digits > 0;
}

}  // namespace

CAccountInfo::CAccountInfo() {
    Init(platform::CurrentUserId());
}

CAccountInfo::CAccountInfo(const wchar_t* sidText) {
    // A null text never reaches the parser and is reported as an invalid SID.
    std::optional<SID> sid = sidText ? GetBinarySid(sidText) : std::nullopt;
    if (!sid)
        throw static_cast<int>(ERROR_INVALID_SID);
    // Sized for the most sub-authorities a SID can hold, so the room check in GetTextualSid always
    // passes here. Rendering again normalises the spelling: "s-1-0x000000000016-1-1000" is looked
    // up as "S-1-22-1-1000".
    wchar_t canonical[15 + 12 + 12 * SID::kMaxSubAuthorities + 1];
    unsigned long size = 0;
    GetTextualSid(*sid, canonical, std::size(canonical), size);
    std::optional<platform::UserId> uid = platform::UserOfSidText(canonical);
    if (!uid)
        throw static_cast<int>(ERROR_NONE_MAPPED);
    Init(*uid);
}

void CAccountInfo::Init(platform::UserId uid) {
    m_uid = uid;
    m_accountName = platform::UserName(uid);
    if (m_accountName.empty())
        throw static_cast<int>(ERROR_NONE_MAPPED);
    m_domainName = platform::HostName();
    m_sidText = platform::SidTextOfUser(uid);
    // When the platform's text does not parse, m_sid keeps its default value: revision 1, a zero
    // authority and no sub-authorities.
    if (std::optional<SID> sid = GetBinarySid(m_sidText.c_str()))
        m_sid = *sid;
}

SECURITY_ATTRIBUTES* CAccountInfo::GetAccountSA(unsigned long accessMask) {
    // Each call rebuilds all three members in this order, so earlier returned pointers see the new
    // mask.
    m_acl = {m_uid, accessMask};
    m_descriptor = {SECURITY_DESCRIPTOR_REVISION, SE_DACL_PRESENT, &m_acl};
    m_attributes = {sizeof(SECURITY_ATTRIBUTES), &m_descriptor, 0};
    return &m_attributes;
}

int CAccountInfo::CheckPassword(const wchar_t* password) const {
    // A null password passes. 128 UTF-16 units pass and 129 fail.
    if (password != nullptr && platform::Utf16Length(password) > 128)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    return 0;
}

int CAccountInfo::GetTextualSid(const SID& sid, wchar_t* buffer, unsigned long capacity,
                                unsigned long& size) {
    // The room depends on the SID's sub-authority count, not on the length of the text it will
    // produce, so a short text still needs the full room.
    if (capacity < TextRoom(sid) || buffer == nullptr) {
        size = TextRoom(sid);
        return static_cast<int>(ERROR_INSUFFICIENT_BUFFER);
    }
    const BYTE* a = sid.IdentifierAuthority;
    int n = 0;
    if (a[0] != 0 || a[1] != 0) {
        n = std::swprintf(buffer, capacity, L"S-1-0x%02hx%02hx%02hx%02hx%02hx%02hx",
                          static_cast<unsigned short>(a[0]), static_cast<unsigned short>(a[1]),
                          static_cast<unsigned short>(a[2]), static_cast<unsigned short>(a[3]),
                          static_cast<unsigned short>(a[4]), static_cast<unsigned short>(a[5]));
    } else {
        // The low four authority bytes are taken big-endian. Bytes {0,0,0,0,0,5} with one
        // sub-authority 18 give "S-1-5-18", and size becomes 9.
        const unsigned long low = static_cast<unsigned long>(a[2]) << 24 |
                                  static_cast<unsigned long>(a[3]) << 16 |
                                  static_cast<unsigned long>(a[4]) << 8 | a[5];
        n = std::swprintf(buffer, capacity, L"S-1-%lu", low);
    }
    // Each swprintf writes at the end of the previous one; n counts characters without the
    // terminator.
    for (int i = 0; i < sid.SubAuthorityCount && i < SID::kMaxSubAuthorities; ++i)
        n += std::swprintf(buffer + n, capacity - static_cast<unsigned long>(n), L"-%lu",
                           static_cast<unsigned long>(sid.SubAuthority[i]));
    size = static_cast<unsigned long>(n) + 1;
    return 0;
}

std::optional<SID> CAccountInfo::GetBinarySid(const wchar_t* text) {
    if (text == nullptr || (text[0] != L'S' && text[0] != L's') || text[1] != L'-')
        return std::nullopt;
    const wchar_t* p = text + 2;
    unsigned long long value = 0;
    // The revision must be 0–255 and must be followed by '-'.
    if (!ParseNumber(p, 255, value) || *p++ != L'-')
        return std::nullopt;
    SID sid;
    sid.Revision = static_cast<BYTE>(value);
    unsigned long long authority = 0;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        p += 2;
        if (!ParseHex(p, authority))
            return std::nullopt;
    } else if (!ParseNumber(p, 0xFFFFFFFFull, authority)) {
        return std::nullopt;
    }
    // The authority is stored big-endian in the six bytes, so a decimal authority fills only the
    // low four bytes.
    for (int i = 0; i < 6; ++i)
        sid.IdentifierAuthority[i] = static_cast<BYTE>(authority >> (8 * (5 - i)));
    while (*p == L'-') {
        ++p;
        // A ninth sub-authority makes the text fail, as does a value above 0xFFFFFFFF.
        if (sid.SubAuthorityCount == 8 || !ParseNumber(p, 0xFFFFFFFFull, value))
            return std::nullopt;
        sid.SubAuthority[sid.SubAuthorityCount++] = static_cast<DWORD>(value);
    }
    // Any character left after the last sub-authority makes the whole text malformed.
    if (*p != 0)
        return std::nullopt;
    return sid;
}
