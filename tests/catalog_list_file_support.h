// Writing and reading lists of the older block format in tests, through CListFile itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "CListFile.h"
#include "text.h"

namespace catalogtest {

// A new list file at `path` holding `names` (relative paths) in this order; true when every
// step succeeded.
inline bool WriteListFile(const std::filesystem::path& path,
                          const std::vector<std::wstring>& names) {
    CListFile list(platform::FromUtf8(path.string()).c_str(), 1);
    if (list.Open() != 0)
        return false;
    list.MoveFirst();
    for (CFileAttributes* r = list.GetNext(); r != nullptr && !r->GetEOF(); r = list.GetNext()) {
    }
    for (const std::wstring& name : names) {
        CFileAttributes record;
        if (record.SetNameBuff(L"", L"", name.c_str()) != 0 || list.Begin() != 0 ||
            list.Add(record) != 0 || list.Commit() != 0)
            return false;
    }
    return list.Close() == 0;
}

// Every name `list` delivers from the top; "<failed>" last when delivery failed.
inline std::vector<std::wstring> ReadAll(CListFile& list) {
    std::vector<std::wstring> names;
    list.MoveFirst();
    for (CFileAttributes* r = list.GetNext();; r = list.GetNext()) {
        if (r == nullptr) {
            names.emplace_back(L"<failed>");
            break;
        }
        if (r->GetEOF())
            break;
        names.emplace_back(r->GetRelPath());
    }
    return names;
}

}  // namespace catalogtest
