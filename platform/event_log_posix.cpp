/*
 * Writes each event as one syslog line at LOG_ERR with its id in hexadecimal, then passes the same
 * arguments to the observer if one is set.
 */
#include "event_log.h"

#include <syslog.h>

#include "hook.h"
#include "text.h"

namespace platform {

namespace {

Hook<EventObserver> g_observer;

}  // namespace

void SetEventObserver(EventObserver observer) {
    g_observer.Set(std::move(observer));
}

void WriteEvent(DWORD eventId, const wchar_t* where, const wchar_t* detail) {
    static std::once_flag opened;
    // The log is opened once, by the first event on any thread; the ident must outlive the
    // process's logging, which a string literal does.
    std::call_once(opened, [] { openlog("Sorvane", LOG_PID, LOG_USER); });
    std::string w = where ? ToUtf8(where) : std::string();
    std::string d = detail ? ToUtf8(detail) : std::string();
    syslog(LOG_ERR, "0x%08X %s: %s", eventId, w.c_str(), d.c_str());
    if (const auto observer = g_observer.Get())
        (*observer)(eventId, where, detail);
}

}  // namespace platform
