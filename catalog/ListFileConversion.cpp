/*
 * Converts an old block-format list into the database list at the same path. ReadNames pulls every
 * stored relative path through CListFile, and ConvertFileList drops those that could leave the
 * root, logging one event for all of them. WriteDatabase then builds the database under the path
 * plus ".convert" inside one transaction. Only a finished build is renamed over the original; any
 * failure deletes the half-built database, so the old file stays as it was.
 */
#include "ListFileConversion.h"

#include <set>
#include <string_view>
#include <vector>

#include "CListDb.h"
#include "CListFile.h"
#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "file_ops.h"
#include "file_rename.h"
#include "file_system.h"
#include "sqlite_setup.h"

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;

// A relative path whose every component names an entry below the root.
bool StaysBelowRoot(std::wstring_view path) {
    // Components are split at the separator. An empty one also catches a leading separator (an
    // absolute path), a doubled one and a trailing one: "/a" yields "" first and "a//b" yields ""
    // second, so both are false.
    if (path.empty())
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find(kSeparator, start);
        // When no separator remains, end is npos and substr takes the rest of the path.
        const std::wstring_view part = path.substr(start, end - start);
        if (part.empty() || part == L"." || part == L".." || part.find(L'\0') != part.npos)
            return false;
        if (end == std::wstring_view::npos)
            return true;
        start = end + 1;
    }
}

int ReadNames(const std::wstring& path, std::vector<std::wstring>* names) {
    CListFile old(path.c_str(), 0);
    if (old.Open() != 0)
        return -1;
    old.MoveFirst();
    int result = 0;
    while (true) {
        CFileAttributes* r = old.GetNext();
        // A null record means the chain is damaged or unreadable, so the names read so far are not
        // used. The file is still closed below.
        if (r == nullptr) {
            result = -1;
            break;
        }
        if (r->GetEOF())
            break;
        names->emplace_back(r->GetRelPath());
    }
    if (old.Close() != 0)
        result = -1;
    return result;
}

int AddEntry(CListDb& db, const std::wstring& relPath, bool directory) {
    // Splits at the last separator: "a/b/c" gives folder "a/b" and name "c", and "top" gives an
    // empty folder and name "top".
    const std::size_t cut = relPath.rfind(kSeparator);
    const std::wstring dir = cut == std::wstring::npos ? std::wstring() : relPath.substr(0, cut);
    const std::wstring name = cut == std::wstring::npos ? relPath : relPath.substr(cut + 1);
    CFileAttributes record;
    if (record.SetNameBuff(L"", dir.c_str(), name.c_str()) != 0)
        return -1;
    record.SetDirectory(directory ? 1 : 0);
    return db.Add(record);
}

int WriteDatabase(const std::wstring& target, const std::vector<std::wstring>& names) {
    // Every name with something below it, and every folder above a name, is a directory.
    std::set<std::wstring> directories;
    // For "a/b/c" this marks "a" and "a/b". A name that also appears whole, such as "a", is
    // therefore stored as a directory in whatever order it came.
    for (const std::wstring& name : names) {
        for (std::size_t cut = name.find(kSeparator); cut != std::wstring::npos;
             cut = name.find(kSeparator, cut + 1))
            directories.insert(name.substr(0, cut));
    }
    CListDb db(target.c_str(), 1, 16);
    if (db.Open() != 0 || db.Begin() != 0)
        return -1;
    std::set<std::wstring> added;
    for (const std::wstring& name : names) {
        for (std::size_t cut = name.find(kSeparator); cut != std::wstring::npos;
             cut = name.find(kSeparator, cut + 1)) {
            const std::wstring parent = name.substr(0, cut);
            // Parents are added before the name beneath them, each once. Because of `added`, a
            // later plain entry "a" is skipped after "a/b" has already added it as a parent.
            if (added.insert(parent).second && AddEntry(db, parent, true) != 0) {
                (void)db.RollBack();
                return -1;
            }
        }
        // A name repeated in the old list is stored once.
        if (!added.insert(name).second)
            continue;
        if (AddEntry(db, name, directories.count(name) != 0) != 0) {
            (void)db.RollBack();
            return -1;
        }
    }
    return db.Commit() == 0 ? 0 : -1;
}

void RemoveDatabase(const std::wstring& path) {
    // Removes the file and SQLite's companion files and ignores failures. It clears a stale build
    // from an earlier attempt and cleans up after a failed one.
    if (platform::PathExists(path))
        (void)platform::DeleteFile(path);
    (void)platform::RemoveSqliteCompanions(path);
}

}  // namespace

int ConvertFileList(const std::wstring& path) {
    try {
        std::vector<std::wstring> stored;
        if (ReadNames(path, &stored) != 0)
            return -1;
        std::vector<std::wstring> names;
        names.reserve(stored.size());
        bool skipped = false;
        for (std::wstring& name : stored) {
            if (StaysBelowRoot(name))
                names.push_back(std::move(name));
            else
                skipped = true;
        }
        // One event covers all skipped names; the remaining names are still converted.
        if (skipped)
            LogErrorEvent(EVENT_LIST_READ_FAILED, path.c_str(),
                          CSVJournal::GetMessageW(ERROR_INVALID_NAME));
        const std::wstring building = path + L".convert";
        RemoveDatabase(building);
        if (WriteDatabase(building, names) != 0) {
            RemoveDatabase(building);
            return -1;
        }
        // Only this rename touches the original path, so until it succeeds the old list stays in
        // place.
        if (DWORD r = platform::RenameReplacing(building, path); r != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_LIST_WRITE_FAILED, path.c_str(), CSVJournal::GetMessageW(r));
            RemoveDatabase(building);
            return -1;
        }
        return 0;
    } catch (...) {
        // After any exception the build file may remain; the next attempt's first RemoveDatabase
        // clears it.
        LogErrorEvent(EVENT_OPERATION_FAILED, L"ConvertFileList", nullptr);
        return -1;
    }
}
