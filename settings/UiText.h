// Texts for widgets: the user's language through the one translation entry point.
#pragma once

#include <QString>

[[nodiscard]] QString UiText(const char* msgid);
