/*
 * Maps between POSIX user ids and Windows-style SID texts, and reads account and host names. Root
 * becomes the system SID and every other uid the user prefix followed by its decimal number;
 * UserOfSidText reverses exactly that mapping.
 */
#include "account.h"

#include <pwd.h>
#include <unistd.h>

#include <cwchar>
#include <vector>

#include "text.h"

namespace platform {

namespace {
constexpr std::wstring_view kSystemSid = L"S-1-5-18";
constexpr std::wstring_view kUserSidPrefix = L"S-1-22-1-";
}  // namespace

UserId CurrentUserId() {
    return geteuid();
}

std::wstring SidTextOfUser(UserId uid) {
    if (uid == 0)
        return std::wstring(kSystemSid);
    return std::wstring(kUserSidPrefix) + std::to_wstring(uid);
}

std::optional<UserId> UserOfSidText(std::wstring_view sid) {
    if (sid == kSystemSid)
        return 0;
    if (sid.substr(0, kUserSidPrefix.size()) != kUserSidPrefix)
        return std::nullopt;
    std::wstring_view digits = sid.substr(kUserSidPrefix.size());
    // Ten digits at most keep the value below 10^10, so the unsigned long long cannot overflow
    // before the range check below.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    unsigned long long v = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - L'0');
    }
    // Zero is refused because root is written only as the system SID, so each uid has one text;
    // "4294967295" has ten digits but is above the limit.
    if (v == 0 || v > 0xFFFFFFFEull)
        return std::nullopt;
    return static_cast<UserId>(v);
}

std::wstring UserName(UserId uid) {
    passwd pw{};
    passwd* result = nullptr;
    // A fixed 16 KiB buffer: an entry needing more makes getpwuid_r fail, and the name comes back
    // empty.
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &result) != 0 || result == nullptr)
        return {};
    return FromUtf8(pw.pw_name);
}

std::wstring HostName() {
    char buffer[256] = {};
    // One byte less than the buffer keeps the final zero from initialisation, so the text ends
    // even if a long name is cut without a terminator.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        return {};
    return FromUtf8(buffer);
}

}  // namespace platform
