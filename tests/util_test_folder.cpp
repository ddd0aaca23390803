// The install folder from the registry and the data folders.
#include <gtest/gtest.h>

#include <string>

#include "FolderPaths.h"
#include "TempRoot.h"
#include "environment.h"
#include "registry.h"
#include "text.h"

namespace {

class Folders : public ::testing::Test {
  protected:
    // Writes SVBase under HKLM SOFTWARE\Ravendel\Sorvane as UTF-16LE of the given type; the
    // fixture's TempRoot keeps these keys apart per test.
    void SetBase(const std::wstring& value, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane", &key), 0);
        // Closes the key when SetBase leaves, also on an early return from a failed ASSERT.
        platform::UniqueRegKey closer(key);
        std::string bytes = platform::ToUtf16Le(value);
        bytes.append(2, '\0');  // as Windows programs store REG_SZ: with the terminator
        ASSERT_EQ(RegSetValueExW(key, L"SVBase", type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  0);
    }
    TempRoot m_root;
};

}  // namespace

TEST_F(Folders, CommandPathGetsOneTrailingSeparator) {
    SetBase(L"/opt/sorvane");
    ASSERT_NE(GetCommandPath(), nullptr);
    EXPECT_STREQ(GetCommandPath(), L"/opt/sorvane/");
    SetBase(L"/opt/ソルヴァン/");
    // A separator already present is kept as one, not doubled.
    EXPECT_STREQ(GetCommandPath(), L"/opt/ソルヴァン/");
}

TEST_F(Folders, CommandPathIsNullWhenItCannotBeRead) {
    // Relies on a fresh root per test, in which no key has been written yet.
    EXPECT_EQ(GetCommandPath(), nullptr) << "no key";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane", &key), 0);
    RegCloseKey(key);
    EXPECT_EQ(GetCommandPath(), nullptr) << "no value";
    SetBase(L"");
    EXPECT_EQ(GetCommandPath(), nullptr) << "empty value";
    SetBase(L"/opt/x", REG_BINARY);
    EXPECT_EQ(GetCommandPath(), nullptr) << "not a text";
}

TEST_F(Folders, CommandPathTakesAtMost260Characters) {
    // 260 characters: '/' plus 259 letters; read back with the separator it is 261, and one more
    // letter gives null.
    std::wstring longest = L"/" + std::wstring(259, L'a');
    SetBase(longest);
    ASSERT_NE(GetCommandPath(), nullptr);
    EXPECT_EQ(std::wstring(GetCommandPath()), longest + L"/");
    SetBase(longest + L"b");
    EXPECT_EQ(GetCommandPath(), nullptr);
}

TEST_F(Folders, UserAndSpecialFoldersEndWithTheSeparator) {
    std::wstring user = platform::FromUtf8(platform::UserDataFolder());
    EXPECT_EQ(std::wstring(GetUserFolderPath()), user + L"/");
    // The special folder is the test's root itself, with a separator added.
    EXPECT_EQ(std::wstring(GetSpecialFolderPath()), platform::FromUtf8(m_root.Path()) + L"/");
}
