// The help of the settings application: a local HTML page in the user's language (Japanese or
// English, by the rule of Translate.h), opened in the desktop's browser. The page is named after
// the program ("SVSettings.ja.html", "SVSettings.en.html") and looked for beside the program (the
// build tree) and then in the installed help folder relative to it (../share/sorvane/help).
// The dialogs' help and the main window's help command open the same page.
//
//   OpenHelpFile();
#pragma once

#include <QString>

// The page for the program at `programFile`: the first that exists, else the one beside the
// program (so a failure to open it names the expected place).
[[nodiscard]] QString HelpFileFor(const QString& programFile);
[[nodiscard]] QString HelpFilePath();
// false when the desktop could not open it.
bool OpenHelpFile();
