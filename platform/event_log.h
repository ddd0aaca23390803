// The event log: one syslog line per event under the ident "Sorvane".
#pragma once

#include "win_types.h"

namespace platform {

// `where` names the place, `detail` may be null. Never fails visibly.
void WriteEvent(DWORD eventId, const wchar_t* where, const wchar_t* detail);

}  // namespace platform
