// Random UUIDs and their 36-character text form (lower case, no braces).
#pragma once

#include <string>

#include "win_types.h"

// 0, or an error code if no UUID could be made.
[[nodiscard]] DWORD UuidCreate(GUID* out);
// Accepts the 36-character form, in any case, with or without braces; ERROR_INVALID_PARAMETER
// (and `out` unchanged) for anything else.
[[nodiscard]] DWORD UuidFromString(const wchar_t* text, GUID* out);
[[nodiscard]] std::wstring UuidToString(const GUID& id);
