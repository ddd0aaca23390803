// CPassFiles: decides whether a file record is left out of mirroring ("passed over"): hidden and
// system rules, wildcard patterns on names (kind 1) or relative paths (kind 2), and an exact set
// of names added during a run. One filter per running entry, shared by the worker and the
// trackers' reader threads: every operation takes the filter's own lock.
//
//   CPassFiles filter(&entry);                       // flags from copyhiddenfile/copysystemfile
//   filter.Add(L"*.tmp", 1, 1, 1);                   // "file,*.tmp"
//   filter.Add(L"cache", 1, 2, 1);                   // "path,cache": cache and cache/*
//   if (filter.IsPass(&record)) Skip();
#pragma once

#include <map>
#include <set>
#include <string>

#include "CSLock.h"

class CEntryAccess;
class CFileAttributes;

class CPassFiles : public CSLock {
  public:
    // No patterns; hidden and system files are mirrored.
    CPassFiles();
    // No patterns; the two flags from the entry's copysystemfile and copyhiddenfile.
    explicit CPassFiles(CEntryAccess* entry);
    CPassFiles(const CPassFiles& other);
    CPassFiles& operator=(const CPassFiles& other);
    ~CPassFiles() override;

    // With alsoContents, first `text` followed by the separator and "*", then `text` itself.
    // pattern != 0: into the pattern map with `kind` (1 name, 2 relative path; an existing
    // pattern keeps its first kind); pattern == 0: into the exact set. 0 or the first error.
    int Add(const wchar_t* text, int alsoContents, char kind, int pattern);
    // 1 when the record is passed over, else 0.
    int IsPass(CFileAttributes* record);
    // Empties the exact set; the patterns stay. 0.
    int Clear();
};
