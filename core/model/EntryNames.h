// EntryNames: the names the settings application gives new entries, their copies and their file
// lists, so that no two entries of one user share a name or a file list by default.
//
//   std::wstring list = FreeListName(settings);              // ".../Dic/Mirror3.lst"
//   std::wstring name = CopyName(settings, L"Backup");       // "Backup コピー(1)"
#pragma once

#include <string>

class CIniControl;

// The folder of the user's file lists: the application-data folder + "Ravendel/Sorvane/Dic"
// (no trailing separator).
[[nodiscard]] std::wstring ListFolder();
// "<ListFolder>/Mirror<n>.lst".
[[nodiscard]] std::wstring ListFileName(int n);
// Whether an entry of `settings` uses `path` as its file list (`dic`, compared exactly).
[[nodiscard]] bool IsListNameUsed(const CIniControl& settings, const std::wstring& path);
// Whether an entry of `settings` is named `name`.
[[nodiscard]] bool IsEntryNameUsed(const CIniControl& settings, const std::wstring& name);
// The first ListFileName(n), n from 1, that no entry uses.
[[nodiscard]] std::wstring FreeListName(const CIniControl& settings);

struct SNewEntryNames {
    std::wstring Name;  // "設定<n>"
    std::wstring List;  // ListFileName(n)
};
// A new entry's name and file list: the smallest n >= 1 for which neither "設定<n>" is a name
// nor ListFileName(n) a file list of any entry.
[[nodiscard]] SNewEntryNames NewEntryNames(const CIniControl& settings);
// A copy's name: "<source cut to 110 characters> コピー(<i>)" with the smallest i from 1 that
// no entry uses; after 1000 candidates the last one.
[[nodiscard]] std::wstring CopyName(const CIniControl& settings, const std::wstring& source);
