// Free names for new entries, copies and file lists.
#include "EntryNames.h"

#include "CIniControl.h"
#include "FolderPaths.h"
#include "file_system.h"

namespace {

// Checks each entry's value of `key` against `value` as a whole; an entry without that key gives
// null text and never matches.
bool AnyEntryHas(const CIniControl& settings, const wchar_t* key, const std::wstring& value) {
    for (int i = 0; i < settings.GetEntryCount(); ++i) {
        const wchar_t* text = settings.GetEntryAt(i)->GetString(key);
        if (text != nullptr && value == text)
            return true;
    }
    return false;
}

}  // namespace

std::wstring ListFolder() {
    const wchar_t* base = GetUserFolderPath();
    // Without an application-data folder, the path starts directly with the fixed subfolders.
    std::wstring folder = base != nullptr ? base : L"";
    folder += L"Ravendel";
    folder += platform::kPathSeparator;
    folder += L"Sorvane";
    folder += platform::kPathSeparator;
    return folder + L"Dic";
}

std::wstring ListFileName(int n) {
    // Example: n 3 gives <ListFolder>, the platform separator, then Mirror3.lst.
    return ListFolder() + platform::kPathSeparator + L"Mirror" + std::to_wstring(n) + L".lst";
}

bool IsListNameUsed(const CIniControl& settings, const std::wstring& path) {
    return AnyEntryHas(settings, L"dic", path);
}

bool IsEntryNameUsed(const CIniControl& settings, const std::wstring& name) {
    return AnyEntryHas(settings, L"name", name);
}

std::wstring FreeListName(const CIniControl& settings) {
    // Counts n up from 1 with no upper limit; it ends because only finitely many entries can hold
    // a list name.
    for (int n = 1;; ++n) {
        std::wstring candidate = ListFileName(n);
        if (!IsListNameUsed(settings, candidate))
            return candidate;
    }
}

SNewEntryNames NewEntryNames(const CIniControl& settings) {
    for (int n = 1;; ++n) {
        // Name and list share one n, so both must be free for the same n; if 設定1 is a name, n 1 is
        // skipped even when Mirror1.lst is free.
        SNewEntryNames names{L"設定" + std::to_wstring(n), ListFileName(n)};
        if (!IsEntryNameUsed(settings, names.Name) && !IsListNameUsed(settings, names.List))
            return names;
    }
}

std::wstring CopyName(const CIniControl& settings, const std::wstring& source) {
    constexpr std::size_t kKept = 110;
    constexpr int kTries = 1000;
    // The source is cut to 110 characters before the suffix is added, so long names still give
    // bounded copies.
    const std::wstring stem = source.substr(0, kKept) + L" コピー(";
    std::wstring candidate;
    // Stops at the first unused candidate; when all 1000 are taken, the loop ends and number 1000
    // is returned even though it is in use.
    for (int i = 1; i <= kTries; ++i) {
        candidate = stem + std::to_wstring(i) + L")";
        if (!IsEntryNameUsed(settings, candidate))
            break;
    }
    return candidate;
}
