/*
 * Keeps the list of history generations for one entry's directory 2 across runs. Create must come
 * first: it resets all state, names the run's folder from the pattern and time, and loads the
 * stored list. LoadHistoryList decodes the stream into lines, and RealFolder maps each line back
 * to the folder as spelled on disk, using a per-load cache of subdirectory listings.
 * RemoveOldHistory, AddFolder, SaveHistoryList and DropEmptyRunFolder then work on that list and
 * the base and run folder that Create recorded. EndRun drops the list until the next Create.
 */
#include "CHistoryAccess.h"

#include <map>
#include <new>
#include <optional>
#include <vector>

#include "CDirectoryList.h"
#include "CDryRun.h"
#include "CMirroringException.h"
#include "CSVJournal.h"
#include "CW2000.h"
#include "DateMacros.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "file_ops.h"
#include "file_system.h"
#include "last_error.h"
#include "text.h"

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;

// Upper-cases one character at a time. It gives the keys of the case-insensitive subdirectory
// index and the spelling written to the stream.
std::wstring Upper(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper)
        c = platform::ToUpper(c);
    return upper;
}

// The directory that holds the stream: `base` without its separator, the root kept.
std::wstring StreamDirectory(const std::wstring& base) {
    std::wstring directory = base;
    CW2000::DelBackslash(directory);
    // When removing the separator leaves nothing, the base is returned unchanged instead of an
    // empty path.
    return directory.empty() ? base : directory;
}

// The stream as events name it: "<directory 2>:<object identifier>".
std::wstring StreamPath(const std::wstring& base, const wchar_t* objectId) {
    std::wstring path = base;
    CW2000::DelBackslash(path);
    // A null identifier leaves nothing after the colon.
    return path + L":" + (objectId != nullptr ? objectId : L"");
}

std::vector<std::wstring> SplitLines(const std::string& bytes) {
    std::vector<std::wstring> lines;
    std::string line;
    auto endLine = [&] {
        if (!line.empty())
            lines.push_back(platform::FromUtf16Le(line.data(), line.size()));
        line.clear();
    };
    // Takes two bytes at a time as one little-endian UTF-16 unit, so 0x41 0x00 is 'A'; a trailing
    // odd byte is ignored. Each line is gathered as raw byte pairs and converted only when it
    // ends. A carriage return is dropped wherever it appears.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned unit = static_cast<unsigned char>(bytes[i]) |
                        static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (unit == L'\n' || unit == 0)
            endLine();
        else if (unit != L'\r')
            line.append(bytes, i, 2);
    }
    // Emits a last line that has no terminator.
    endLine();
    return lines;
}

