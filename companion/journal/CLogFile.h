// CLogFile: the log file of one mirroring entry. Each WriteLog whose level bit is set
// in the entry's `loglevel` appends one line
//     "YYYY/MM/DD HH:MM:SS<TAB>text\r\n"        (local time)
// in the entry's encoding: "UNICODE" is UTF-16LE with a byte-order mark in front of the first
// line of a new or empty file; "SJIS" is CP932 (characters without a CP932 form become '?'); any
// other `loglocale` value is taken as "UNICODE", the default loglocale.
//
// Every line is one append of whole bytes (platform::AppendFile), so lines written by several
// threads and processes never interleave. The file is opened on the first line written and kept
// open; a file that cannot be opened costs the caller nothing but the line (WriteLog returns the
// Windows code) and is tried again on the next line. An empty path means "no log".
//
// Copies share the open file and its lock (a worker replaces its log by assignment on reload).
// WriteLog may be called from any thread; assigning a CLogFile while another thread writes
// through that same object is the caller's business (the worker's own guard).
//
//   CLogFile log(L"/var/log/mirror1.log", L"UNICODE", LOG_LVL_ALL);
//   log.WriteLog(LOG_LVL_INFO, L"COPY (F) %s\t%s", from, to);   // %s takes const wchar_t*
//   log.WriteLog(LOG_LVL_ERROR, L"ERRO (D) CreateDirectory Failed Name = [%s] ErrorInfo =
//   [%d][%s]",
//                path, code, CSVJournal::GetMessageW(code));
#pragma once

#include <cstdarg>
#include <memory>
#include <string>

#include "WideFormat.h"

// Line levels, and the `loglevel` masks made of them (7 all lines, 4 errors only).
enum ENUM_LOG_LVL {
    LOG_LVL_NONE = 0,
    LOG_LVL_INFO = 1,  // operation lines: COPY, CREA, DELE, DELT
    LOG_LVL_WARN = 2,
    LOG_LVL_ERROR = 4,  // lines beginning "ERRO"
    LOG_LVL_ALL = 7,
};

class CLogFile {
  public:
    // No log: every WriteLog returns 0 and writes nothing.
    CLogFile();
    // `path` null or empty: no log. `encoding` null: "UNICODE". `level`: the mask of line levels
    // that reach the file.
    CLogFile(const wchar_t* path, const wchar_t* encoding, int level);

    CLogFile(const CLogFile&) = default;
    CLogFile& operator=(const CLogFile&) = default;
    CLogFile(CLogFile&&) noexcept = default;
    CLogFile& operator=(CLogFile&&) noexcept = default;
    ~CLogFile();

    // Formats one line (Windows wide printf conventions, WideFormat.h) and appends it when
    // (level & loglevel) != 0. Returns 0 when the line was written or not wanted; otherwise a
    // Windows code (the file cannot be opened or written, ERROR_INVALID_PARAMETER for a format
    // that cannot be formatted), also left as the thread's last error.
    template <class... Args>
    int WriteLog(int level, const wchar_t* format, Args... args) {
        SVJOURNAL_CHECK_PRINTF_ARGS(Args);
        return WriteLogF(level, format, args...);
    }
    int WriteLogV(int level, const wchar_t* format, va_list args);

    [[nodiscard]] const std::wstring& GetPath() const { return m_path; }
    [[nodiscard]] int GetLevel() const { return m_level; }
    [[nodiscard]] bool IsUnicode() const { return m_unicode; }

  private:
    struct SOpenFile;

    int WriteLogF(int level, const wchar_t* format, ...);
    int WriteLine(const std::wstring& text);

    std::wstring m_path;
    bool m_unicode = true;
    int m_level = LOG_LVL_ALL;
    std::shared_ptr<SOpenFile> m_file;  // shared by copies; null when there is no log
};
