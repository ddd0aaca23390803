#include "Translate.h"

#include "text.h"

std::wstring Translate(const char* msgid) { return platform::FromUtf8(msgid); }
