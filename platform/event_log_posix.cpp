#include "event_log.h"

#include <syslog.h>

#include <mutex>

#include "text.h"

namespace platform {

void WriteEvent(DWORD eventId, const wchar_t* where, const wchar_t* detail) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("Sorvane", LOG_PID, LOG_USER); });
    std::string w = where ? ToUtf8(where) : std::string();
    std::string d = detail ? ToUtf8(detail) : std::string();
    syslog(LOG_ERR, "0x%08X %s: %s", eventId, w.c_str(), d.c_str());
}

}  // namespace platform
