// Security of registry keys and other objects, in the Windows form. What a DACL
// amounts to here (DESIGN.md): a user's registry key lives in a hive file of its own, so giving
// the key to "the system and the user" makes that hive the user's alone (owner the user, mode
// 0600, root keeps access); keys of the machine hive are readable by all and need nothing.
// SE_OBJECT_TYPE, SECURITY_DESCRIPTOR and SECURITY_ATTRIBUTES are in win_types.h. No state.
//
//   HKEY key = ...;   // "SOFTWARE\Ravendel\Sorvane\Users\<SID>" or below
//   if (int r = SetSecurity(key, SE_REGISTRY_KEY, &account, 0); r != 0) return r;
#pragma once

#include "win_types.h"

class CAccountInfo;

// Full access (0x1F003F) for the local system account and `account` alone. For SE_REGISTRY_KEY
// (`object` is an HKEY): RegRestrictToUser with the user of the account's SID text. Returns 0;
// -1 when the account has no SID (null account or SID text); ERROR_INVALID_SID when the SID
// text stands for no user of this machine; ERROR_INVALID_HANDLE for a null key; the registry's
// code when the hive cannot be given to the user; ERROR_NOT_SUPPORTED for other object types
// (the platform has no handles for them). The fourth argument is not used. A non-zero result is
// also the thread's last error (but -1).
[[nodiscard]] int SetSecurity(HANDLE object, SE_OBJECT_TYPE type, CAccountInfo* account,
                              unsigned long reserved);

// One entry granting `accessMask` to Everyone. For SE_REGISTRY_KEY: 0 and nothing changes (the
// machine hive is readable by all already, and a user's hive must never be opened to all).
// ERROR_INVALID_HANDLE for a null key, ERROR_NOT_SUPPORTED for other object types.
[[nodiscard]] int SetSecurityEveryone(HANDLE object, SE_OBJECT_TYPE type, unsigned long accessMask);

// `descriptor` gets a null DACL (access for everybody); `attributes` points at it, not
// inheritable. 0, or ERROR_INVALID_PARAMETER for a null argument.
[[nodiscard]] int GetAllUserAccessSA(SECURITY_DESCRIPTOR* descriptor,
                                     SECURITY_ATTRIBUTES* attributes);

// Does nothing; returns 0.
int SetOwnerInfo();
