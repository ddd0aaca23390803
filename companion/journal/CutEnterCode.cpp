/*
 * Compacts a wide string in place, dropping every CR and LF.
 */
#include "CutEnterCode.h"

void CutEnterCode(wchar_t* text) {
    if (text == nullptr) return;
    wchar_t* out = text;
    for (const wchar_t* in = text; *in != 0; ++in)
        if (*in != L'\r' && *in != L'\n') *out++ = *in;
    *out = 0;
}
