/*
 * Lists an LZH archive into a map ordered by PathNameComp, then hands out one record at a time.
 * MoveFirst clears the state and, when the archive exists, calls GetFileList, which reads every
 * member through CArchiveControl. Each member goes either to AddMember, which also inserts every
 * directory above it, or to ReportRefused. GetNext walks m_position through the map and applies
 * the top-level switch, the excluded-subtree prefix and the filter. SetPath, then MoveFirst, must
 * come before GetNext gives more than the end record.
 */
#include "CLZHFileTracking.h"

#include "CArchiveControl.h"
#include "CPassFiles.h"
#include "CSVJournal.h"
#include "CW2000.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "PathNameComp.h"
#include "file_system.h"
#include "file_time.h"
#include "last_error.h"

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;

// The attribute word a folder tracker would give such an entry.
DWORD AttributesFor(bool isDirectory, std::wstring_view name) {
    // Examples: file "a.txt" gives FILE_ATTRIBUTE_NORMAL, file ".cfg" gives HIDDEN, directory
    // ".git" gives DIRECTORY|HIDDEN.
    DWORD attributes = isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (!name.empty() && name.front() == L'.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::wstring_view LastPiece(std::wstring_view path) {
    std::size_t cut = path.rfind(kSeparator);
    return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
}

// True when a is strictly later than b.
bool IsNewer(const FILETIME& a, const FILETIME& b) {
    return platform::FileTicks::From(b) < platform::FileTicks::From(a);
}

}  // namespace

// Keys equal under PathNameComp collide in the map, so try_emplace keeps only the first spelling.
bool CLZHFileTracking::SPathOrder::operator()(const std::wstring& a, const std::wstring& b) const {
    return PathNameComp(a.c_str(), b.c_str()) < 0;
}

// m_position starts at end, so a GetNext before any MoveFirst returns the end record.
CLZHFileTracking::CLZHFileTracking(CPassFiles* filter, int noSubdirectories)
    : m_filter(filter), m_noSubdirectories(noSubdirectories), m_position(m_listing.end()) {}

CLZHFileTracking::~CLZHFileTracking() = default;

long CLZHFileTracking::MoveFirst() {
    m_listing.clear();
    m_skipBelow.clear();
    m_failed = false;
    // A missing archive is a failure, not an empty tree: as an empty directory 1 it would have a
    // one-way run remove everything from directory 2.
    DWORD result = ERROR_FILE_NOT_FOUND;
    // Anything other than 1 leaves the result at ERROR_FILE_NOT_FOUND.
    if (CW2000::FileExists(m_archive.c_str()) == 1)
        result = GetFileList();
    if (result != ERROR_SUCCESS) {
        // Half a listing must not pass for the archive: its missing members would be removed
        // from the other side.
        m_listing.clear();
        m_failed = true;
        // Only the first of a run of failures is logged; a success clears the flag.
        if (!m_failureReported)
            LogErrorEvent(EVENT_PATH_UNREACHABLE, m_archive.c_str(),
                          CSVJournal::GetMessageW(result));
        m_failureReported = true;
    } else {
        m_failureReported = false;
    }
    m_position = m_listing.begin();
    SetLastError(result);
    return static_cast<long>(result);
}

