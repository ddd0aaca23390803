// Saves one mirroring entry with the current user's settings, loads them back into a fresh
// settings object and prints what came back.
#include <cstdio>
#include <string>

#include <memory>

#include "CIniControl.h"
#include "CSVJournal.h"
#include "text.h"

namespace {

// Both wide strings are converted to UTF-8 because printf's %s takes narrow text; the label is
// padded to 16 columns so the values line up.
void Print(const wchar_t* label, const std::wstring& value) {
    std::printf("  %-16s %s\n", platform::ToUtf8(label).c_str(), platform::ToUtf8(value).c_str());
}

// A null from a getter becomes a fixed placeholder, so printing and the final comparisons never
// build a wstring from a null pointer.
std::wstring Text(const wchar_t* text) {
    return text ? text : L"(なし)";
}

}  // namespace

// Returns 0 only when the save and the reload both succeed and the reloaded object ID and dstpass
// equal what was written; every failure path returns 1.
int main() {
    CIniControl settings;  // the user who runs the demo
    auto entry = std::make_unique<CEntry>();
    entry->SetString(L"name", L"写真のミラー");
    entry->SetString(L"src", L"/home/user/写真");
    entry->SetString(L"dst", L"//nas/backup/写真");
    entry->SetString(L"direction", L"Both");
    entry->SetString(L"dstuser", L"backup");
    entry->SetString(L"dstpass", L"秘密");
    entry->SetExceptAt(0, 1, L"*.tmp");
    entry->SetExceptAt(1, 2, L"cache/*");
    entry->SetTimerAt(0, L"毎日", L"0 30 2 * * *", L"02:30", L"D");
    // release hands over the raw pointer and leaves entry empty, so from here on the entry is
    // reached only through settings.
    settings.AddEntry(entry.release());
    // The ID is captured before Save, so the later check compares against the ID the entry carried
    // when it was written; a null ID becomes the placeholder on both sides.
    const std::wstring written = Text(settings.GetEntryAt(0)->GetObjectID());
    // A nonzero result is a code that CSVJournal::GetMessageW turns into text.
    if (int r = settings.Save(CIniControl::SAVE_ENTRIES); r != 0) {
        std::fprintf(stderr, "設定を保存できません: %s\n",
                     platform::ToUtf8(CSVJournal::GetMessageW(static_cast<DWORD>(r))).c_str());
        return 1;
    }
    std::printf("設定を保存しました (%s): %s\n",
                platform::ToUtf8(settings.GetLastSetting()).c_str(),
                platform::ToUtf8(written).c_str());

    CIniControl reader;
    // A separate CIniControl reads the stored settings back, so the check covers the round trip
    // rather than the in-memory entry; anything other than exactly one entry counts as failure.
    if (int r = reader.Load(0); r != 0 || reader.GetEntryCount() != 1) {
        std::fprintf(stderr, "設定を読み込めません: %d\n", r);
        return 1;
    }
    CEntry& back = *reader.GetEntryAt(0);
    std::printf("読み戻したエントリ:\n");
    Print(L"object-id", Text(back.GetObjectID()));
    for (const wchar_t* k :
         {L"name", L"src", L"dst", L"direction", L"dstuser", L"dstpass", L"trush"})
        Print(k, Text(back.GetString(k)));
    // version, enable and trush are never set above, so their lines show what the reload supplies
    // on its own.
    Print(L"version", std::to_wstring(back.GetInt(L"version")));
    Print(L"enable", back.GetBool(L"enable") ? L"True" : L"False");
    for (int i = 0; i < back.GetCount(L"except"); ++i)
        Print(L"except", Text(back.GetString(L"except", i)));
    for (int i = 0; i < back.GetCount(L"timer"); ++i)
        Print(L"timer", Text(back.GetString(L"schedulename", i)) + L" = " +
                            Text(back.GetString(L"timer", i)));
    // Only the object ID and dstpass decide the result; the other fields are printed but not
    // compared.
    bool same = std::wstring(Text(back.GetObjectID())) == written &&
                std::wstring(Text(back.GetString(L"dstpass"))) == L"秘密";
    std::printf(same ? "書き込んだ内容と一致しました。\n" : "書き込んだ内容と一致しません。\n");
    return same ? 0 : 1;
}
