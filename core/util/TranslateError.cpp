#include "TranslateError.h"

#include "Translate.h"
#include "last_error.h"
#include "text.h"

std::wstring TranslateError(DWORD code) {
    return TranslateErrorText(platform::ErrorText(code));
}

std::wstring TranslateErrorText(const std::wstring& text) {
    // The Japanese text is itself the message id; the empty id would give the catalog's header.
    return text.empty() ? text : Translate(platform::ToUtf8(text).c_str());
}
