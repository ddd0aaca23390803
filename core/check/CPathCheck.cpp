/*
 * Validates the directory and file paths an entry names by resolving links and comparing the
 * resolved texts, returning a translated message for the first failed rule. The helpers share the
 * path rules: an absolute path starts with the separator, a "%" marks a date macro that is
 * skipped, and Real strips trailing separators so IsWithin can compare by prefix. CheckDirectory
 * is the only check that changes the disk, creating a missing directory as EMake allows; the
 * others only read. Overlap is tested both on the resolved texts and with platform::IsSameOrBelow.
 */
#include "CPathCheck.h"

#include <array>
#include <cstring>
#include <vector>

#include "CCheckLogic.h"
#include "CListFile.h"
#include "CW2000.h"
#include "ScheduleText.h"
#include "environment.h"
#include "file_reader.h"
#include "file_system.h"
#include "text.h"

namespace {

using platform::kPathSeparator;

bool IsAbsoluteForm(std::wstring_view path) {
    return !path.empty() && path[0] == kPathSeparator;
}

// Whether the missing directory `real` (its links resolved) may be made as `make` allows.
bool MayMake(const std::wstring& real, CPathCheck::EMake make) {
    // MAKE_NONE and MAKE_ALL decide by themselves; MAKE_LAST needs the parent of the resolved path
    // to exist as a directory, so with /mnt/disk absent, /mnt/disk/backup is not made.
    if (make != CPathCheck::MAKE_LAST)
        return make == CPathCheck::MAKE_ALL;
    bool directory = false;
    return platform::PathExists(platform::ParentPath(real), &directory) && directory;
}

bool HasMacro(std::wstring_view path) {
    return path.find(L'%') != std::wstring_view::npos;
}

// The real location: links resolved, no separator at the end (but for the root).
std::wstring Real(const std::wstring& path) {
    std::wstring real = platform::ResolveLinks(path);
    while (real.size() > 1 && real.back() == kPathSeparator)
        real.pop_back();
    return real;
}

// Whether `inner` is `outer` or lies below it.
bool IsWithin(const std::wstring& inner, const std::wstring& outer) {
    // The separator appended to the outer path keeps /data/ab from counting as inside /data/a,
    // while /data/a/b does.
    if (inner == outer)
        return true;
    std::wstring prefix = outer;
    if (prefix.empty() || prefix.back() != kPathSeparator)
        prefix += kPathSeparator;
    return inner.compare(0, prefix.size(), prefix) == 0;
}

std::wstring PathFormMessage(std::wstring_view label) {
    return FormatMessage("%sはパス名が正しくありません。絶対パスか、ＵＮＣパスで入力して下さい。",
                         TranslateLabel(label).c_str());
}

}  // namespace

// Joins the working directory and the text, then rebuilds the path level by level: empty and "."
// levels are dropped and ".." removes the previous level, never going above the root. With the
// working directory /home/u, "../x/./y" gives /home/x/y. When the working directory cannot be had,
// the text comes back unchanged.
std::wstring CPathCheck::Absolute(std::wstring_view text) {
    if (text.empty() || IsAbsoluteForm(text))
        return std::wstring(text);
    const std::wstring base = platform::FromUtf8(platform::CurrentDirectory());
    if (base.empty())
        return std::wstring(text);
    std::vector<std::wstring> levels;
    const std::wstring whole = base + kPathSeparator + std::wstring(text);
    std::size_t start = 0;
    // A trailing separator yields one more empty level, which is skipped; the loop ends once start
    // passes the end.
    while (start <= whole.size()) {
        std::size_t end = whole.find(kPathSeparator, start);
        if (end == std::wstring::npos)
            end = whole.size();
        const std::wstring level = whole.substr(start, end - start);
        if (level == L"..") {
            if (!levels.empty())
                levels.pop_back();
        } else if (!level.empty() && level != L".") {
            levels.push_back(level);
        }
        start = end + 1;
    }
    std::wstring path;
    for (const std::wstring& level : levels)
        path += kPathSeparator + level;
    // When every level is cancelled, as "../.." from /a, the result is the root.
    return path.empty() ? std::wstring(1, kPathSeparator) : path;
}

bool CPathCheck::WouldMake(const std::wstring& path, EMake make) {
    if (HasMacro(path))
        return false;
    // A link to a folder serves as that folder.
    const std::wstring real = platform::ResolveLinks(path);
    // Unlike CheckDirectory, this neither requires a value nor checks that it is absolute; it only
    // predicts the creation step.
    return !platform::PathExists(real) && MayMake(real, make);
}

