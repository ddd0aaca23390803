#include "TranslateError.h"

#include "Translate.h"
#include "last_error.h"
#include "text.h"

std::wstring TranslateError(DWORD code) {
    return TranslateErrorText(platform::ErrorText(code));
}

std::wstring TranslateErrorText(const std::wstring& text) {
    // The Japanese text is itself the message id; the empty id would give the catalog's header.
    if (text.empty())
        return text;
    std::wstring translated = Translate(platform::ToUtf8(text).c_str());
    if (translated != text)
        return translated;
    // A detail that names what it is about after its sentence: the sentence is the id.
    const std::size_t colon = text.find(L": ");
    if (colon == std::wstring::npos || colon == 0)
        return text;
    const std::wstring head = text.substr(0, colon);
    translated = Translate(platform::ToUtf8(head).c_str());
    return translated == head ? text : translated + text.substr(colon);
}
