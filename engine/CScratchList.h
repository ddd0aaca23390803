// CScratchList: a private copy of a file list for a dry run, which then opens, rebuilds and
// writes the copy exactly as a real run would the list, while the list itself stays untouched
// (and is not made when it does not exist). The copy lives in a folder of its own in the
// system's temporary folder, removed with the object.
// Ownership: owns the folder. Threads: one.
//
//   CScratchList scratch;
//   if (scratch.Make(dic) == 0) list = std::make_unique<CListDb>(scratch.GetPath().c_str(), ...);
#pragma once

#include <string>

#include "win_types.h"

class CScratchList {
  public:
    CScratchList() = default;
    CScratchList(const CScratchList&) = delete;
    CScratchList& operator=(const CScratchList&) = delete;
    ~CScratchList();

    // Copies the list at `path`, with the journal an interrupted transaction left beside it, if
    // any; a list that does not exist gives no copy. 0 or a Windows code, with the path that
    // could not be made or copied in `*failed`.
    DWORD Make(const std::wstring& path, std::wstring* failed);
    // Where the copy is (or would be made).
    [[nodiscard]] const std::wstring& GetPath() const { return m_path; }

  private:
    void Remove();

    std::wstring m_folder;
    std::wstring m_path;
};
