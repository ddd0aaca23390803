// How the sorvane command shows an entry: one line for lists, a block of labelled lines with
// the settings application's confirmation texts for "entry show". No state; thread-safe.
//
//   CConsole::Out(EntryLine(entry) + L"\n");
//   CConsole::Out(EntryDetails(entry));
#pragma once

#include <string>

class CEntry;

// "<object id>  <name>  片方向|両方向  有効|無効  <src> ⇒ <dst>".
[[nodiscard]] std::wstring EntryLine(const CEntry& entry);
// Every key a user sets, one per line, each line ending in a line break.
// Not const: reading a list item may append one (none is read beyond the count here).
[[nodiscard]] std::wstring EntryDetails(CEntry& entry);
// The text of a key, empty for a missing one.
[[nodiscard]] std::wstring KeyText(const CEntry& entry, const wchar_t* key);
// The text of item `index` (below the list's count) of a list key.
[[nodiscard]] std::wstring ItemText(CEntry& entry, const wchar_t* key, int index);
