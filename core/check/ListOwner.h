// The one-list-per-entry check: a file list belongs to one entry. Two entries on one list would
// take each other's items for deletions. Shared by the settings application and the command.
// No state; thread-safe as long as `settings` is not changed meanwhile.
//
//   if (auto message = CheckListUnused(settings, list, entry); !message.empty()) Refuse(message);
#pragma once

#include <string>

class CEntry;
class CIniControl;

// The message refusing `list` as the file list of `entry` when another entry of `settings` (any
// but `entry` itself, known by its identifier) uses that file for a two-way mirroring, by its
// path, through links, or as a path inside it; empty when none does.
[[nodiscard]] std::wstring CheckListUnused(const CIniControl& settings, const std::wstring& list,
                                           const CEntry& entry);
