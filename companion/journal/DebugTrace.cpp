/*
 * Builds developer trace lines and sends them to one process-wide sink chosen from SORVANE_TRACE
 * on first use. The public classes check IsDebugTraceOn before formatting. EmitV then formats the
 * wide text, and Emit adds the time, process and thread identifiers, kind and source location.
 * TraceSink::Write serializes the output to standard error or an append-only file under one mutex.
 */
#include "DebugTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "CSVJournal.h"
#include "environment.h"
#include "file_system.h"
#include "file_time.h"
#include "text.h"

namespace {

// Where traces go, decided once from SORVANE_TRACE.
class TraceSink {
  public:
    TraceSink() {
        // Read only once, because Sink's function-local static constructs the sink on first use;
        // later changes to the variable are not seen.
        auto value = platform::GetEnv("SORVANE_TRACE");
        if (!value || value->empty() || *value == "0")
            return;
        if (*value == "1") {
            m_toStderr = true;
        } else if (m_file.Open(platform::FromUtf8(*value)) != ERROR_SUCCESS) {
            return;  // a trace file that cannot be opened: no traces
        }
        m_on = true;
    }

    bool On() const { return m_on; }

    void Write(const std::string& line) {
        std::lock_guard guard(m_lock);
        if (m_toStderr) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        } else {
            (void)m_file.Append(line.data(), line.size());  // best effort: traces are optional
        }
    }

  private:
    bool m_on = false;
    bool m_toStderr = false;
    std::mutex m_lock;
    platform::AppendFile m_file;  // guarded by m_lock
};

TraceSink& Sink() {
    // Constructed thread-safely on the first trace or IsDebugTraceOn call and kept until the
    // process ends.
    static TraceSink sink;
    return sink;
}

std::string SourceName(const char* source) {
    if (source == nullptr)
        return "?";
    const char* slash = std::strrchr(source, '/');
    // Keeps only the part after the last '/', so "a/b/c.cpp" shows as "c.cpp"; backslashes are not
    // split on.
    return slash != nullptr ? slash + 1 : source;
}

void Emit(const char* kind, const char* source, int line, std::wstring text) {
    // Trailing CR and LF are trimmed so that the single "\n" added below ends every line exactly
    // once.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char head[160];
    // The thread shows as the hash of its std::thread::id, printed in hex, not as an
    // operating-system thread number.
    std::snprintf(head, sizeof(head), "%04u/%02u/%02u %02u:%02u:%02u.%03u [%lu:%zx] %s %s:%d ",
                  unsigned{t.wYear}, unsigned{t.wMonth}, unsigned{t.wDay}, unsigned{t.wHour},
                  unsigned{t.wMinute}, unsigned{t.wSecond}, unsigned{t.wMilliseconds},
                  platform::ProcessId(), std::hash<std::thread::id>{}(std::this_thread::get_id()),
                  kind, SourceName(source).c_str(), line);
    Sink().Write(head + platform::ToUtf8(text) + "\n");
}

void EmitV(const char* kind, const char* source, int line, const wchar_t* format, va_list args) {
    std::wstring text;
    // A format that fails still produces a line, quoting the raw format so the call site can be
    // found.
    if (!FormatWideV(text, format, args)) {
        text = L"(trace format failed: ";
        text += format != nullptr ? format : L"null";
        text += L")";
    }
    Emit(kind, source, line, std::move(text));
}

// Kinds are four ASCII letters; anything else is shortened or padded so lines stay aligned.
std::string KindText(const char* kind) {
    std::string k = kind != nullptr ? kind : "";
    // Pads "ERR" to "ERR " and cuts "WARNING" to "WARN".
    k.resize(4, ' ');
    return k;
}

}  // namespace

bool IsDebugTraceOn() {
    return Sink().On();
}

void CPutDebugLog::Put(const wchar_t* format, ...) const {
    va_list args;
    va_start(args, format);
    EmitV("----", m_source, m_line, format, args);
    va_end(args);
}

void CPutDebugMessage::Put(const wchar_t* format, const char* kind, ...) const {
    va_list args;
    va_start(args, kind);
    EmitV(KindText(kind).c_str(), m_source, m_line, format, args);
    va_end(args);
}

void CPutDebugMessage::PutWide(const wchar_t* format, const wchar_t* kind, ...) const {
    va_list args;
    va_start(args, kind);
    std::string narrow = kind != nullptr ? platform::ToUtf8(kind) : std::string();
    EmitV(KindText(narrow.c_str()).c_str(), m_source, m_line, format, args);
    va_end(args);
}

void PutDebugErrorCode(const char* source, int line, DWORD code) {
    // Checked here because this function is called directly, not through the template wrappers
    // that test IsDebugTraceOn before formatting.
    if (!IsDebugTraceOn())
        return;
    Emit("ERRO", source, line,
         L"ErrorCode = [" + std::to_wstring(code) + L"] " + CSVJournal::GetMessageW(code));
}
