// CDirInfo: one directory of a folder walk: its relative directory (empty for the root, else the
// relative path followed by the separator) and its whole listing, sorted (CListSort2) and read
// before any of its entries is delivered. Both folder trackers list through it, so they agree
// on what a directory holds: "." and ".." never, subdirectories only when asked for, special
// files (FIFOs, sockets, devices: the system bit) like any other entry, so that the entry's
// filter (copysystemfile) decides about them. One directory read, one status call per entry
// (CDirectoryList); links are listed as themselves, never entered, and nothing is opened.
// Ownership: owns its listing. Threads: one thread at a time.
//
//   CDirInfo dir(L"sub/");
//   if (dir.List(root, 0, &stopFlag) == 0)
//       while (const WIN32_FIND_DATAW* e = dir.Next()) Use(*e);
#pragma once

#include <string>
#include <vector>

#include "CListSort2.h"
#include "win_types.h"

class CEndControl;

class CDirInfo {
  public:
    // What List returns when the stop flag ended it.
    static constexpr DWORD kStopped = 0xFFFFFFFF;

    CDirInfo() = default;
    explicit CDirInfo(std::wstring relDir) : m_relDir(std::move(relDir)) {}
    CDirInfo(const CDirInfo&) = delete;
    CDirInfo& operator=(const CDirInfo&) = delete;
    virtual ~CDirInfo();

    // Reads root + relative directory completely: 0, kStopped when `stop` (may be null) was set
    // before an entry, else the Windows code of the failure. Whatever was read before a failure
    // stays listed. Afterwards the directory counts as listed and Next starts at its first entry.
    DWORD List(const std::wstring& root, int noSubdirectories, CEndControl* stop);
    // The next entry in order; null past the last (the listing is then emptied).
    const WIN32_FIND_DATAW* Next();
    // The names the entry Next gave last clashes with (they differ only in letter case).
    [[nodiscard]] const std::vector<std::wstring>& GetClashNames() const {
        return m_list.GetClashNames();
    }
    // Not listed, nothing held.
    void Clear();

    [[nodiscard]] bool IsListed() const { return m_position >= 0; }
    [[nodiscard]] const std::wstring& GetRelDir() const { return m_relDir; }
    void SetRelDir(std::wstring relDir) { m_relDir = std::move(relDir); }
    // The relative directory without its trailing separator ("" for the root).
    [[nodiscard]] std::wstring GetRelPath() const;
    // The directory's path under `root`, with a trailing separator.
    [[nodiscard]] std::wstring GetDirPath(const std::wstring& root) const;

  private:
    std::wstring m_relDir;
    CListSort2 m_list;
    int m_position = -1;  // entries taken so far; -1 while not listed
};
