// The event log: one syslog line per event under the ident "Sorvane".
#pragma once

#include <functional>

#include "win_types.h"

namespace platform {

// `where` names the place, `detail` may be null. Never fails visibly.
void WriteEvent(DWORD eventId, const wchar_t* where, const wchar_t* detail);

// Something that also wants every event after it was written (a console program that shows them
// to its user); an empty function ends that. It runs on the thread that writes the event.
using EventObserver =
    std::function<void(DWORD eventId, const wchar_t* where, const wchar_t* detail)>;
void SetEventObserver(EventObserver observer);

}  // namespace platform
