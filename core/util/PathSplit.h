// The path splitter: a path cut into its root, its directory components and its last component,
// for directory chains, wildcard paths and the folder of a file list.
//
//   "/a/b/c"            root "/"              directories {"a", "b"}   last "c"
//   "//srv/share/x/y"   root "//srv/share"    directories {"x"}        last "y"
//   "TEMP/*"            root ""               directories {"TEMP"}     last "*"
//   "a//b/"             root ""               directories {"a", ""}    last "b"
//
// The text is cut at every separator (platform::kPathSeparator); empty pieces between two
// separators stay pieces, one empty piece at the end (after a trailing separator) is dropped. A
// leading separator is the root (the drive root here); a network path (two leading separators)
// has its server and share as root. No state; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SPathPieces {
    std::wstring root;
    std::vector<std::wstring> directories;
    std::wstring last;  // empty only when the root took every piece
};

// False, and `out` untouched, for a text without pieces ("", "/").
[[nodiscard]] bool SplitPath(std::wstring_view text, SPathPieces* out);
