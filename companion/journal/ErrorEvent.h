// Error events: one event-log record per failure, and the process's count of them
// for the daily report.
//
//   LogErrorEvent(EVENT_PATH_UNREACHABLE, srcPath, CSVJournal::GetMessageW(GetLastError()));
#pragma once

#include "SVEventIds.h"
#include "win_types.h"

// Writes one event (platform::WriteEvent; line breaks in the texts become nothing) and raises the
// process's event counter. `where` names the place (class, operation and step, a path or an
// object name); `detail` is an error text or null. Never fails visibly; thread-safe.
void LogErrorEvent(DWORD eventId, const wchar_t* where, const wchar_t* detail);

// Error events of this process since the last ClearEventCounter (or since the start).
[[nodiscard]] long GetEventCounter();
void ClearEventCounter();
// Takes `counted` events off the count in one step (what a report has shown), so events written
// since it was read stay for the next report. Never below 0.
void ReduceEventCounter(long counted);
