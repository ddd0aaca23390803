// The help of the settings application: a local HTML file beside the program, named after it
// (the program's path with its extension, if any, replaced by ".html"), opened in the desktop's
// browser. The dialogs' help and the main window's help command open the same file.
//
//   OpenHelpFile();
#pragma once

#include <QString>

[[nodiscard]] QString HelpFilePath();
// false when the desktop could not open it.
bool OpenHelpFile();
