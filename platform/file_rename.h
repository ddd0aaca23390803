// Putting a finished file in place of another in one step, for a file rewritten beside its
// old self (a list converted to a new format): readers see the old file or the new one, never
// a mixture, and a crash leaves one of them whole.
#pragma once

#include <string_view>

#include "win_types.h"

namespace platform {

// Renames `from` to `to`, replacing a file at `to` (a link there is replaced as itself, never
// followed); both must lie on one file system. The directory is synced afterwards so that the
// rename survives a crash. 0 or a Windows code; on failure both files stay as they were.
[[nodiscard]] DWORD RenameReplacing(std::wstring_view from, std::wstring_view to);

}  // namespace platform
