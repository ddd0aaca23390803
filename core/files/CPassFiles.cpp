#include "CPassFiles.h"

#include <new>
#include <thread>

#include "CEntryAccess.h"
#include "CFileAttributes.h"
#include "CW2000.h"
#include "PathSplit.h"
#include "file_system.h"
#include "last_error.h"
#include "text.h"

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;
constexpr char kPathPattern = 2;

// A text without pieces ("", a lone separator) has no directories and an empty last piece.
SPathPieces Split(std::wstring_view text) {
    SPathPieces pieces;
    (void)SplitPath(text, &pieces);
    return pieces;
}

}  // namespace

CPassFiles::CPassFiles() = default;

CPassFiles::CPassFiles(CEntryAccess* entry) {
    if (entry != nullptr) {
        m_copySystem = entry->GetBool(L"copysystemfile");
        m_copyHidden = entry->GetBool(L"copyhiddenfile");
    }
}

CPassFiles::CPassFiles(const CPassFiles& other) : CSLock() {
    // The source's lock is held while its containers are copied, so a concurrent Add or Clear on
    // it cannot change them midway.
    CSLockGuard guard(const_cast<CPassFiles&>(other));
    m_patterns = other.m_patterns;
    m_exact = other.m_exact;
    m_copySystem = other.m_copySystem;
    m_copyHidden = other.m_copyHidden;
}

CPassFiles& CPassFiles::operator=(const CPassFiles& other) {
    if (this == &other)
        return *this;
    CSLockGuard mine(*this);
    CSLockGuard theirs(const_cast<CPassFiles&>(other));
    m_patterns = other.m_patterns;
    m_exact = other.m_exact;
    m_copySystem = other.m_copySystem;
    m_copyHidden = other.m_copyHidden;
    return *this;
}

CPassFiles::~CPassFiles() = default;

int CPassFiles::Add(const wchar_t* text, int alsoContents, char kind, int pattern) {
    CSLockGuard guard(*this);
    std::wstring item = text != nullptr ? text : L"";
    int first = 0;
    if (alsoContents != 0) {
        try {
            std::wstring contents = item;
            CW2000::AddBackslash(contents);
            contents.push_back(L'*');
            first = Add(contents, kind, pattern);
        } catch (const std::bad_alloc&) {
            first = static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    int second = Add(item, kind, pattern);
    return first != 0 ? first : second;
}

int CPassFiles::Add(const std::wstring& text, char kind, int pattern) {
    try {
        std::wstring upper = toUpperString(text);
        if (pattern != 0)
            m_patterns.emplace(std::move(upper), kind);  // an existing pattern keeps its kind
        else
            m_exact.insert(std::move(upper));
        return 0;
    } catch (const std::bad_alloc&) {
        return static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        // For any other exception, the thread's last error is reported if one is set; otherwise
        // the result is out-of-memory.
        DWORD code = GetLastError();
        return static_cast<int>(code != 0 ? code : ERROR_NOT_ENOUGH_MEMORY);
    }
}

int CPassFiles::IsPass(CFileAttributes* record) {
    CSLockGuard guard(*this);
    // The flags come first: a hidden or system record is passed over without its names being
    // looked at.
    if ((m_copySystem == 0 && record->IsSystemFile() == 1) ||
        (m_copyHidden == 0 && record->IsHiddenFile() == 1))
        return 1;
    std::wstring name = toUpperString(record->GetFileName());
    std::wstring path = toUpperString(record->GetRelPath());
    if (IsInExactSet(path))
        return 1;
    // The trailing separator is added only after the exact-set check, which needs the plain
    // relative path. Path patterns get one too, so both sides end in a separator and are split
    // into pieces the same way.
    path.push_back(kSeparator);
    for (const auto& [pattern, kind] : m_patterns) {
        int match =
            kind == kPathPattern ? WildComp(pattern + kSeparator, path) : WildComp(pattern, name);
        if (match != 0)
            return 1;
        std::this_thread::yield();
    }
    return 0;
}

int CPassFiles::Clear() {
    CSLockGuard guard(*this);
    m_exact.clear();
    return 0;
}

bool CPassFiles::IsInExactSet(const std::wstring& relPath) const {
    if (m_exact.empty())
        return false;
    if (m_exact.contains(relPath))
        return true;
    // "<ancestor>/*" for the root ("/*") and for every directory above the record.
    std::wstring below{kSeparator, L'*'};
    if (m_exact.contains(below))
        return true;
    for (std::size_t at = relPath.find(kSeparator); at != std::wstring::npos;
         at = relPath.find(kSeparator, at + 1)) {
        below.assign(relPath, 0, at + 1);
        below.push_back(L'*');
        if (m_exact.contains(below))
            return true;
    }
    return false;
}

int CPassFiles::WildComp(std::wstring_view pattern, std::wstring_view path) {
    // Relative paths have no root, so a pattern with one ("/x", and "/*" from an empty item)
    // matches nothing.
    SPathPieces p = Split(pattern);
    if (!p.root.empty())
        return 0;
    SPathPieces t = Split(path);
    // The pattern's pieces are matched in order against the leading directories of the path. The
    // path may have more pieces, so a pattern directory also covers everything below it.
    if (p.directories.size() > t.directories.size())
        return 0;
    for (std::size_t i = 0; i < p.directories.size(); ++i) {
        if (SplitFileName(p.directories[i], t.directories[i]) == 0)
            return 0;
    }
    return SplitFileName(p.last, t.last) != 0 ? 1 : 0;
}

int CPassFiles::SplitFileName(std::wstring_view pattern, std::wstring_view name) {
    // Example: "*.*" fails against "README" as a whole. Split at its dot, though, "*" matches
    // "README" and "*" matches the empty extension, so the name matches.
    if (StringWildComp(pattern, name) != 0)
        return 1;
    std::wstring_view patternBase;
    std::wstring_view patternExtension;
    if (SplitExt(pattern, &patternBase, &patternExtension) == 0)
        return 0;
    std::wstring_view nameBase;
    std::wstring_view nameExtension;
    SplitExt(name, &nameBase, &nameExtension);
    return StringWildComp(patternBase, nameBase) != 0 &&
                   StringWildComp(patternExtension, nameExtension) != 0
               ? 1
               : 0;
}

int CPassFiles::SplitExt(std::wstring_view text, std::wstring_view* base,
                         std::wstring_view* extension) {
    // The last dot splits the text: "A.TAR.GZ" gives base "A.TAR" and extension "GZ". Without a
    // dot, the extension is empty and the result is 0.
    std::size_t dot = text.rfind(L'.');
    if (dot == std::wstring_view::npos) {
        *base = text;
        *extension = std::wstring_view();
        return 0;
    }
    *base = text.substr(0, dot);
    *extension = text.substr(dot + 1);
    return 1;
}

int CPassFiles::StringWildComp(std::wstring_view pattern, std::wstring_view text) {
    // Both texts are upper-cased already. Backtracking to the last "*" only gives the same
    // answers as trying every split, without the exponential time of patterns like "*a*a*a*b".
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::wstring_view::npos;
    std::size_t starText = 0;
    // Example: "A*C" against "ABC". "A" matches, and the star records text position 1. "C" fails
    // on "B", so the star absorbs "B" and "C" then matches. The pattern is used up, so the result
    // is 1.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            t = ++starText;
        } else {
            return 0;
        }
    }
    // Trailing stars match an empty rest, so "ABC*" matches "ABC", while an empty pattern matches
    // only an empty text.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size() ? 1 : 0;
}

std::wstring CPassFiles::toUpperString(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper)
        c = platform::ToUpper(c);
    return upper;
}
