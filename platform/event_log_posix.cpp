#include "event_log.h"

#include <syslog.h>

#include <memory>
#include <mutex>

#include "text.h"

namespace platform {

namespace {

std::mutex g_observerMutex;
std::shared_ptr<const EventObserver> g_observer;  // guarded by g_observerMutex

}  // namespace

void SetEventObserver(EventObserver observer) {
    std::lock_guard lock(g_observerMutex);
    g_observer = observer ? std::make_shared<const EventObserver>(std::move(observer)) : nullptr;
}

void WriteEvent(DWORD eventId, const wchar_t* where, const wchar_t* detail) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("Sorvane", LOG_PID, LOG_USER); });
    std::string w = where ? ToUtf8(where) : std::string();
    std::string d = detail ? ToUtf8(detail) : std::string();
    syslog(LOG_ERR, "0x%08X %s: %s", eventId, w.c_str(), d.c_str());
    std::shared_ptr<const EventObserver> observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        (*observer)(eventId, where, detail);
}

}  // namespace platform
