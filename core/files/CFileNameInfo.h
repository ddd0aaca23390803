// CFileNameInfo: the path of one file or directory, split into base (a tree's root), relative
// directory and name, and the order of records by relative path. A record names nothing (it is
// the end marker of a sequence) from construction until SetNameBuff.
//
//   long path = base, separator, relative directory, separator (if that is not empty), name
//
// The long form of a path is the path itself on this platform, a network path ("//srv/share/")
// included; so GetLongPath and GetAbsPath give the same text.
// Ownership: the record owns its texts; the pointers it hands out stay valid until the next
// SetNameBuff, assignment or destruction. Threads: one thread at a time (the path caches are
// filled on demand, also by the const getters).
//
//   CFileNameInfo r;
//   r.SetNameBuff(L"/data", L"sub", L"a.txt");
//   r.GetRelPath();     // "sub/a.txt"
//   r.GetDirPath();     // "/data/sub/"
//   r.equals(&other);   // <0, 0, >0 by PathNameComp of the relative paths; end markers last
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "win_types.h"

class CFileNameInfo {
  public:
    CFileNameInfo() = default;
    CFileNameInfo(const CFileNameInfo&) = default;
    CFileNameInfo& operator=(const CFileNameInfo&) = default;
    // The texts move; the record moved from is an end marker.
    CFileNameInfo(CFileNameInfo&& other) noexcept;
    CFileNameInfo& operator=(CFileNameInfo&& other) noexcept;
    virtual ~CFileNameInfo();

    // Order of two records: both end markers 0; only `other` -1; only this 1; otherwise
    // PathNameComp of the relative paths. A null `other` counts as an end marker.
    virtual int equals(const CFileNameInfo* other) const;
    // The last component ("" for a directory form or an end marker).
    virtual const wchar_t* GetFileName() const;
    // Relative directory, separator and name; just the name at the top level.
    virtual const wchar_t* GetRelPath() const;
    virtual const wchar_t* GetLongPath() const;

    // Replaces the whole path; a null part is empty. A base that ends with the separator does not
    // get a second one, nor does a relative directory. 0, or ERROR_FILENAME_EXCED_RANGE (also
    // the thread's last error) when the path would be longer than 65535 characters: the offsets
    // are 16-bit. A refused record is an end marker, so no stale name survives a failure.
    int SetNameBuff(const wchar_t* base, const wchar_t* relativeDirectory, const wchar_t* name);

    // The path as the OS and the logs take it.
    const wchar_t* GetAbsPath() const;
    // The long path up to the name, with its trailing separator.
    const wchar_t* GetDirPath() const;
    // The relative directory with a trailing separator, or "".
    const wchar_t* GetRelDirPath() const;
    [[nodiscard]] bool GetEOF() const { return m_eof; }

    static constexpr std::size_t kMaxPathLength = UINT16_MAX;

  private:
    const std::wstring& SetDirPath() const;

    bool m_eof = true;
    std::wstring m_longPath;
    mutable std::optional<std::wstring> m_dirPath;  // made on first use after a name is set
    std::uint16_t m_relOffset = 0;
    std::uint16_t m_nameOffset = 0;
};
