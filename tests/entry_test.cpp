/*
 * Checks how an entry object and its mail variant hold settings in memory and store them in
 * registry keys. The plain tests cover table defaults, how list indexes grow or are refused, which
 * sentinel each getter returns on a bad key, copy and identifier rules, and packing credentials
 * into an encrypted blob through CCrypt. The EntryRegistry fixture creates a per-user key with a
 * child key "Mirror1" before each test. Its Put and Get helpers write and read raw value bytes, so
 * each test controls the exact stored form and can check it. TempRoot supplies file paths for the
 * list-file (dic) tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CCrypt.h"
#include "CEntry.h"
#include "CMailEntry.h"
#include "TempRoot.h"
#include "account.h"
#include "registry.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// Entry defaults and in-memory access --------------------------------------------------------

TEST(Entry, FreshEntryHasTableDefaults) {
    // Each table below pairs a key with the value a fresh entry must report, and the key is
    // streamed so a failure names its row.
    CEntry entry;
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> texts = {
        {L"direction", L"1to2"},  {L"loglocale", L"UNICODE"},
        {L"srchistory", L"None"}, {L"dstremoval", L"Event"},
        {L"srctype", L"Folder"},  {L"trush", L"False"},
        {L"name", L""},           {L"srcuser", L""}};
    for (auto [key, value] : texts)
        EXPECT_STREQ(entry.GetString(key), value) << key;
    const std::vector<std::pair<const wchar_t*, int>> numbers = {
        {L"loglevel", 7}, {L"version", 1}, {L"dsthistcount", 0}, {L"differencetime", 0}};
    for (auto [key, value] : numbers)
        EXPECT_EQ(entry.GetInt(key), value) << key;
    const std::vector<std::pair<const wchar_t*, int>> flags = {{L"enable", 1},
                                                               {L"copyhiddenfile", 1},
                                                               {L"copysystemfile", 1},
                                                               {L"recreate", 0},
                                                               {L"dispersion", 0}};
    // EXPECT_EQ against 1 means these defaults must be exactly 1, not merely non-zero.
    for (auto [key, value] : flags)
        EXPECT_EQ(entry.GetBool(key), value) << key;
    // A fresh entry starts with an empty except list and no object identifier until one is
    // allocated, copied or loaded.
    EXPECT_EQ(entry.GetCount(L"except"), 0);
    EXPECT_EQ(entry.GetObjectID(), nullptr);

    // The mail variant has its own defaults: port 25, version 1 and no mailto items.
    CMailEntry mail;
    EXPECT_EQ(mail.GetInt(L"portnum"), 25);
    EXPECT_EQ(mail.GetInt(L"version"), 1);
    EXPECT_EQ(mail.GetCount(L"mailto"), 0);
}

TEST(Entry, ListItemsAppendOneAtATime) {
    CEntry entry;
    // Passing the current count as the index appends, and 0 reports success.
    EXPECT_EQ(entry.SetString(L"except", entry.GetCount(L"except"), L"file,*.a"), 0);
    EXPECT_EQ(entry.SetString(L"except", entry.GetCount(L"except"), L"file,*.b"), 0);
    // Item 5 of a two-item list becomes item 2.
    EXPECT_EQ(entry.SetString(L"except", 5, L"file,*.c"), 0);
    // The item requested at index 5 was placed at index 2, so indexes stay 0..2 with no gaps.
    EXPECT_EQ(entry.GetCount(L"except"), 3);
    EXPECT_STREQ(entry.GetString(L"except", 2), L"file,*.c");
    // Reading past the end appends one empty item.
    EXPECT_STREQ(entry.GetString(L"except", 7), L"");
    // Reading index 7 with three items added exactly one empty item (count 4), not five.
    EXPECT_EQ(entry.GetCount(L"except"), 4);

    // Deleting index 0 shifts later items down, so "file,*.b" moves to index 0.
    EXPECT_EQ(entry.DeleteItem(L"except", 0), 0);
    EXPECT_STREQ(entry.GetString(L"except", 0), L"file,*.b");
    // After the delete the count is 3, so index 3 is past the end and the call returns -1.
    EXPECT_EQ(entry.DeleteItem(L"except", 3), -1);  // not an item any more

    // A list holds no more than its registry limit, which is all a save keeps.
    for (int i = entry.GetCount(L"except"); i < 128; ++i)
        entry.SetExceptAt(i, 1, L"x");
    // SetExceptAt with 1 as its second argument stores text in the "file,..." form (see the copy
    // test), and the loop fills the list to exactly 128.
    EXPECT_EQ(entry.GetCount(L"except"), 128);
    // At the 128-item cap an append at index 128 fails with -1, and GetItem there returns null
    // without growing the list, so the count stays 128.
    EXPECT_EQ(entry.SetString(L"except", 128, L"file,lost"), -1);
    EXPECT_EQ(entry.GetItem(L"except", 128), nullptr);
    EXPECT_EQ(entry.GetCount(L"except"), 128);
}

// Setters return -1 on an unknown or mismatched key. Scalar getters return 0, while indexed and
// count getters return -1. Callers must therefore test the sentinel that belongs to the getter
// they call.
TEST(Entry, UnknownKeysAndTypeMismatches) {
    CEntry entry;
    struct Case {
        const char* what;
        // Every lambda captures the same entry by reference, so the rows run against one entry in
        // table order.
        std::function<int()> call;
        int expected;
    };
    // The last row shows key lookup is case-sensitive: "Enable" is unknown, so it reads 0 even
    // though "enable" defaults to 1.
    const std::vector<Case> cases = {
        {"SetBool on text", [&] { return entry.SetBool(L"src", 1); }, -1},
        {"SetString on bool", [&] { return entry.SetString(L"enable", L"x"); }, -1},
        {"SetString on list", [&] { return entry.SetString(L"except", L"x"); }, -1},
        {"SetInt on unknown", [&] { return entry.SetInt(L"nokey", 1); }, -1},
        {"GetInt unknown", [&] { return entry.GetInt(L"nokey"); }, 0},
        {"GetInt on text", [&] { return entry.GetInt(L"src"); }, 0},
        {"indexed GetInt unknown", [&] { return entry.GetInt(L"nokey", 0); }, -1},
        {"indexed GetInt on text list", [&] { return entry.GetInt(L"except", 0); }, -1},
        {"GetBool unknown", [&] { return entry.GetBool(L"nokey"); }, 0},
        {"GetCount unknown", [&] { return entry.GetCount(L"nokey"); }, -1},
        {"GetCount single", [&] { return entry.GetCount(L"src"); }, -1},
        {"DeleteItem unknown", [&] { return entry.DeleteItem(L"nokey", -1); }, -1},
        {"DeleteItem empty list", [&] { return entry.DeleteItem(L"timer", 0); }, -1},
        {"key case", [&] { return entry.GetBool(L"Enable"); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
    // String getters report an unknown key, a type mismatch or an index on a single-value key with
    // nullptr rather than an empty string.
    EXPECT_EQ(entry.GetString(L"nokey"), nullptr);
    EXPECT_EQ(entry.GetString(L"enable"), nullptr);
    EXPECT_EQ(entry.GetString(L"src", 0), nullptr);
    EXPECT_EQ(entry.GetItem(L"nokey", 0), nullptr);

    entry.SetString(L"src", L"/data");
    // Index -1 addresses a single value: DeleteItem clears it to empty text instead of failing.
    EXPECT_EQ(entry.DeleteItem(L"src", -1), 0);
    EXPECT_STREQ(entry.GetString(L"src"), L"");
}

// CopyEntry keeps the destination's own identifier, while CopyWithObjID also takes the source's.
// Both replace list contents wholesale.
TEST(Entry, CopiesTakeKeysAndChooseTheIdentifier) {
    CEntry from;
    ASSERT_EQ(from.AllocateUuid(), 0);
    from.SetString(L"name", L"docs");
    from.SetExceptAt(0, 1, L"*.tmp");

    CEntry into;
    ASSERT_EQ(into.AllocateUuid(), 0);
    const std::wstring ownId = into.GetObjectID();
    // The destination gets four items so that a copy shrinking the list to one is visible.
    for (int i = 0; i < 4; ++i)
        into.SetExceptAt(i, 2, L"old");

    into.CopyEntry(&from);
    EXPECT_EQ(into.GetObjectID(), ownId);
    EXPECT_EQ(into.GetCount(L"except"), 1);
    EXPECT_STREQ(into.GetString(L"name"), L"docs");

    // Items 1..3 are refilled so the second copy must also replace, not merge, the list.
    for (int i = 1; i < 4; ++i)
        into.SetExceptAt(i, 2, L"old");
    into.CopyWithObjID(&from);
    EXPECT_EQ(into.GetCount(L"except"), 1);
    // The source item set with SetExceptAt(0, 1, "*.tmp") reads back as "file,*.tmp".
    EXPECT_STREQ(into.GetString(L"except", 0), L"file,*.tmp");
    EXPECT_STREQ(into.GetObjectID(), from.GetObjectID());

    CEntry fresh;
    // With no identifier of its own, the destination gets a new one instead of the source's.
    fresh.CopyEntry(&from);  // a new entry gets an identifier of its own
    ASSERT_NE(fresh.GetObjectID(), nullptr);
    EXPECT_STRNE(fresh.GetObjectID(), from.GetObjectID());

    // The copy constructor carries the identifier but keeps values independent: renaming the copy
    // leaves the source's "docs".
    CEntry copied(from);
    EXPECT_STREQ(copied.GetObjectID(), from.GetObjectID());
    copied.SetString(L"name", L"changed");
    EXPECT_STREQ(from.GetString(L"name"), L"docs");

    // Constructing from text parses it as an identifier, and text not in that form leaves the
    // identifier null.
    CEntry parsed(from.GetObjectID());
    EXPECT_STREQ(parsed.GetObjectID(), from.GetObjectID());
    EXPECT_EQ(CEntry(L"not an id").GetObjectID(), nullptr);
}

// Credentials blob ---------------------------------------------------------------------------

TEST(EntryAuth, BlobSplitsBack) {
    // Each case packs domain, user and password into an encrypted blob and splits it back. The
    // stored text uses backslash and tab between parts (see the credentials test), so the password
    // "p\q\tr" checks that both characters survive inside the password. The last case is all
    // empty.
    struct Case {
        const wchar_t* domain;
        const wchar_t* user;
        const wchar_t* pass;
    };
    for (const Case& c :
         {Case{L"", L"u", L"p"}, Case{L"dom", L"u", L"p\\q\tr"}, Case{L"", L"", L""}}) {
        // The blob is sized to CCrypt::kMaxBlock. Length starts at -1 so the split uses the length
        // MakeUserAuth wrote.
        char blob[CCrypt::kMaxBlock];
        long length = -1;
        ASSERT_EQ(CEntry::MakeUserAuth(c.domain, c.user, c.pass, blob, &length), 0);
        wchar_t d[128], u[128], p[128];
        // Output sizes are counts of wide characters, 128 for each part.
        ASSERT_EQ(CEntry::GetUserAuth(blob, length, d, 128, u, 128, p, 128), 0);
        EXPECT_STREQ(d, c.domain);
        EXPECT_STREQ(u, c.user);
        EXPECT_STREQ(p, c.pass);
    }
}

TEST(EntryAuth, OddBlobsAndBuffers) {
    // The outputs are preset to "zz" so that clearing them to empty is observable. A null blob of
    // length 0 succeeds with empty outputs.
    wchar_t d[4] = L"zz", u[4] = L"zz", p[4] = L"zz";
    EXPECT_EQ(CEntry::GetUserAuth(nullptr, 0, d, 4, u, 4, p, 4), 0);
    EXPECT_STREQ(u, L"");

    // No tab: nothing found, outputs empty.
    const std::string noTab = platform::ToUtf16Le(L"user");
    std::vector<char> blob(noTab.size());
    int length = static_cast<int>(noTab.size());
    // Encrypt turns the UTF-16LE text into a buffer of the same byte size, with the length passed
    // in and out in bytes.
    ASSERT_EQ(CCrypt().Encrypt(noTab.data(), blob.data(), &length), 0);
    // u is dirtied again so the next call must clear it itself.
    u[0] = L'z';
    EXPECT_EQ(CEntry::GetUserAuth(blob.data(), length, d, 4, u, 4, p, 4), 0);
    EXPECT_STREQ(u, L"");

    // Parts longer than the buffer are cut, never overrun.
    char made[CCrypt::kMaxBlock];
    long madeLength = 0;
    ASSERT_EQ(CEntry::MakeUserAuth(L"domain", L"user", L"password", made, &madeLength), 0);
    // A size of 4 keeps 3 characters plus the terminator: "domain" becomes "dom" and "password"
    // becomes "pas".
    EXPECT_EQ(CEntry::GetUserAuth(made, madeLength, d, 4, u, 4, p, 4), 0);
    EXPECT_STREQ(d, L"dom");
    EXPECT_STREQ(p, L"pas");

    // A zero size or a null output buffer rejects the call with -1.
    EXPECT_EQ(CEntry::GetUserAuth(made, madeLength, d, 0, u, 4, p, 4), -1);
    EXPECT_EQ(CEntry::GetUserAuth(made, madeLength, d, 4, nullptr, 4, p, 4), -1);

    // A text that no block can hold is refused, not cut or overrun.
    const std::wstring tooLong(CEntry::kMaxAuthText, L'x');
    EXPECT_EQ(CEntry::MakeUserAuth(L"", L"u", tooLong.c_str(), made, &madeLength),
              static_cast<int>(ERROR_INVALID_PARAMETER));
    // madeLength held the earlier blob's size from the previous call. The refusal resets it to 0,
    // so a stale length cannot be reused.
    EXPECT_EQ(madeLength, 0);
}

// Registry -----------------------------------------------------------------------------------

struct SValue {
    // The type and raw bytes of a registry value as read back, with no terminator added or
    // removed.
    DWORD type;
    std::string data;
};

// Before each test the fixture creates the user key, named by the current user's SID text, and its
// child "Mirror1", both held in UniqueRegKey handles. root supplies file paths for the list tests.
class EntryRegistry : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::wstring userPath = L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" +
                                      platform::SidTextOfUser(platform::CurrentUserId());
        HKEY raw = nullptr;
        // The platform's RegCreateKeyExW form used here reports success as 0 and hands back the
        // key through raw.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, userPath.c_str(), &raw), 0);
        user.reset(raw);
        ASSERT_EQ(RegCreateKeyExW(user.get(), L"Mirror1", &raw), 0);
        mirror.reset(raw);
    }

    // Writes bytes exactly as given, so a test decides whether a trailing NUL is present.
    void Put(const wchar_t* name, DWORD type, const std::string& data) {
        ASSERT_EQ(
            RegSetValueExW(mirror.get(), name, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            0);
    }
    // Stores text as UTF-16LE with no terminating NUL.
    void PutText(const wchar_t* name, const std::wstring& text) {
        Put(name, REG_SZ, platform::ToUtf16Le(text));
    }
    // Queries twice, first for type and size and then for the data. It returns nullopt when the
    // value is absent, so tests can assert a value was not written.
    std::optional<SValue> Get(const wchar_t* name) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(mirror.get(), name, &type, nullptr, &size) != 0)
            return std::nullopt;
        std::string data(size, '\0');
        EXPECT_EQ(RegQueryValueExW(mirror.get(), name, &type, reinterpret_cast<BYTE*>(data.data()),
                                   &size),
                  0);
        return SValue{type, data};
    }
    // Turns a TempRoot path from UTF-8 into the wide text entry keys hold.
    std::wstring Path(const std::string& name) { return platform::FromUtf8(root.File(name)); }

    TempRoot root;
    platform::UniqueRegKey user;
    platform::UniqueRegKey mirror;
};

// Returns the four bytes of v in memory order, the layout REG_DWORD data uses on little-endian
// hosts.
std::string Dword(DWORD v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// Each row stores one value, loads a fresh entry and checks the conversion. It then deletes the
// value so the next row sees defaults again.
TEST_F(EntryRegistry, StoredTypesConvertToKeyTypes) {
    struct Case {
        const char* what;
        const wchar_t* key;
        DWORD type;
        std::string data;
        std::function<bool(CEntry&)> check;
    };
    // "True" followed by a UTF-16 NUL, which is two zero bytes.
    const std::string trueNul = platform::ToUtf16Le(L"True") + std::string(2, '\0');
    // Boolean text matches case-sensitively ("true" reads false), and a DWORD is true when
    // non-zero. Integer text is read past leading blanks and a sign up to the first non-digit: "
    // -12z" gives -12, "4x" gives 4 and "x4" gives 0. A DWORD of 0xFFFFFFD6 read into a text key
    // gives "-42". REG_NONE leaves loglevel at its default 7.
    const std::vector<Case> cases = {
        {"lower-case true", L"enable", REG_SZ, platform::ToUtf16Le(L"true"),
         [](CEntry& e) { return e.GetBool(L"enable") == 0; }},
        {"True with NUL", L"enable", REG_SZ, trueNul,
         [](CEntry& e) { return e.GetBool(L"enable") != 0; }},
        {"False", L"copyhiddenfile", REG_SZ, platform::ToUtf16Le(L"False"),
         [](CEntry& e) { return e.GetBool(L"copyhiddenfile") == 0; }},
        {"dword 5 as bool", L"enable", REG_DWORD, Dword(5),
         [](CEntry& e) { return e.GetBool(L"enable") != 0; }},
        {"dword 0 as bool", L"enable", REG_DWORD, Dword(0),
         [](CEntry& e) { return e.GetBool(L"enable") == 0; }},
        {"4x", L"loglevel", REG_SZ, platform::ToUtf16Le(L"4x"),
         [](CEntry& e) { return e.GetInt(L"loglevel") == 4; }},
        {"blanks and sign", L"loglevel", REG_EXPAND_SZ, platform::ToUtf16Le(L"  -12z"),
         [](CEntry& e) { return e.GetInt(L"loglevel") == -12; }},
        {"no digits", L"loglevel", REG_SZ, platform::ToUtf16Le(L"x4"),
         [](CEntry& e) { return e.GetInt(L"loglevel") == 0; }},
        {"dword int", L"loglevel", REG_DWORD, Dword(4),
         [](CEntry& e) { return e.GetInt(L"loglevel") == 4; }},
        {"dword as text", L"name", REG_DWORD, Dword(static_cast<DWORD>(-42)),
         [](CEntry& e) { return std::wstring(e.GetString(L"name")) == L"-42"; }},
        {"text with NUL", L"name", REG_SZ, platform::ToUtf16Le(L"n") + std::string(2, '\0'),
         [](CEntry& e) { return std::wstring(e.GetString(L"name")) == L"n"; }},
        {"other type ignored", L"loglevel", REG_NONE, "zz",
         [](CEntry& e) { return e.GetInt(L"loglevel") == 7; }},
    };
    for (const Case& c : cases) {
        Put(c.key, c.type, c.data);
        CEntry entry;
        EXPECT_EQ(entry.GetEntry(mirror.get(), L"Mirror1"), 0) << c.what;
        EXPECT_TRUE(c.check(entry)) << c.what;
        ASSERT_EQ(RegDeleteValueW(mirror.get(), c.key), 0);
    }
}

// Binary data under a text key fails the whole read with -1.
TEST_F(EntryRegistry, UnreadableValuesFailTheRead) {
    Put(L"name", REG_BINARY, "\x01\x02");
    EXPECT_EQ(CEntry().GetEntry(mirror.get(), L"Mirror1"), -1);
    ASSERT_EQ(RegDeleteValueW(mirror.get(), L"name"), 0);

    PutText(L"dic", std::wstring(4097, L'd'));  // 8194 bytes
    // 4097 wide characters exceed what the read accepts, and the error code is passed through.
    EXPECT_EQ(CEntry().GetEntry(mirror.get(), L"Mirror1"), static_cast<int>(ERROR_MORE_DATA));
}

// What a read could not take back is never written: the entry would be lost at the next load.
TEST_F(EntryRegistry, AValueTooLongToReadBackIsNotWritten) {
    // A baseline with name "kept" and one timer row is saved first, so later refused saves can be
    // checked against it.
    CEntry stored;
    stored.SetString(L"name", L"kept");
    stored.SetTimerAt(0, L"a", L"N", L"N", L"4");
    ASSERT_EQ(stored.SetEntry(mirror.get(), L"Mirror1"), 0);
    // One unit more than the read can take back.
    const std::wstring tooLong(CEntryAccess::kMaxStoredUnits + 1, L'1');
    struct SCase {
        const wchar_t* key;
        int index;
    };
    // description is a single value (index -1), and timer row 1 is a second list row.
    for (const SCase c : {SCase{L"description", -1}, SCase{L"timer", 1}}) {
        SCOPED_TRACE(platform::ToUtf8(c.key));
        // Each round starts from a copy of the baseline, so the first round's long text cannot
        // reach the second.
        CEntry entry(stored);
        // Index is preset to 7. FindUnstorableKey returns null for a storable entry. Otherwise it
        // returns the key and writes the row index, with -1 for a single value.
        int index = 7;
        EXPECT_EQ(entry.FindUnstorableKey(&index), nullptr);
        if (c.index < 0)
            entry.SetString(c.key, tooLong.c_str());
        else
            entry.SetTimerAt(c.index, L"b", tooLong.c_str(), L"N", L"4");
        // The name is changed too, so reading back "kept" shows the refused save wrote nothing at
        // all, not even storable keys.
        entry.SetString(L"name", L"changed");
        ASSERT_NE(entry.FindUnstorableKey(&index), nullptr);
        EXPECT_EQ(std::wstring(entry.FindUnstorableKey(&index)), c.key);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(entry.SetEntry(mirror.get(), L"Mirror1"), static_cast<int>(ERROR_INVALID_DATA));

        CEntry loaded;
        ASSERT_EQ(loaded.GetEntry(mirror.get(), L"Mirror1"), 0);
        EXPECT_STREQ(loaded.GetString(L"name"), L"kept");
        // A timer count of 1 shows the long second row was not added.
        EXPECT_EQ(loaded.GetCount(L"timer"), 1);
    }
}

TEST_F(EntryRegistry, SaveAndReloadKeepsValuesAndFormsThem) {
    CEntry entry;
    entry.SetString(L"name", L"Docs \u4E00");
    entry.SetBool(L"enable", 1);
    entry.SetBool(L"copyhiddenfile", 0);
    entry.SetInt(L"loglevel", 4);
    entry.SetString(L"src", L"/data/docs");
    entry.SetString(L"dst", L"/backup/docs");
    // Items 0..4 are stored one-based as except1..except5 in "file,..." form, which is why except5
    // holds item 4 and except6 is absent.
    for (int i = 0; i < 5; ++i)
        entry.SetExceptAt(i, 1, (L"*." + std::to_wstring(i)).c_str());
    ASSERT_EQ(entry.SetEntry(mirror.get(), L"Mirror1"), 0);

    auto enable = Get(L"enable");
    ASSERT_TRUE(enable);
    EXPECT_EQ(enable->type, REG_SZ);
    EXPECT_EQ(enable->data, platform::ToUtf16Le(L"True"));  // no terminating NUL
    EXPECT_EQ(Get(L"copyhiddenfile")->data, platform::ToUtf16Le(L"False"));
    auto version = Get(L"version");
    ASSERT_TRUE(version);
    // Each SetEntry raises the version by one: this save turns 1 into 2, and the two saves of the
    // reloaded entry below take it to 4.
    EXPECT_EQ(version->type, REG_DWORD);
    EXPECT_EQ(version->data, Dword(2));
    EXPECT_EQ(Get(L"except5")->data, platform::ToUtf16Le(L"file,*.4"));
    EXPECT_FALSE(Get(L"except6"));
    EXPECT_FALSE(Get(L"logfile"));  // empty text: no value
    EXPECT_FALSE(Get(L"srcuser"));  // never stored on its own
    // The identifier is stored as 16 binary bytes. The entry never allocated one, yet reloading
    // matches it, so the save supplied it.
    auto id = Get(L"object-id");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->type, REG_BINARY);
    EXPECT_EQ(id->data.size(), 16u);

    CEntry loaded;
    ASSERT_EQ(loaded.GetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_STREQ(loaded.GetString(L"name"), L"Docs \u4E00");
    EXPECT_EQ(loaded.GetBool(L"copyhiddenfile"), 0);
    EXPECT_EQ(loaded.GetInt(L"loglevel"), 4);
    EXPECT_EQ(loaded.GetInt(L"version"), 2);
    EXPECT_EQ(loaded.GetCount(L"except"), 5);
    EXPECT_STREQ(loaded.GetObjectID(), entry.GetObjectID());

    // A shorter list removes what the longer one left; an emptied text removes its value.
    loaded.DeleteExceptAt(4);
    loaded.DeleteExceptAt(3);
    loaded.SetString(L"logfile", L"/var/log/docs.log");
    ASSERT_EQ(loaded.SetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_TRUE(Get(L"logfile"));
    loaded.SetString(L"logfile", L"");
    ASSERT_EQ(loaded.SetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_TRUE(Get(L"except3"));
    EXPECT_FALSE(Get(L"except4"));
    EXPECT_FALSE(Get(L"except5"));
    EXPECT_FALSE(Get(L"logfile"));
    CEntry again;
    ASSERT_EQ(again.GetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_EQ(again.GetCount(L"except"), 3);
    EXPECT_STREQ(again.GetString(L"logfile"), L"");
    EXPECT_EQ(again.GetInt(L"version"), 4);
}

// SetTimerAt fills one row across four parallel lists: schedulename, timer, input and interval.
// Rows have an empty name (row 1), input (row 0) and interval (row 2), and all four lists must
// still reload with three items.
TEST_F(EntryRegistry, EmptyScheduleItemsKeepSchedulesInStep) {
    CEntry entry;
    ASSERT_NE(entry.SetTimerAt(0, L"first", L"0 0 1 * * *", L"", L"1"), nullptr);
    ASSERT_NE(entry.SetTimerAt(1, L"", L"0 0 2 * * *", L"02:00", L"1"), nullptr);
    ASSERT_NE(entry.SetTimerAt(2, L"third", L"0 0 3 * * *", L"03:00", L""), nullptr);
    ASSERT_EQ(entry.SetEntry(mirror.get(), L"Mirror1"), 0);

    CEntry loaded;
    ASSERT_EQ(loaded.GetEntry(mirror.get(), L"Mirror1"), 0);
    for (const wchar_t* key : {L"schedulename", L"timer", L"input", L"interval"}) {
        EXPECT_EQ(loaded.GetCount(key), 3) << key;
    }
    EXPECT_STREQ(loaded.GetString(L"schedulename", 1), L"");
    EXPECT_STREQ(loaded.GetString(L"timer", 1), L"0 0 2 * * *");
    EXPECT_STREQ(loaded.GetString(L"schedulename", 2), L"third");
    EXPECT_STREQ(loaded.GetString(L"input", 0), L"");
    EXPECT_STREQ(loaded.GetString(L"input", 2), L"03:00");

    // DeleteTimerAt removes the row from every list, so timer row 1 moves to 0 and input drops to
    // two items.
    EXPECT_EQ(loaded.DeleteTimerAt(0), 0);
    EXPECT_STREQ(loaded.GetString(L"timer", 0), L"0 0 2 * * *");
    EXPECT_EQ(loaded.GetCount(L"input"), 2);
}

// Rows run in order against the same key. A path starting with two slashes stores "<side>auth",
// while a local or single-slash path stores none and removes the blob an earlier row left.
TEST_F(EntryRegistry, CredentialsStoredOnlyForNetworkPaths) {
    struct Case {
        const wchar_t* side;  // "src" or "dst"
        const wchar_t* path;
        const wchar_t* domain;
        std::optional<std::wstring> blobText;
    };
    const std::vector<Case> cases = {
        {L"src", L"//server/share", L"", L"u\tp"},
        {L"src", L"/data/local", L"", std::nullopt},  // removes the previous blob
        {L"src", L"//server/share", L"dom", L"dom\\u\tp"},
        {L"src", L"/server/share", L"", std::nullopt},
        {L"dst", L"//nas/backup", L"", L"u\tp"},
    };
    for (const Case& c : cases) {
        const std::wstring side = c.side;
        CEntry entry;
        entry.SetString(c.side, c.path);
        // Companion keys are built from the side prefix, such as "srcdomain" or "dstpass".
        entry.SetString((side + L"domain").c_str(), c.domain);
        entry.SetString((side + L"user").c_str(), L"u");
        entry.SetString((side + L"pass").c_str(), L"p");
        ASSERT_EQ(entry.SetEntry(mirror.get(), L"Mirror1"), 0);

        auto blob = Get((side + L"auth").c_str());
        if (!c.blobText) {
            EXPECT_FALSE(blob) << c.path;
            continue;
        }
        ASSERT_TRUE(blob) << c.path;
        EXPECT_EQ(blob->type, REG_BINARY);
        // The plain blob text is user, tab, password, with "domain\" in front when a domain is
        // set. The encrypted blob has the same byte length as this UTF-16LE text.
        const std::string expected = platform::ToUtf16Le(*c.blobText);
        ASSERT_EQ(blob->data.size(), expected.size());
        std::string plain(expected.size(), '\0');
        auto length = static_cast<unsigned>(blob->data.size());
        // Decrypt takes and returns the length in bytes.
        ASSERT_EQ(CCrypt().Decrypt(blob->data.data(), plain.data(), &length), 0);
        EXPECT_EQ(plain, expected) << c.path;

        // The user key is never stored on its own, so these values come back from splitting the
        // blob on load.
        CEntry loaded;
        ASSERT_EQ(loaded.GetEntry(mirror.get(), L"Mirror1"), 0);
        EXPECT_STREQ(loaded.GetString((side + L"domain").c_str()), c.domain);
        EXPECT_STREQ(loaded.GetString((side + L"user").c_str()), L"u");
        EXPECT_STREQ(loaded.GetString((side + L"pass").c_str()), L"p");
    }
}

// Older stored texts are rewritten on load: "Egnore" becomes "Ignore" for both removal keys, and
// "UTF-8" becomes "UNICODE".
TEST_F(EntryRegistry, OlderValuesAreBroughtUpToDate) {
    PutText(L"srcremoval", L"Egnore");
    PutText(L"dstremoval", L"Egnore");
    PutText(L"loglocale", L"UTF-8");
    CEntry entry;
    ASSERT_EQ(entry.GetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_STREQ(entry.GetString(L"srcremoval"), L"Ignore");
    EXPECT_STREQ(entry.GetString(L"dstremoval"), L"Ignore");
    EXPECT_STREQ(entry.GetString(L"loglocale"), L"UNICODE");
}

// With no stored object-id, each load makes a new 36-character identifier, so two loads differ
// until one of them is saved.
TEST_F(EntryRegistry, ObjectIdentifier) {
    CEntry first, second;
    ASSERT_EQ(first.GetEntry(mirror.get(), L"Mirror1"), 0);
    ASSERT_EQ(second.GetEntry(mirror.get(), L"Mirror1"), 0);
    ASSERT_NE(first.GetObjectID(), nullptr);
    EXPECT_EQ(std::wcslen(first.GetObjectID()), 36u);
    EXPECT_STRNE(first.GetObjectID(), second.GetObjectID());  // not stored yet

    // After second saves, a third load reads second's identifier instead of making one.
    ASSERT_EQ(second.SetEntry(mirror.get(), L"Mirror1"), 0);
    CEntry third;
    ASSERT_EQ(third.GetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_STREQ(third.GetObjectID(), second.GetObjectID());

    // One GUID in 256 begins with a zero byte; it is an identifier like any other.
    GUID zeroFirst{0x12345600, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    Put(L"object-id", REG_BINARY, std::string(reinterpret_cast<const char*>(&zeroFirst), 16));
    CEntry fourth, fifth;
    ASSERT_EQ(fourth.GetEntry(mirror.get(), L"Mirror1"), 0);
    ASSERT_EQ(fifth.GetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_STREQ(fourth.GetObjectID(), L"12345600-0001-0002-0102-030405060708");
    // Fifth matching fourth shows the stored bytes were read, not replaced by a new identifier.
    EXPECT_STREQ(fifth.GetObjectID(), fourth.GetObjectID());
}

// A stored recreate flag makes the load truncate the dic file, clear the flag in memory, and write
// "False" back with a terminating NUL, unlike the form SetEntry writes.
TEST_F(EntryRegistry, PendingRebuildEmptiesTheListOnRead) {
    const std::wstring dic = Path("lists/docs.db");
    fs::create_directories(root.File("lists"));
    std::ofstream(root.File("lists/docs.db")) << "old rows";
    CEntry entry;
    entry.SetString(L"dic", dic.c_str());
    entry.SetBool(L"recreate", 1);
    ASSERT_EQ(entry.SetEntry(mirror.get(), L"Mirror1"), 0);

    CEntry loaded;
    ASSERT_EQ(loaded.GetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_EQ(fs::file_size(root.File("lists/docs.db")), 0u);
    EXPECT_EQ(loaded.GetDicReBuild(), 0);
    auto stored = Get(L"recreate");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_SZ);
    EXPECT_EQ(stored->data, platform::ToUtf16Le(L"False") + std::string(2, '\0'));

    // A list that cannot be emptied keeps the flag for the next reader.
    entry.SetString(L"dic", Path("lists").c_str());
    entry.SetBool(L"recreate", 1);
    ASSERT_EQ(entry.SetEntry(mirror.get(), L"Mirror1"), 0);
    CEntry blocked;
    ASSERT_EQ(blocked.GetEntry(mirror.get(), L"Mirror1"), 0);
    EXPECT_NE(blocked.GetDicReBuild(), 0);
    EXPECT_EQ(Get(L"recreate")->data, platform::ToUtf16Le(L"True"));
}

// CheckDicFile returns 0 in every row and sets the rebuild flag to 1 when nothing was stored, the
// list file is gone, src or dic changed, dic is empty, or dic names a directory. An unchanged,
// stored entry gives 0.
TEST_F(EntryRegistry, CheckDicFileRaisesRecreate) {
    fs::create_directories(root.File("lists"));
    struct Case {
        const char* what;
        bool store;
        std::function<void(CEntry&)> change;
        int expected;
    };
    const std::vector<Case> cases = {
        {"never stored", false, [](CEntry&) {}, 1},
        {"unchanged", true, [](CEntry&) {}, 0},
        {"list deleted", true, [&](CEntry&) { fs::remove(root.File("lists/docs.db")); }, 1},
        {"src changed", true, [](CEntry& e) { e.SetString(L"src", L"/data/other"); }, 1},
        {"dic changed", true,
         [&](CEntry& e) { e.SetString(L"dic", Path("lists/other.db").c_str()); }, 1},
        {"dic empty", true, [](CEntry& e) { e.SetString(L"dic", L""); }, 1},
        {"dic a directory", true,
         [&](CEntry&) {
             fs::remove(root.File("lists/docs.db"));
             fs::create_directory(root.File("lists/docs.db"));
         },
         1},
    };
    for (const Case& c : cases) {
        // remove_all because the previous row may have left a directory at this path.
        fs::remove_all(root.File("lists/docs.db"));
        std::ofstream(root.File("lists/docs.db")) << "rows";
        // other.db exists, so the "dic changed" row raises the flag because of the change, not a
        // missing file.
        std::ofstream(root.File("lists/other.db")) << "rows";
        CEntry entry;
        entry.SetString(L"src", L"/data/docs");
        entry.SetString(L"dst", L"/backup/docs");
        entry.SetString(L"dic", Path("lists/docs.db").c_str());
        if (c.store) {
            ASSERT_EQ(entry.SetEntry(mirror.get(), L"Mirror1"), 0);
        }
        c.change(entry);
        EXPECT_EQ(entry.CheckDicFile(nullptr), 0);
        EXPECT_EQ(entry.GetDicReBuild(), c.expected) << c.what;
    }
}

// ClearDicFile empties an existing file and creates missing directories and the file. An empty
// path or a directory path returns -1.
TEST_F(EntryRegistry, ClearDicFileTruncatesOrCreates) {
    CEntry entry;
    std::ofstream(root.File("full.db")) << "rows";
    entry.SetString(L"dic", Path("full.db").c_str());
    EXPECT_EQ(entry.ClearDicFile(), 0);
    EXPECT_EQ(fs::file_size(root.File("full.db")), 0u);

    entry.SetString(L"dic", Path("a/b/c/new.db").c_str());
    EXPECT_EQ(entry.ClearDicFile(), 0);
    EXPECT_TRUE(fs::is_regular_file(root.File("a/b/c/new.db")));

    for (const std::wstring& bad : {std::wstring(), Path("a/b")}) {
        entry.SetString(L"dic", bad.c_str());
        EXPECT_EQ(entry.ClearDicFile(), -1);
    }
}

// SetIni with a null second argument stores mail settings under the child key named by its third
// argument, and the save raises version from 1 to 2. Once the server is emptied, the save deletes
// the key, and saving again with no key still returns 0.
TEST_F(EntryRegistry, MailSettingsLiveWhileAServerIsSet) {
    CMailEntry mail;
    mail.SetString(L"server", L"smtp.example.org");
    for (int i = 0; i < 3; ++i) {
        mail.SetString(L"mailto", i, (L"user" + std::to_wstring(i) + L"@example.org").c_str());
    }
    ASSERT_EQ(mail.SetIni(user.get(), nullptr, L"Mail1"), 0);

    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(user.get(), L"Mail1", &raw), 0);
    platform::UniqueRegKey mailKey(raw);
    CMailEntry loaded;
    ASSERT_EQ(loaded.GetIni(mailKey.get()), 0);
    EXPECT_STREQ(loaded.GetString(L"server"), L"smtp.example.org");
    EXPECT_EQ(loaded.GetCount(L"mailto"), 3);
    EXPECT_STREQ(loaded.GetString(L"mailto", 2), L"user2@example.org");
    EXPECT_EQ(loaded.GetInt(L"version"), 2);
    // The handle to Mail1 is released before the save that deletes the key.
    mailKey.reset();

    // DeleteToAll empties the mailto list.
    EXPECT_EQ(loaded.DeleteToAll(), 0);
    EXPECT_EQ(loaded.GetCount(L"mailto"), 0);
    loaded.SetString(L"server", L"");
    ASSERT_EQ(loaded.SetIni(user.get(), nullptr, L"Mail1"), 0);
    EXPECT_EQ(RegOpenKeyExW(user.get(), L"Mail1", &raw), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // Already gone is not an error.
    EXPECT_EQ(loaded.SetIni(user.get(), nullptr, L"Mail1"), 0);
}

}  // namespace
