// CSVJournal: the system texts of Windows error codes, as the logging interface hands them out
//.
//
//   log.WriteLog(LOG_LVL_ERROR, L"ERRO ... ErrorInfo = [%d][%s]", code,
//   CSVJournal::GetMessageW(code));
#pragma once

#include "win_types.h"

class CSVJournal {
  public:
    // The Japanese system text of `code` (platform::ErrorText), without line breaks. A code the
    // system has no text for gets "エラー コード <decimal code>" (for example "エラー コード
    // 9999"), so the result is never null and never empty.
    //
    // The text lives until the process ends (each code's text is made once and kept), so it may
    // be passed on without copying, even several in one call. Thread-safe.
    static const wchar_t* GetMessageW(DWORD code);
};