CFileAttributes* CLZHFileTracking::GetNext() {
    if (m_failed)
        return nullptr;
    while (m_position != m_listing.end()) {
        // The post-increment advances before any skip, so every continue moves on.
        const auto& [path, entry] = *m_position++;
        const bool isDirectory = (entry.Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Example: "a.txt" is kept, while "docs" (a directory) and "docs/a.txt" are skipped.
        if (m_noSubdirectories != 0 && (isDirectory || path.find(kSeparator) != std::wstring::npos))
            continue;
        // The prefix ends with a separator, so excluding "docs" skips "docs/x" but not "docs2".
        if (!m_skipBelow.empty() && path.starts_with(m_skipBelow))
            continue;
        // m_current is reused, so the pointer handed out holds only until the next call.
        m_current = CLZHFileAttributes(m_archive, path, entry.Data, entry.Offset);
        if (m_current.GetEOF())
            continue;  // a path too long to be named
        if (m_filter != nullptr && m_filter->IsPass(&m_current) != 0) {
            if (isDirectory)
                m_skipBelow = path + kSeparator;
            continue;
        }
        return &m_current;
    }
    // m_position stays at end, so every further call returns the end record again.
    m_current = CLZHFileAttributes();
    return &m_current;
}

long CLZHFileTracking::Close() {
    return 0;
}

int CLZHFileTracking::SetPath(const std::wstring& root) {
    // Reports are kept per archive: the same path keeps them, so refusals are not logged again on
    // every MoveFirst.
    if (root != m_archive) {
        m_refusedReported.clear();
        m_failureReported = false;
    }
    m_archive = root;
    m_listing.clear();
    m_position = m_listing.end();
    return 1;
}

int CLZHFileTracking::UserAuth(const wchar_t*, const wchar_t*, const wchar_t*) {
    return 0;
}

CFileAttributes* CLZHFileTracking::CreateTemporaryName(const wchar_t*) {
    return nullptr;
}

DWORD CLZHFileTracking::GetFileList() {
    CPutDebugLog(__FILE__, __LINE__)(L"lzhfile=[%s]\n", m_archive.c_str());
    CArchiveControl archive;
    if (DWORD r = archive.Open(m_archive); r != ERROR_SUCCESS)
        return r;
    SLZHMember member;
    DWORD r;
    while ((r = archive.Next(&member)) == ERROR_SUCCESS) {
        if (member.Kind == LZH_MEMBER_LINK)
            continue;  // no file to bring out
        if (member.Path.empty())
            ReportRefused(member);
        else
            AddMember(member);
    }
    // Only a sound end counts as success; any other code makes MoveFirst discard the partial
    // listing.
    return r == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : r;
}

void CLZHFileTracking::AddMember(const SLZHMember& member) {
    // Every directory above the member, in the spelling the listing already has.
    std::wstring parent;
    std::size_t begin = 0;
    // For "docs/sub/a.txt" this inserts "docs", then "docs/sub", and leaves begin on "a.txt".
    for (std::size_t end; (end = member.Path.find(kSeparator, begin)) != std::wstring::npos;
         begin = end + 1) {
        std::wstring_view piece(member.Path.data() + begin, end - begin);
        std::wstring directory =
            parent.empty() ? std::wstring(piece) : parent + kSeparator + std::wstring(piece);
        auto [it, added] = m_listing.try_emplace(std::move(directory));
        WIN32_FILE_ATTRIBUTE_DATA& data = it->second.Data;
        // Only an implied directory (no offset) follows its newest member's time; a stored one
        // keeps its own.
        if (added || (!it->second.Offset && IsNewer(member.LastWrite, data.ftLastWriteTime))) {
            data.dwFileAttributes = AttributesFor(true, piece);
            data.ftLastWriteTime = member.LastWrite;
            data.ftCreationTime = member.LastWrite;
            data.ftLastAccessTime = member.LastWrite;
        }
        // Takes the map's key, so an earlier spelling such as "Docs" carries on into the deeper
        // paths.
        parent = it->first;
    }
    std::wstring_view name(member.Path.data() + begin, member.Path.size() - begin);
    SEntry entry;
    entry.Data.dwFileAttributes = AttributesFor(member.Kind == LZH_MEMBER_DIRECTORY, name);
    entry.Data.ftLastWriteTime = member.LastWrite;
    entry.Data.ftCreationTime = member.Creation;
    entry.Data.ftLastAccessTime = member.LastAccess;
    entry.Data.nFileSizeHigh = static_cast<DWORD>(member.Size >> 32);
    entry.Data.nFileSizeLow = static_cast<DWORD>(member.Size & 0xFFFFFFFFu);
    entry.Offset = member.Offset;
    std::wstring path =
        parent.empty() ? std::wstring(name) : parent + kSeparator + std::wstring(name);
    // A name already present under PathNameComp keeps its first entry, and this member is dropped.
    auto [it, added] = m_listing.try_emplace(std::move(path), entry);
    // A stored directory brings its own time to one that its members implied before it.
    if (!added && !it->second.Offset && member.Kind == LZH_MEMBER_DIRECTORY) {
        // The hidden bit is recomputed from the spelling already in the map.
        entry.Data.dwFileAttributes = AttributesFor(true, LastPiece(it->first));
        it->second = entry;
    }
}

void CLZHFileTracking::ReportRefused(const SLZHMember& member) {
    // insert fails for a stored name already reported, so each is logged once per archive.
    if (!m_refusedReported.insert(member.StoredName).second)
        return;
    std::wstring detail =
        L"書庫のメンバー名 [" + member.StoredName +
        L"] は絶対パス、\"..\" を含むパス、または空の名前のため、読み飛ばしました。";
    LogErrorEvent(EVENT_PATH_UNREACHABLE, m_archive.c_str(), detail.c_str());
}
