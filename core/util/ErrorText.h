// Error texts into callers' buffers: the Japanese system text of a Windows error code,
// without line breaks. For a text that is always there (with a stand-in for unknown codes) use
// CSVJournal::GetMessageW (SVJournal).
//
//   wchar_t text[8192];
//   if (GetErrorMessage(code, text, sizeof(text)) == 0) ...
#pragma once

#include <string>

// Copies the text of `code` into `buffer`, whose size in BYTES is `bufferBytes` (pass
// sizeof(buffer): it holds bufferBytes / sizeof(wchar_t) characters with the terminator, as a
// Windows caller's buffer holds bufferBytes / 2). A longer text is cut to fit. Carriage returns
// and line feeds are removed (CutEnterCode). Returns 0, or -1 when the code has no text, or
// `buffer` is null or holds no character (the buffer then holds "" when it has room for it).
int GetErrorMessage(int code, wchar_t* buffer, unsigned bufferBytes);

// The same text (at most 4096 characters) assigned to `out`; 0, or -1 when the code has no text,
// and `out` is then emptied (never left with an earlier text). The text is formed in one buffer
// shared by all callers under one lock, so calls from several threads at once are safe.
int GetErrorMsg(int code, std::wstring& out);
