/*
 * Text property item that keeps its own wide-string copy, with a null text taken as empty.
 */
#include "CPropertyItemString.h"

CPropertyItemString::CPropertyItemString(const wchar_t* text) {
    Set(text);
}

CPropertyItemString::~CPropertyItemString() = default;

int CPropertyItemString::DeleteItem() {
    m_text.clear();
    return 0;
}

void CPropertyItemString::Set(const wchar_t* text) {
    m_text = text != nullptr ? text : L"";
}
