// Writes one mirroring entry into the current user's key of the registry store, reads it back
// into a fresh object and prints what came back.
#include <cstdio>
#include <string>

#include "CEntry.h"
#include "CSVJournal.h"
#include "account.h"
#include "registry.h"
#include "text.h"

namespace {

void Print(const wchar_t* label, const std::wstring& value) {
    std::printf("  %-16s %s\n", platform::ToUtf8(label).c_str(), platform::ToUtf8(value).c_str());
}

std::wstring Text(const wchar_t* text) {
    return text ? text : L"(なし)";
}

}  // namespace

int main() {
    std::wstring userKey = L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" +
                           platform::SidTextOfUser(platform::CurrentUserId());
    HKEY raw = nullptr;
    if (LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (userKey + L"\\Mirror1").c_str(), &raw);
        r != 0) {
        std::fprintf(stderr, "レジストリを開けません: %s\n",
                     platform::ToUtf8(CSVJournal::GetMessageW(static_cast<DWORD>(r))).c_str());
        return 1;
    }
    platform::UniqueRegKey key(raw);

    CEntry entry;
    entry.SetString(L"name", L"写真のミラー");
    entry.SetString(L"src", L"/home/user/写真");
    entry.SetString(L"dst", L"//nas/backup/写真");
    entry.SetString(L"direction", L"Both");
    entry.SetString(L"dstuser", L"backup");
    entry.SetString(L"dstpass", L"秘密");
    entry.SetExceptAt(0, 1, L"*.tmp");
    entry.SetExceptAt(1, 2, L"cache/*");
    entry.SetTimerAt(0, L"毎日", L"0 30 2 * * *", L"02:30", L"D");
    if (LONG r = entry.SetEntry(key.get(), L"Mirror1"); r != 0) {
        std::fprintf(stderr, "エントリを書き込めません: %s\n",
                     platform::ToUtf8(CSVJournal::GetMessageW(static_cast<DWORD>(r))).c_str());
        return 1;
    }
    std::printf("エントリを書き込みました: %s\n",
                platform::ToUtf8(Text(entry.GetObjectID())).c_str());

    CEntry back;
    if (LONG r = back.GetEntry(key.get(), L"Mirror1"); r != 0) {
        std::fprintf(stderr, "エントリを読み込めません: %s\n",
                     platform::ToUtf8(CSVJournal::GetMessageW(static_cast<DWORD>(r))).c_str());
        return 1;
    }
    std::printf("読み戻したエントリ:\n");
    Print(L"object-id", Text(back.GetObjectID()));
    for (const wchar_t* k :
         {L"name", L"src", L"dst", L"direction", L"dstuser", L"dstpass", L"trush"})
        Print(k, Text(back.GetString(k)));
    Print(L"version", std::to_wstring(back.GetInt(L"version")));
    Print(L"enable", back.GetBool(L"enable") ? L"True" : L"False");
    for (int i = 0; i < back.GetCount(L"except"); ++i)
        Print(L"except", Text(back.GetString(L"except", i)));
    for (int i = 0; i < back.GetCount(L"timer"); ++i)
        Print(L"timer", Text(back.GetString(L"schedulename", i)) + L" = " +
                            Text(back.GetString(L"timer", i)));
    bool same = std::wstring(Text(back.GetObjectID())) == Text(entry.GetObjectID()) &&
                std::wstring(Text(back.GetString(L"dstpass"))) == L"秘密";
    std::printf(same ? "書き込んだ内容と一致しました。\n" : "書き込んだ内容と一致しません。\n");
    return same ? 0 : 1;
}
