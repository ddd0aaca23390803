/*
 * Implements the Windows-style security calls on top of registry hives. Only registry keys are
 * handled, and SetSecurity is the one call that changes anything: it hands the key's hive to the
 * user named by the account's SID text. Every failure except the missing SID goes through Fail,
 * which sets the thread's last error and returns that same code.
 */
#include "Security.h"

#include <optional>

#include "CAccountInfo.h"
#include "account.h"
#include "last_error.h"
#include "registry.h"

namespace {

int Fail(DWORD code) {
    SetLastError(code);
    return static_cast<int>(code);
}

}  // namespace

int SetSecurity(HANDLE object, SE_OBJECT_TYPE type, CAccountInfo* account,
                unsigned long /*reserved*/) {
    // The checks run in this order, so a null key without a SID yields -1 rather than
    // ERROR_INVALID_HANDLE.
    if (type != SE_REGISTRY_KEY)
        return Fail(ERROR_NOT_SUPPORTED);
    // No SID: the DACL's size cannot be computed.
    const wchar_t* sid = account != nullptr ? account->GetStringSID() : nullptr;
    // This -1 leaves the thread's last error as it was, unlike the other failures.
    if (sid == nullptr)
        return -1;
    if (object == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    std::optional<platform::UserId> uid = platform::UserOfSidText(sid);
    if (!uid)
        return Fail(ERROR_INVALID_SID);
    LONG r = RegRestrictToUser(static_cast<HKEY>(object), *uid);
    return r == ERROR_SUCCESS ? 0 : Fail(static_cast<DWORD>(r));
}

int SetSecurityEveryone(HANDLE object, SE_OBJECT_TYPE type, unsigned long /*accessMask*/) {
    if (type != SE_REGISTRY_KEY)
        return Fail(ERROR_NOT_SUPPORTED);
    if (object == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    return 0;
}

int GetAllUserAccessSA(SECURITY_DESCRIPTOR* descriptor, SECURITY_ATTRIBUTES* attributes) {
    if (descriptor == nullptr || attributes == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // Only Revision, Control and Dacl are written; the descriptor's other fields keep whatever the
    // caller left there.
    descriptor->Revision = SECURITY_DESCRIPTOR_REVISION;
    descriptor->Control = SE_DACL_PRESENT;
    descriptor->Dacl = nullptr;
    attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
    attributes->lpSecurityDescriptor = descriptor;
    attributes->bInheritHandle = 0;
    return 0;
}

// Returns 0 without touching anything.
int SetOwnerInfo() {
    return 0;
}
