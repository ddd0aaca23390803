// Security of registry keys, and the account a DACL names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CAccountInfo.h"
#include "Security.h"
#include "TempRoot.h"
#include "account.h"
#include "last_error.h"
#include "registry.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// The hive file of a user's key: the only file below the root whose name holds the SID.
fs::path HiveOf(const std::string& root, const std::wstring& sid) {
    // The first regular file anywhere below the root whose name is the SID's UTF-8 text plus
    // ".hive" is returned; the walk is recursive, so the hive may sit at any depth.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename().string() == platform::ToUtf8(sid) + ".hive")
            return e.path();
    // An empty path means no hive was found, which the caller's ASSERT_FALSE turns into a failure.
    return {};
}

}  // namespace

// A default-constructed account is the current process user, and its SID text must match the
// platform's text for that user id; the SID-text constructor maps "S-1-5-18" to user id 0.
TEST(AccountInfo, CurrentUserAndSidText) {
    CAccountInfo me;
    EXPECT_EQ(me.GetUserId(), platform::CurrentUserId());
    EXPECT_EQ(std::wstring(me.GetStringSID()), platform::SidTextOfUser(platform::CurrentUserId()));
    CAccountInfo system(L"S-1-5-18");
    EXPECT_EQ(system.GetUserId(), 0u);
    EXPECT_STREQ(system.GetStringSID(), L"S-1-5-18");
    // A copy must carry its own SID text, not lose it.
    CAccountInfo copy = system;
    EXPECT_STREQ(copy.GetStringSID(), L"S-1-5-18");
}

// The constructor reports failure by throwing the Windows error code as a plain int; codeOf
// returns 0 when nothing is thrown, so a constructor that accepted the SID would fail each
// expectation.
TEST(AccountInfo, ThrowsTheWindowsCodeForABadOrUnknownSid) {
    auto codeOf = [](const wchar_t* sid) {
        try {
            CAccountInfo account(sid);
        } catch (int code) {
            return code;
        }
        return 0;
    };
    EXPECT_EQ(codeOf(L"not a sid"), static_cast<int>(ERROR_INVALID_SID));
    // A prefix ending in a dash with no number after it is malformed, like free text and a null
    // pointer.
    EXPECT_EQ(codeOf(L"S-1-22-1-"), static_cast<int>(ERROR_INVALID_SID));
    EXPECT_EQ(codeOf(nullptr), static_cast<int>(ERROR_INVALID_SID));
    // A well-formed SID that maps to no account gives ERROR_NONE_MAPPED rather than
    // ERROR_INVALID_SID.
    EXPECT_EQ(codeOf(L"S-1-22-1-3999999999"), static_cast<int>(ERROR_NONE_MAPPED));
}

TEST(Security, SetSecurityGivesAUsersHiveToThatUserAlone) {
    TempRoot root;
    CAccountInfo me;
    std::wstring path = std::wstring(L"SOFTWARE\\Ravendel\\Sorvane\\Users\\") + me.GetStringSID();
    HKEY key = nullptr;
    // The platform's three-argument RegCreateKeyExW returns 0 on success, and the key is closed by
    // UniqueRegKey at the end of the scope.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), &key), 0);
    platform::UniqueRegKey closer(key);
    DWORD one = 1;
    // A value is stored in the key before HiveOf runs, and the assertion after the search needs
    // the user's hive file to be present below the temporary root.
    ASSERT_EQ(RegSetValueExW(key, L"entry", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), 0);

    fs::path hive = HiveOf(root.Path(), me.GetStringSID());
    ASSERT_FALSE(hive.empty());
    // The hive is widened to owner read/write plus group and others read, so narrowing it by
    // SetSecurity can be seen.
    fs::permissions(hive, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    // With the user's own account, SetSecurity returns 0 and leaves only owner read and write on
    // the hive file.
    EXPECT_EQ(SetSecurity(key, SE_REGISTRY_KEY, &me, 0), 0);
    EXPECT_EQ(fs::status(hive).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The machine hive is left as it is.
    HKEY machine = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane", &machine), 0);
    platform::UniqueRegKey machineCloser(machine);
    // SetSecurity on the machine key and SetSecurityEveryone on both keys return 0, yet the user's
    // hive keeps its owner-only mode.
    EXPECT_EQ(SetSecurity(machine, SE_REGISTRY_KEY, &me, 0), 0);
    EXPECT_EQ(SetSecurityEveryone(machine, SE_REGISTRY_KEY, 0x1F003F), 0);
    EXPECT_EQ(SetSecurityEveryone(key, SE_REGISTRY_KEY, 0x1F003F), 0);
    EXPECT_EQ(fs::status(hive).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "a user's hive is never opened to everybody";
}

TEST(Security, SetSecurityFailures) {
    CAccountInfo me;
    // A null account is turned down with -1 before the handle is looked at; with an account, the
    // null handle is what fails.
    EXPECT_EQ(SetSecurity(nullptr, SE_REGISTRY_KEY, nullptr, 0), -1) << "no SID, no DACL";
    EXPECT_EQ(SetSecurity(nullptr, SE_REGISTRY_KEY, &me, 0),
              static_cast<int>(ERROR_INVALID_HANDLE));
    int dummy = 0;
    // Only SE_REGISTRY_KEY is handled: a file object gives ERROR_NOT_SUPPORTED, both as the result
    // and as the thread's last error.
    EXPECT_EQ(SetSecurity(&dummy, SE_FILE_OBJECT, &me, 0), static_cast<int>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(SetSecurityEveryone(&dummy, SE_FILE_OBJECT, 0x1F003F),
              static_cast<int>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(SetSecurityEveryone(nullptr, SE_REGISTRY_KEY, 0x1F003F),
              static_cast<int>(ERROR_INVALID_HANDLE));
}

// bInheritHandle is preset to 1 so that the later check proves GetAllUserAccessSA resets it to 0.
TEST(Security, AllUserAccessAttributesCarryANullDacl) {
    SECURITY_DESCRIPTOR sd{};
    SECURITY_ATTRIBUTES sa{};
    sa.bInheritHandle = 1;
    ASSERT_EQ(GetAllUserAccessSA(&sd, &sa), 0);
    EXPECT_EQ(sd.Revision, SECURITY_DESCRIPTOR_REVISION);
    EXPECT_EQ(sd.Control & SE_DACL_PRESENT, SE_DACL_PRESENT);
    // A present DACL that is null is what grants every user access.
    EXPECT_EQ(sd.Dacl, nullptr);
    EXPECT_EQ(sa.nLength, sizeof(SECURITY_ATTRIBUTES));
    EXPECT_EQ(sa.lpSecurityDescriptor, &sd);
    EXPECT_EQ(sa.bInheritHandle, 0);
    // A null security descriptor is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GetAllUserAccessSA(nullptr, &sa), static_cast<int>(ERROR_INVALID_PARAMETER));
    // SetOwnerInfo takes no arguments and returns 0 here.
    EXPECT_EQ(SetOwnerInfo(), 0);
}
