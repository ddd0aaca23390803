// Developer traces. Nothing in the system depends on them: they are silent unless the
// environment variable SORVANE_TRACE is set when the process writes its first trace (it is read
// once): "1" sends them to standard error, any other non-empty value names a file they are
// appended to (UTF-8, one write per line, created when missing). A trace line reads
//     "YYYY/MM/DD HH:MM:SS.mmm [pid:thread] KIND file:line text"
// with KIND "INFO", "ERRO" or "----" for an untyped trace; line breaks at the end of the text are
// dropped and one is added.
//
//   CPutDebugLog(__FILE__, __LINE__)(L"command=[%s]\n", command);
//   CPutDebugMessage(__FILE__, __LINE__)(L"設定完了日時の更新が発生", "INFO");
//   PutDebugErrorCode(__FILE__, __LINE__, GetLastError());
//
// Formats follow Windows' wide printf (WideFormat.h). Thread-safe.
#pragma once

#include "WideFormat.h"
#include "win_types.h"

// Whether traces go anywhere (SORVANE_TRACE set to something usable).
[[nodiscard]] bool IsDebugTraceOn();

// An untyped trace from `source` (a file name, normally __FILE__) at `line`.
class CPutDebugLog {
  public:
    CPutDebugLog(const char* source, int line) : m_source(source), m_line(line) {}

    template <class... Args>
    void operator()(const wchar_t* format, Args... args) const {
        SVJOURNAL_CHECK_PRINTF_ARGS(Args);
        if (IsDebugTraceOn())
            Put(format, args...);
    }

  private:
    void Put(const wchar_t* format, ...) const;

    const char* m_source;
    int m_line;
};

// A trace of a kind: "INFO" or "ERRO" (narrow or wide); the arguments after the kind are the
// format's.
class CPutDebugMessage {
  public:
    CPutDebugMessage(const char* source, int line) : m_source(source), m_line(line) {}

    template <class... Args>
    void operator()(const wchar_t* format, const char* kind, Args... args) const {
        SVJOURNAL_CHECK_PRINTF_ARGS(Args);
        if (IsDebugTraceOn())
            Put(format, kind, args...);
    }
    template <class... Args>
    void operator()(const wchar_t* format, const wchar_t* kind, Args... args) const {
        SVJOURNAL_CHECK_PRINTF_ARGS(Args);
        if (IsDebugTraceOn())
            PutWide(format, kind, args...);
    }

  private:
    void Put(const wchar_t* format, const char* kind, ...) const;
    void PutWide(const wchar_t* format, const wchar_t* kind, ...) const;

    const char* m_source;
    int m_line;
};

// Traces "ErrorCode = [code] <system text>" as an "ERRO" trace.
void PutDebugErrorCode(const char* source, int line, DWORD code);
