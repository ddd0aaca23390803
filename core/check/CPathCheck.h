// CPathCheck: the checks of directories and files an entry names, with the settings
// application's messages (its directory and file checks), shared by its dialogs and the sorvane
// command, plus the checks that keep a run from harming the user's files: the two directories
// must be separate trees, a file the run writes (the log, the file list) must lie outside both,
// and a file list must be one. Each check returns the message to show, or an empty text
// when the value is accepted. No state; thread-safe.
//
//   std::wstring src = CPathCheck::Absolute(typed);
//   if (auto message = CPathCheck::CheckDirectory(src, L"ディレクトリ１", create);
//   !message.empty())
//       return Refuse(message);
#pragma once

#include <string>
#include <string_view>

class CPathCheck {
  public:
    // `text` made absolute against the working directory and tidied ("." and ".." levels and
    // doubled separators go); a text that begins with the separator (a network path with two)
    // is returned as typed.
    [[nodiscard]] static std::wstring Absolute(std::wstring_view text);

    // What CheckDirectory may make of a missing directory: nothing, its last level when the
    // folder above it exists (a missing folder above usually means a disk not mounted), or every
    // missing level (the settings application's question answered yes).
    enum EMake { MAKE_NONE, MAKE_LAST, MAKE_ALL };
    // Required; an absolute or network path; a path with a date macro ("%") is accepted untested;
    // otherwise it must be a directory (a link to one serves), or is made as `make` allows.
    // `*missing` (may be null) says whether the one fault is that it does not exist and was not
    // made: a dialog then offers to make it (and checks again with MAKE_ALL).
    [[nodiscard]] static std::wstring CheckDirectory(const std::wstring& path,
                                                     std::wstring_view label, EMake make,
                                                     bool* missing = nullptr);
    // Whether CheckDirectory would make `path` as `make` allows (a dry run takes it as made):
    // missing, without a date macro, and makeable.
    [[nodiscard]] static bool WouldMake(const std::wstring& path, EMake make);
    // Required; an absolute or network path; it must not be a directory, and must exist when
    // `mustExist`.
    [[nodiscard]] static std::wstring CheckFile(const std::wstring& path, std::wstring_view label,
                                                bool mustExist = false);
    // Refuses, as a file list, a path that holds anything but one (an SQLite database or a list
    // file of the old form); a missing or empty file is accepted.
    [[nodiscard]] static std::wstring CheckList(const std::wstring& path);
    // Refuses two directories that are the same or of which one lies inside the other, also
    // through a bind mount or a link: a run would mirror a tree into itself. Paths with date
    // macros are not compared.
    [[nodiscard]] static std::wstring CheckSeparate(const std::wstring& dir1,
                                                    const std::wstring& dir2);
    // Refuses a file inside either directory: the run would mirror or remove it while writing it.
    [[nodiscard]] static std::wstring CheckOutside(const std::wstring& file,
                                                   std::wstring_view label,
                                                   const std::wstring& dir1,
                                                   const std::wstring& dir2);
};
