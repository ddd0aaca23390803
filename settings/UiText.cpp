/*
 * Converts the translated wide text for msgid into a QString.
 */
#include "UiText.h"

#include "Translate.h"

QString UiText(const char* msgid) {
    return QString::fromStdWString(Translate(msgid));
}
