// Converting a list file of the older block format (CListFile) into the database list at the
// same path, keeping every path it remembers. The old format stores paths only, so the items
// come over without state (SListedState::Known false): a two-way run treats them as "unknown"
// and never removes for them; a run that finds an item equal on both sides remembers it fully.
// A name that has something stored below it becomes a directory, every directory above a
// name is added too, and a name that could leave the mirrored root (an absolute path, an
// empty, "." or ".." component) is left out with event 0xC000012F.
// The database is built beside the old file and put in its place in one step, so a failure or
// a crash leaves the old list as it was. Threads: any; not twice at once for one path.
//
//   if (CListFile::IsFileList(dic.c_str()) && ConvertFileList(dic) != 0) SkipRun();
#pragma once

#include <string>

// 0, or -1 after an event (the old list could not be read whole, or the database could not be
// made or put in its place).
[[nodiscard]] int ConvertFileList(const std::wstring& path);