std::vector<std::wstring> Components(std::wstring_view path) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    // The `<=` lets the segment after the last separator be taken. Empty segments are skipped, so
    // "A//B/" gives {"A","B"}.
    while (start <= path.size()) {
        std::size_t end = path.find(kSeparator, start);
        if (end == std::wstring_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The subdirectories of the directories a load looks into, by upper-cased name, read once each.
class CFolderNames {
  public:
    // The subdirectory of `directory` that `name` means: that very name, else the only one that
    // differs from it in letter case; nullopt when neither exists.
    std::optional<std::wstring> Find(const std::wstring& directory, const std::wstring& name) {
        // Each directory is listed at most once per load, since the index is cached by directory.
        const auto& index = Subdirectories(directory);
        auto it = index.find(Upper(name));
        if (it == index.end())
            return std::nullopt;
        for (const std::wstring& candidate : it->second) {
            if (candidate == name)
                return candidate;
        }
        // With two or more case variants and no exact match, the name is ambiguous and nothing is
        // returned.
        if (it->second.size() == 1)
            return it->second.front();
        return std::nullopt;
    }

  private:
    using Index = std::map<std::wstring, std::vector<std::wstring>>;

    const Index& Subdirectories(const std::wstring& directory) {
        // try_emplace caches an empty index before listing. A directory that cannot be read
        // therefore stays empty for the rest of the load and is not listed again.
        auto [it, isNew] = m_directories.try_emplace(directory);
        if (!isNew)
            return it->second;
        CDirectoryList list;
        list.Open(directory.c_str());
        while (WIN32_FIND_DATAW* entry = list.GetNext()) {
            // A link is never taken for a folder: deleting through it would reach outside.
            if ((entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (entry->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                it->second[Upper(entry->cFileName)].emplace_back(entry->cFileName);
        }
        return it->second;
    }

    std::map<std::wstring, Index> m_directories;
};

// The folder a stream line names, spelled as on disk where that can be told; nullopt for a line
// that names nothing strictly below `base`.
std::optional<std::wstring> RealFolder(const std::wstring& base, const std::wstring& line,
                                       CFolderNames& names) {
    // The prefix is compared without regard to case, and the line must be strictly longer. With
    // base "/b/", the line "/B/X/Y" yields the parts X and Y.
    if (line.size() <= base.size() ||
        platform::CompareNoCase(std::wstring_view(line).substr(0, base.size()), base) != 0)
        return std::nullopt;
    std::vector<std::wstring> parts = Components(std::wstring_view(line).substr(base.size()));
    if (parts.empty())
        return std::nullopt;
    for (const std::wstring& part : parts) {
        // Every part is checked before anything is built, so a single "." or ".." rejects the
        // whole line.
        if (part == L"." || part == L"..")
            return std::nullopt;
    }
    std::wstring folder = base;
    // After the first part that is not found on disk, the later parts keep the line's spelling and
    // no further directories are listed. Every part gets a separator, so the result ends with one,
    // as the keys do.
    bool onDisk = true;
    for (const std::wstring& part : parts) {
        std::optional<std::wstring> real;
        if (onDisk)
            real = names.Find(folder, part);
        onDisk = real.has_value();
        folder += real.value_or(part);
        folder.push_back(kSeparator);
    }
    return folder;
}

}  // namespace

CHistoryAccess::CHistoryAccess() = default;

CHistoryAccess::~CHistoryAccess() = default;

COrderingMap* CHistoryAccess::Create(std::wstring* runDir, const wchar_t* side2Path,
                                     const wchar_t* format, const SYSTEMTIME& time,
                                     const wchar_t* objectId) {
    // Clears everything first, so a failed Create leaves no list and no run folder from an earlier
    // run.
    runDir->clear();
    m_base.clear();
    m_runDir.clear();
    m_folders.reset();
    try {
        m_folders = std::make_unique<COrderingMap>();
    } catch (const std::bad_alloc&) {
        LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, L"OLDLIST", nullptr);
        throw CMirroringException();
    }
    try {
        // Starts as a failure code, so a null or empty side2Path takes the logged failure path.
        DWORD named = ERROR_INVALID_PARAMETER;
        if (side2Path != nullptr && *side2Path != 0) {
            m_base = side2Path;
            CW2000::AddBackslash(m_base);
            std::wstring pattern = m_base + (format != nullptr ? format : L"");
            CW2000::AddBackslash(pattern);
            // Only outside a dry run is the expansion asked to make the folder. In a dry run, a
            // missing folder is instead recorded as planned and reported without its trailing
            // separator.
            named = ExpandDirectoryMacros(pattern, time, runDir, m_dryRun == nullptr);
            if (named == 0 && m_dryRun != nullptr && !platform::PathExists(*runDir)) {
                m_dryRun->AddPlannedDirectory(*runDir);
                std::wstring folder = *runDir;
                CW2000::DelBackslash(folder);
                m_dryRun->Report({EDryRunAction::MKDIR, L'D', folder, {}});
            }
        }
        if (named != 0) {
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CHistoryAccess::Create",
                          CSVJournal::GetMessageW(named));
            runDir->clear();
            m_folders.reset();
            return nullptr;
        }
        m_runDir = *runDir;
        // When the stream cannot be read, the freshly made list is returned as is.
        if (!LoadHistoryList(objectId))
            return m_folders.get();
        for (int i = 0; i < m_folders->GetCount(); ++i) {
            // Compares without regard to case. A listed run folder drops the list, so Create
            // returns null.
            if (platform::CompareNoCase(m_folders->GetKeyAt(i), m_runDir) == 0) {
                m_folders.reset();
                break;
            }
        }
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CHistoryAccess::Create",
                      CSVJournal::GetMessageW(GetLastError()));
    }
    return m_folders.get();
}

bool CHistoryAccess::LoadHistoryList(const wchar_t* objectId) {
    std::string bytes;
    DWORD result = platform::ReadNamedStream(StreamDirectory(m_base),
                                             objectId != nullptr ? objectId : L"", &bytes);
    // A missing stream means no generations yet: an empty list, and success.
    if (result == ERROR_FILE_NOT_FOUND)
        return true;
    if (result != 0) {
        LogErrorEvent(EVENT_PATH_UNREACHABLE, StreamPath(m_base, objectId).c_str(),
                      CSVJournal::GetMessageW(result));
        return false;
    }
    CFolderNames names;
    for (const std::wstring& line : SplitLines(bytes)) {
        if (std::optional<std::wstring> folder = RealFolder(m_base, line, names))
            m_folders->Add(folder->c_str(), nullptr);
        else
            CPutDebugMessage(__FILE__, __LINE__)(L"history line not below [%s] passed over: [%s]",
                                                 "ERRO", m_base.c_str(), line.c_str());
    }
    return true;
}

bool CHistoryAccess::IsDeletable(const std::wstring& folder) const {
    // Unlike loading, this prefix test is case-sensitive against m_base.
    return folder.size() > m_base.size() && folder.starts_with(m_base) && folder != m_runDir;
}

int CHistoryAccess::RemoveOldHistory(int count) {
    // With a count of 3 and five folders listed, the loop removes three (5→4→3→2), leaving two.
    if (!m_folders || count <= 0 || m_folders->GetCount() < count)
        return 0;
    while (m_folders->GetCount() >= count) {
        std::wstring folder = m_folders->GetKeyAt(0);
        // A folder that is not deletable is skipped without notice but still leaves the list, as
        // does one reported in a dry run.
        if (IsDeletable(folder) && m_dryRun != nullptr) {
            CW2000::DelBackslash(folder);
            m_dryRun->Report({EDryRunAction::DELETE, L'D', folder, {}});
        } else if (IsDeletable(folder)) {
            CW2000::DeleteDirectoryReEnt(folder.c_str());
        }
        m_folders->RemoveAt(0);
    }
    return 0;
}

int CHistoryAccess::AddFolder(const wchar_t* path) {
    if (!m_folders)
        return -1;
    return m_folders->Add(path, nullptr);
}

int CHistoryAccess::SaveHistoryList(const wchar_t* side2Path, const wchar_t* objectId) {
    // A dry run writes nothing and still returns 0.
    if (!m_folders || m_dryRun != nullptr)
        return 0;
    std::wstring base = side2Path != nullptr ? side2Path : L"";
    CW2000::AddBackslash(base);
    std::wstring text;
    for (int i = 0; i < m_folders->GetCount(); ++i) {
        // Lines are stored upper-cased, so the real spelling is lost in the stream and is
        // recovered by RealFolder at the next load.
        text += Upper(m_folders->GetKeyAt(i));
        text += L'\n';
    }
    DWORD result = platform::WriteNamedStream(
        StreamDirectory(base), objectId != nullptr ? objectId : L"", platform::ToUtf16Le(text));
    if (result != 0) {
        LogErrorEvent(EVENT_PATH_UNREACHABLE, StreamPath(base, objectId).c_str(),
                      CSVJournal::GetMessageW(result));
        return -1;
    }
    return 0;
}

bool CHistoryAccess::DropEmptyRunFolder() {
    // Requires a list, a real run, and a run folder strictly below the base.
    return m_folders && m_dryRun == nullptr && m_runDir.size() > m_base.size() &&
           m_runDir.starts_with(m_base) && platform::RemoveDirectory(m_runDir) == ERROR_SUCCESS;
}

int CHistoryAccess::EndRun() {
    // Afterwards GetFolders returns null and AddFolder returns -1.
    m_folders.reset();
    return 0;
}
