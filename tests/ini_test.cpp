/*
 * Checks CAccountInfo's conversion between SID texts and binary SIDs and its user lookups, then
 * CIniControl's saving and loading under the current user's registry key. The SettingsStore
 * fixture gives each test a TempRoot and the current account. Its helpers read and write that
 * key's values directly, to see what Save stored or to plant values for Load to read. The stamp
 * tests pair two CIniControl objects, or this process and the ini_peer program: one saves and the
 * other must notice the change through CompLastSetting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CAccountInfo.h"
#include "CIniControl.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "account.h"
#include "process.h"
#include "registry.h"
#include "text.h"

namespace {

using namespace std::chrono_literals;

// Account identity ---------------------------------------------------------------------------

TEST(AccountInfo, SidTextFormsRoundTrip) {
    struct Case {
        const wchar_t* text;
        const wchar_t* canonical;  // null: refused
    };
    // Eight sub-authorities after the authority are accepted and nine are refused. 4294967296 is
    // 2^32, one past the largest 32-bit sub-authority.
    const Case cases[] = {
        {L"S-1-22-1-1000", L"S-1-22-1-1000"},
        {L"S-1-5-18", L"S-1-5-18"},
        {L"S-1-0x000000000016-1-7", L"S-1-22-1-7"},          // hex authority with zero high bytes
        {L"S-1-0x010000000000-5", L"S-1-0x010000000000-5"},  // high byte set: stays hex
        {L"S-1-5-1-2-3-4-5-6-7-8", L"S-1-5-1-2-3-4-5-6-7-8"},
        {L"S-1-5-1-2-3-4-5-6-7-8-9", nullptr},  // nine sub-authorities
        {L"S-1-5-4294967296", nullptr},
        {L"S-1-22-1-", nullptr},
        {L"S-1-22-1-10x", nullptr},
        {L"X-1-5-18", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<SID> sid = CAccountInfo::GetBinarySid(c.text);
        ASSERT_EQ(sid.has_value(), c.canonical != nullptr) << c.text;
        if (!sid)
            continue;
        wchar_t buffer[256];
        unsigned long size = 0;
        ASSERT_EQ(CAccountInfo::GetTextualSid(*sid, buffer, 256, size), 0);
        EXPECT_STREQ(buffer, c.canonical);
        // The size reported counts the terminating null.
        EXPECT_EQ(size, std::wcslen(c.canonical) + 1);
    }

    // The room rule: 15 + 12 + 12 per sub-authority + 1.
    SID two = *CAccountInfo::GetBinarySid(L"S-1-22-1-1000");
    wchar_t small[8];
    unsigned long size = 0;
    EXPECT_EQ(CAccountInfo::GetTextualSid(two, small, 8, size),
              static_cast<int>(ERROR_INSUFFICIENT_BUFFER));
    // Two sub-authorities need 15 + 12 + 24 + 1 = 52 characters, far more than the 8 given.
    EXPECT_EQ(size, 15u + 12 + 24 + 1);
}

TEST(AccountInfo, NamesComeFromThePasswordDatabase) {
    CAccountInfo me;
    EXPECT_EQ(std::wstring(me.GetStringSID()), platform::SidTextOfUser(platform::CurrentUserId()));
    EXPECT_EQ(std::wstring(me.GetAccountName()), platform::UserName(platform::CurrentUserId()));
    EXPECT_EQ(std::wstring(me.GetDomainName()), platform::HostName());

    // Another spelling of the same SID names the same user.
    std::wstring hex = L"S-1-0x000000000016-1-" + std::to_wstring(platform::CurrentUserId());
    if (platform::CurrentUserId() != 0) {
        CAccountInfo same(hex.c_str());
        EXPECT_STREQ(same.GetStringSID(), me.GetStringSID());
    }
    CAccountInfo copy = me;
    EXPECT_STREQ(copy.GetAccountName(), me.GetAccountName());

    // The constructor reports failure by throwing an int code. 0 means nothing was thrown.
    auto thrown = [](const wchar_t* text) {
        try {
            CAccountInfo account(text);
        } catch (int code) {
            return code;
        }
        return 0;
    };
    EXPECT_EQ(thrown(L"S-1-22-1-x"), static_cast<int>(ERROR_INVALID_SID));
    EXPECT_EQ(thrown(nullptr), static_cast<int>(ERROR_INVALID_SID));
    // Both SIDs are well formed, but no user maps to either.
    EXPECT_EQ(thrown(L"S-1-22-1-4000000000"), static_cast<int>(ERROR_NONE_MAPPED));
    EXPECT_EQ(thrown(L"S-1-5-32-544"), static_cast<int>(ERROR_NONE_MAPPED));

    // A password of 128 characters is accepted and one of 129 is refused.
    EXPECT_EQ(me.CheckPassword(std::wstring(128, L'p').c_str()), 0);
    EXPECT_NE(me.CheckPassword(std::wstring(129, L'p').c_str()), 0);
}

// Settings store -----------------------------------------------------------------------------

class SettingsStore : public ::testing::Test {
  protected:
    std::wstring UserKeyPath() const {
        return L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" + std::wstring(m_account.GetStringSID());
    }
    platform::UniqueRegKey UserKey() const {
        HKEY key = nullptr;
        // The user's key is opened, or created if absent, on every helper call and closed again
        // through UniqueRegKey.
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, UserKeyPath().c_str(), &key), 0);
        return platform::UniqueRegKey(key);
    }
    void WriteText(const wchar_t* name, const std::wstring& text) const {
        std::string bytes = platform::ToUtf16Le(text);
        // Two zero bytes end the UTF-16LE string.
        bytes.append(2, '\0');
        ASSERT_EQ(RegSetValueExW(UserKey().get(), name, REG_SZ,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  0);
    }
    std::wstring ReadText(const wchar_t* name) const {
        BYTE data[256];
        DWORD size = sizeof(data), type = 0;
        if (RegQueryValueExW(UserKey().get(), name, &type, data, &size) != 0)
            return L"<absent>";
        std::wstring text = platform::FromUtf16Le(data, size);
        // The text is cut at the first null, so a stored terminator does not count.
        return text.substr(0, text.find(L'\0'));
    }
    bool HasSubkey(const wchar_t* name) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(UserKey().get(), name, &key) != 0)
            return false;
        RegCloseKey(key);
        return true;
    }
    static CEntry* NewEntry(const wchar_t* name) {
        auto* entry = new CEntry();
        EXPECT_EQ(entry->AllocateUuid(), 0);
        EXPECT_EQ(entry->SetString(L"name", name), 0);
        return entry;
    }

    TempRoot m_root;
    CAccountInfo m_account;
};

TEST_F(SettingsStore, UserWhoNeverSavedIsNotUsableButGetsAStamp) {
    CIniControl ini(&m_account);
    // Load gives -1 when nothing was ever saved, but it still writes a 19-character lastsetting
    // stamp.
    EXPECT_EQ(ini.Load(0), -1);
    EXPECT_EQ(ReadText(L"lastsetting").size(), 19u);
    EXPECT_STREQ(ini.GetLastSetting(), ReadText(L"lastsetting").c_str());
    EXPECT_EQ(ini.GetEntryCount(), 0);
}

TEST_F(SettingsStore, EntriesPasswordMailAndWindowRoundTrip) {
    {
        CIniControl ini(&m_account);
        ini.AddEntry(NewEntry(L"first"));
        ini.AddEntry(NewEntry(L"second"));
        ASSERT_EQ(ini.SetPassword(std::wstring(128, L'パ').c_str()), 0);
        EXPECT_EQ(ini.SetPassword(std::wstring(129, L'x').c_str()),
                  static_cast<int>(ERROR_INVALID_PARAMETER));
        ini.GetMailEntry()->SetString(L"server", L"smtp.example.org");
        RECT rect{-10, 20, 800, 600};
        ini.SetWindowRect(&rect);
        ASSERT_EQ(ini.Save(CIniControl::SAVE_ENTRIES | CIniControl::SAVE_MAIL), 0);
    }
    BYTE blob[512];
    DWORD size = sizeof(blob), type = 0;
    ASSERT_EQ(RegQueryValueExW(UserKey().get(), L"authinfo", &type, blob, &size), 0);
    EXPECT_EQ(type, REG_BINARY);
    // The 128-character password is stored as a 256-byte binary value.
    EXPECT_EQ(size, 256u);

    CIniControl ini(&m_account);
    ASSERT_EQ(ini.Load(0), 0);
    ASSERT_EQ(ini.GetEntryCount(), 2);
    EXPECT_STREQ(ini.GetEntryAt(0)->GetString(L"name"), L"first");
    EXPECT_STREQ(ini.GetEntryAt(1)->GetString(L"name"), L"second");
    // GetEntryAt also takes an object ID and returns the same entry as its index.
    EXPECT_EQ(ini.GetEntryAt(ini.GetEntryAt(1)->GetObjectID()), ini.GetEntryAt(1));
    EXPECT_EQ(ini.GetEntryAt(2), nullptr);
    EXPECT_EQ(std::wstring(ini.GetPassword()), std::wstring(128, L'パ'));
    EXPECT_STREQ(ini.GetMailEntry()->GetString(L"server"), L"smtp.example.org");
    const RECT* rect = ini.GetWindowRect();
    EXPECT_EQ(rect->left, -10);
    EXPECT_EQ(rect->bottom, 600);

    // Fewer entries and no mail server: the surplus subkeys and "Mail1" go.
    for (int i = 0; i < 3; ++i)
        ini.AddEntry(NewEntry(L"more"));
    ASSERT_EQ(ini.Save(CIniControl::SAVE_ENTRIES), 0);
    // Five entries were saved, so a Mirror5 subkey exists.
    EXPECT_TRUE(HasSubkey(L"Mirror5"));
    // Removing from the end (index 4, the entry at 3 by ID, then index 2) leaves the lower indices
    // unchanged and keeps two entries.
    ini.RemoveEntry(4);
    ini.RemoveEntry(ini.GetEntryAt(3)->GetObjectID());
    ini.RemoveEntry(2);
    ini.GetMailEntry()->SetString(L"server", L"");
    ASSERT_EQ(ini.Save(CIniControl::SAVE_ENTRIES | CIniControl::SAVE_MAIL), 0);
    EXPECT_EQ(ReadText(L"entry"), L"2");
    EXPECT_TRUE(HasSubkey(L"Mirror2"));
    EXPECT_FALSE(HasSubkey(L"Mirror3"));
    EXPECT_FALSE(HasSubkey(L"Mirror5"));
    EXPECT_FALSE(HasSubkey(L"Mail1"));
}

TEST_F(SettingsStore, AnEntryTooLongToReadBackChangesNothingStored) {
    CIniControl ini(&m_account);
    ini.AddEntry(NewEntry(L"first"));
    ASSERT_EQ(ini.Save(CIniControl::SAVE_ENTRIES), 0);
    ini.AddEntry(NewEntry(L"second"));
    // A description one unit over kMaxStoredUnits makes the whole Save fail. The stored set keeps
    // only "first".
    ini.GetEntryAt(1)->SetString(L"description",
                                 std::wstring(CEntryAccess::kMaxStoredUnits + 1, L'x').c_str());
    EXPECT_EQ(ini.Save(CIniControl::SAVE_ENTRIES), static_cast<int>(ERROR_INVALID_DATA));

    CIniControl loaded(&m_account);
    ASSERT_EQ(loaded.Load(0), 0);
    ASSERT_EQ(loaded.GetEntryCount(), 1);
    EXPECT_STREQ(loaded.GetEntryAt(0)->GetString(L"name"), L"first");
}

TEST_F(SettingsStore, ColumnsLoadWithDefaultsAndPositions) {
    CIniControl writer(&m_account);
    // Saving the password and count lets Load return 0 instead of -1.
    ASSERT_EQ(writer.Save(CIniControl::SAVE_ENTRIES), 0);  // password and count
    WriteText(L"Column1", L"1,80");
    WriteText(L"Column3", L"0,250");
    WriteText(L"Column5", L"0");  // no width: the column's default
    WriteText(L"Column6", L"");

    CIniControl ini(&m_account);
    ASSERT_EQ(ini.Load(0), 0);
    struct Expected {
        bool visible;
        int position;
        int width;
    };
    // Visible columns are numbered 0, 1, 2, 3 in order and hidden ones get 0. Unwritten Column2,
    // Column4 and Column7 take their defaults (173, 120, 300 wide). Column5 gives its width up and
    // gets 120.
    const Expected expected[] = {{true, 0, 80},   {true, 1, 173}, {false, 0, 250}, {true, 2, 120},
                                 {false, 0, 120}, {true, 3, 120}, {false, 0, 300}};
    for (int i = 0; i < 7; ++i) {
        const CColumnSetting* c = ini.GetColumnAt(i);
        EXPECT_EQ(c->visible, expected[i].visible) << i;
        EXPECT_EQ(c->position, expected[i].position) << i;
        EXPECT_EQ(c->width, expected[i].width) << i;
    }
    EXPECT_EQ(ini.GetColumnAt(7), nullptr);

    // Columns alone do not touch the stamp.
    const std::wstring stamp = ReadText(L"lastsetting");
    // Index 6 is stored as "Column7": the value names count from 1.
    ASSERT_EQ(ini.SetColumnAt(6, 1, 0, 55), 0);
    ASSERT_EQ(ini.Save(CIniControl::SAVE_COLUMNS), 0);
    EXPECT_EQ(ReadText(L"Column7"), L"1,55");
    EXPECT_EQ(ReadText(L"lastsetting"), stamp);
}

TEST_F(SettingsStore, ZeroEntriesStillReadsMailAndDamagedCountIsBounded) {
    CIniControl writer(&m_account);
    writer.GetMailEntry()->SetString(L"server", L"mail.example.org");
    ASSERT_EQ(writer.Save(CIniControl::SAVE_MAIL | CIniControl::SAVE_ENTRIES), 0);
    CIniControl ini(&m_account);
    ASSERT_EQ(ini.Load(0), 0);
    EXPECT_EQ(ini.GetEntryCount(), 0);
    EXPECT_STREQ(ini.GetMailEntry()->GetString(L"server"), L"mail.example.org");

    // A huge damaged count still lets Load succeed, and no Mirror257 subkey appears.
    WriteText(L"entry", L"99999999");
    ASSERT_EQ(ini.Load(0), 0);
    EXPECT_FALSE(HasSubkey(L"Mirror257"));
}

TEST_F(SettingsStore, EveryEntriesSaveIsNoticedOnceByAnotherInstance) {
    // engine is built without an account. CompLastSetting gives nonzero once after the other
    // instance saves, then 0 until the next save.
    CIniControl engine;
    CIniControl settings(&m_account);
    ASSERT_EQ(settings.Save(CIniControl::SAVE_ENTRIES), 0);
    ASSERT_EQ(engine.Load(0), 0);
    EXPECT_EQ(engine.CompLastSetting(), 0);
    // Two saves within one second still give two different stamps.
    for (int i = 0; i < 2; ++i) {
        settings.AddEntry(NewEntry(L"x"));
        ASSERT_EQ(settings.Save(CIniControl::SAVE_ENTRIES), 0);
        EXPECT_NE(engine.CompLastSetting(), 0) << i;
        EXPECT_EQ(engine.CompLastSetting(), 0) << i;
        EXPECT_STREQ(engine.GetLastSetting(), settings.GetLastSetting());
    }
    // A columns-only save leaves the stamp, so nothing is noticed.
    settings.SetColumnAt(0, 0, 0, 1);
    ASSERT_EQ(settings.Save(CIniControl::SAVE_COLUMNS), 0);
    EXPECT_EQ(engine.CompLastSetting(), 0);
}

TEST_F(SettingsStore, SaveInAnotherProcessIsSeenWhole) {
    CIniControl engine;
    EXPECT_EQ(engine.Load(0), -1);
    platform::ChildProcess peer;
    ASSERT_EQ(peer.Start(test::PeerProgram("ini_peer"), {"save", "12"}), 0);
    // Polls until the peer's stamp appears. The Load that follows must already see all 12 entries
    // and the password.
    ASSERT_TRUE(test::Eventually([&] { return engine.CompLastSetting() != 0; }));
    ASSERT_EQ(engine.Load(0), 0);
    ASSERT_EQ(engine.GetEntryCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(std::wstring(engine.GetEntryAt(i)->GetString(L"name")),
                  L"peer " + std::to_wstring(i));
    EXPECT_STREQ(engine.GetPassword(), L"secret");
    EXPECT_EQ(peer.Wait(30s), 0);
}

TEST_F(SettingsStore, AddEntryWithAKnownIdentifierReplacesItInPlace) {
    CIniControl ini(&m_account);
    CEntry* first = NewEntry(L"a");
    ini.AddEntry(first);
    ini.AddEntry(NewEntry(L"b"));
    // An entry built with an existing ID replaces that entry at index 0. AddEntry returns the
    // count, which stays 2.
    auto* replacement = new CEntry(first->GetObjectID());
    replacement->SetString(L"name", L"a2");
    EXPECT_EQ(ini.AddEntry(replacement), 2);
    EXPECT_STREQ(ini.GetEntryAt(0)->GetString(L"name"), L"a2");
    EXPECT_EQ(ini.SwapEntry(0, 1), 0);
    EXPECT_STREQ(ini.GetEntryAt(1)->GetString(L"name"), L"a2");
    // An entry without an ID gets one allocated and is appended, making 3.
    EXPECT_EQ(ini.AddEntry(new CEntry()), 3);  // an identifier is allocated
    EXPECT_NE(ini.GetEntryAt(2)->GetObjectID(), nullptr);
    EXPECT_EQ(ini.ClearEntry(), 0);
    EXPECT_EQ(ini.GetEntryCount(), 0);
}

}  // namespace
