#include "TranslateError.h"

#include "Translate.h"
#include "last_error.h"
#include "text.h"

std::wstring TranslateError(DWORD code) {
    // The Japanese text is itself the message id.
    const std::wstring text = platform::ErrorText(code);
    return text.empty() ? text : Translate(platform::ToUtf8(text).c_str());
}
