// The order of relative paths that every tracker and file list delivers and the
// engine's three-way merge relies on.
//
//   "dir" < "dir/x" < "dir x" < "dir-2"          (separator platform::kPathSeparator)
//
// Characters are compared after upper-casing (platform::ToUpper: the user's default locale), in
// UTF-16 code-unit order, and the separator comes before every other character, so a directory
// is followed at once by its subtree. Upper-casing applies to characters of the Basic
// Multilingual Plane only: on Windows a character above U+FFFF is two surrogate units that the
// unit-wise mapping leaves alone. No state; thread-safe.
#pragma once

// <0 (-1), 0 or >0 (1). A null `a` is greater than any text (0 when both are null), a null `b`
// smaller. A text that is a beginning of the other is the smaller.
[[nodiscard]] int PathNameComp(const wchar_t* a, const wchar_t* b);
