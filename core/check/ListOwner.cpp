/*
 * Scans every entry of the settings for another one that uses the same file as its list, skipping
 * the entry being checked, entries without a list, and entries mirroring one way from 1 to 2.
 */
#include "ListOwner.h"

#include "CIniControl.h"
#include "ScheduleText.h"
#include "file_system.h"

std::wstring CheckListUnused(const CIniControl& settings, const std::wstring& list,
                             const CEntry& entry) {
    const wchar_t* self = entry.GetObjectID();
    const std::wstring own = self != nullptr ? self : L"";
    const std::wstring real = platform::ResolveLinks(list);
    for (int i = 0; i < settings.GetEntryCount(); ++i) {
        const CEntry* other = settings.GetEntryAt(i);
        const wchar_t* id = other->GetObjectID();
        // An entry without an identifier skips no one, so it is compared with every entry, itself
        // included.
        if (!own.empty() && id != nullptr && own == id)
            continue;
        const wchar_t* dic = other->GetString(L"dic");
        const wchar_t* direction = other->GetString(L"direction");
        if (dic == nullptr || *dic == 0 ||
            (direction != nullptr && std::wstring_view(direction) == L"1to2"))
            continue;
        // A match is either the same resolved path, or the typed list lying at or below the other
        // entry's path through IsSameOrBelow.
        if (platform::ResolveLinks(dic) == real || platform::IsSameOrBelow(list, dic)) {
            const wchar_t* name = other->GetString(L"name");
            return FormatMessage(
                "ファイルリスト[%s]は、エントリー[%s]が使っています。エントリーごとに別の"
                "ファイルを指定して下さい。",
                list.c_str(), name != nullptr ? name : L"");
        }
    }
    return {};
}