std::wstring CPathCheck::CheckDirectory(const std::wstring& path, std::wstring_view label,
                                        EMake make, bool* missing) {
    if (missing != nullptr)
        *missing = false;
    // Order matters: an empty value gets the required message before its form is judged, and a
    // macro path is accepted untested only once it is known to be absolute.
    if (auto message = CCheckLogic().CheckRequired(path, label); !message.empty())
        return message;
    if (!IsAbsoluteForm(path))
        return PathFormMessage(label);
    if (HasMacro(path))
        return {};
    // Resolved as far as it exists: its parent is then the real folder above it too.
    const std::wstring real = platform::ResolveLinks(path);
    bool isDirectory = false;
    // An existing item that is not a directory is refused outright, whatever `make` allows.
    if (platform::PathExists(real, &isDirectory)) {
        if (isDirectory)
            return {};
        return FormatMessage("[%s]はディレクトリではありません。", path.c_str());
    }
    // `*missing` is set only here, where absence is the sole fault; a failed creation below leaves
    // it false.
    if (!MayMake(real, make)) {
        if (missing != nullptr)
            *missing = true;
        return FormatMessage("ディレクトリ[%s]は存在しません。", path.c_str());
    }
    // The resolved path, not the typed one, is created; the messages still quote the typed path.
    if (CW2000::CreateDirectoryReEnt(real.c_str()) == 0)
        return FormatMessage("ディレクトリ[%s]が作成出来ません。", path.c_str());
    return {};
}

std::wstring CPathCheck::CheckFile(const std::wstring& path, std::wstring_view label,
                                   bool mustExist) {
    if (auto message = CCheckLogic().CheckRequired(path, label); !message.empty())
        return message;
    if (!IsAbsoluteForm(path))
        return PathFormMessage(label);
    bool isDirectory = false;
    // A missing path passes unless `mustExist`; since links are resolved, a link to a directory is
    // refused as a directory.
    if (!platform::PathExists(platform::ResolveLinks(path), &isDirectory))
        return mustExist ? FormatMessage("ファイル[%s]が存在しません。", path.c_str())
                         : std::wstring();
    if (isDirectory)
        return FormatMessage("[%s]はディレクトリです。", path.c_str());
    return {};
}

std::wstring CPathCheck::CheckList(const std::wstring& path) {
    if (!platform::PathExists(platform::ResolveLinks(path)))
        return {};
    static constexpr char kDatabase[] = "SQLite format 3";  // with its NUL: the header's 16 bytes
    std::array<char, sizeof(kDatabase)> head{};
    std::size_t got = 0;
    platform::FileReader file;
    if (file.Open(path, false) != ERROR_SUCCESS || file.Read(head.data(), head.size(), &got) != 0)
        return FormatMessage("ファイルリスト[%s]が読めません。", path.c_str());
    file.Close();
    // Accepted without parsing: an empty file, or one whose first 16 bytes are the SQLite header
    // with its terminating NUL; a short non-empty read falls through to the old-form test.
    if (got == 0 || (got == head.size() && std::memcmp(head.data(), kDatabase, got) == 0))
        return {};
    try {
        // IsFileList may throw an int for a file it cannot read; that case is refused as not a
        // list.
        if (CListFile::IsFileList(path.c_str()))
            return {};
    } catch (int) {
        // Unreadable: refused below like any other file.
    }
    // The run would replace whatever it holds with a database.
    return FormatMessage(
        "[%s]はファイルリストではありません。ファイルリストか、存在しないファイルを指定して"
        "下さい。",
        path.c_str());
}

std::wstring CPathCheck::CheckSeparate(const std::wstring& dir1, const std::wstring& dir2) {
    // Empty values and macro paths pass here untested.
    if (dir1.empty() || dir2.empty() || HasMacro(dir1) || HasMacro(dir2))
        return {};
    // Real drops trailing separators, so /a/ and /a compare equal in IsWithin.
    const std::wstring one = Real(dir1);
    const std::wstring two = Real(dir2);
    // The texts for directories still to be made; the directories themselves for a bind mount.
    if (IsWithin(one, two) || IsWithin(two, one) || platform::IsSameOrBelow(one, two) ||
        platform::IsSameOrBelow(two, one))
        return FormatMessage(
            "ディレクトリ１[%s]とディレクトリ２[%s]が重なっています。"
            "同じディレクトリや、一方の中にあるディレクトリは指定出来ません。",
            dir1.c_str(), dir2.c_str());
    return {};
}

std::wstring CPathCheck::CheckOutside(const std::wstring& file, std::wstring_view label,
                                      const std::wstring& dir1, const std::wstring& dir2) {
    if (file.empty() || HasMacro(file))
        return {};
    // The file may not exist yet: its folder says where it will be.
    const std::size_t cut = file.rfind(kPathSeparator);
    if (cut == std::wstring::npos)
        return {};
    const std::wstring folder =
        Real(cut == 0 ? std::wstring(1, kPathSeparator) : file.substr(0, cut));
    std::wstring real = folder;
    // Real leaves the root as a lone separator, so no second one is added there; every other
    // folder ends without one.
    if (real.back() != kPathSeparator)
        real += kPathSeparator;
    real += file.substr(cut + 1);
    // Each non-empty, macro-free directory is tested two ways: the resolved file path inside the
    // resolved directory, and the file's folder against the typed directory through IsSameOrBelow.
    for (const std::wstring* dir : {&dir1, &dir2}) {
        if (!dir->empty() && !HasMacro(*dir) &&
            (IsWithin(real, Real(*dir)) || platform::IsSameOrBelow(folder, *dir)))
            return FormatMessage("%s[%s]はディレクトリ１、２の外に指定して下さい。",
                                 TranslateLabel(label).c_str(), file.c_str());
    }
    return {};
}
