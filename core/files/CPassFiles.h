// CPassFiles: decides whether a file record is left out of mirroring ("passed over"): hidden and
// system rules, wildcard patterns on names (kind 1) or relative paths (kind 2), and an exact set
// of relative paths added during a run. One filter per running entry, shared by the worker and
// the trackers' reader threads: every operation takes the filter's own lock.
//
// The exact set holds relative paths, and "<path>/*" in it stands for everything below <path>:
// a directory that could not be read, or an item that failed, stays out of the run at whatever
// depth it lies, and a name at the top does not exclude its namesakes further down.
// Letter case never matters: texts are upper-cased (platform::ToUpper, the user's default
// locale) when added and when tested.
// Ownership: the filter owns its texts; records are only looked at. Threads: any, each operation
// under the filter's lock.
//
//   CPassFiles filter(&entry);                       // flags from copyhiddenfile/copysystemfile
//   filter.Add(L"*.tmp", 1, 1, 1);                   // "file,*.tmp"
//   filter.Add(L"cache", 1, 2, 1);                   // "path,cache": cache and cache/*
//   filter.Add(L"sub/locked", 1, 2, 0);              // run-time: sub/locked and all below
//   if (filter.IsPass(&record)) Skip();
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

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

  private:
    int Add(const std::wstring& text, char kind, int pattern);
    bool IsInExactSet(const std::wstring& relPath) const;

    static int WildComp(std::wstring_view pattern, std::wstring_view path);
    static int SplitFileName(std::wstring_view pattern, std::wstring_view name);
    static int SplitExt(std::wstring_view text, std::wstring_view* base,
                        std::wstring_view* extension);
    static int StringWildComp(std::wstring_view pattern, std::wstring_view text);
    static std::wstring toUpperString(std::wstring_view text);

    std::map<std::wstring, char> m_patterns;  // upper-cased pattern -> kind
    std::set<std::wstring> m_exact;           // upper-cased relative paths
    int m_copySystem = 1;
    int m_copyHidden = 1;
};
