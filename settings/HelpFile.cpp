/*
 * Finds the program's help page in the user's language and opens it in the desktop's browser, so
 * the dialogs and the main window share one lookup.
 */
#include "HelpFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "Translate.h"

QString HelpFileFor(const QString& programFile) {
    const QFileInfo program(programFile);
    const QString name =
        program.completeBaseName() +
        (WantsJapanese() ? QStringLiteral(".ja.html") : QStringLiteral(".en.html"));
    const QDir folder = program.absoluteDir();
    const QString beside = folder.filePath(name);
    const QString installed =
        QDir::cleanPath(folder.filePath(QStringLiteral(SORVANE_HELP_FROM_BIN "/") + name));
    // The copy beside the program is tried first, then the installed one; cleanPath folds the
    // relative part joined after the program's folder.
    for (const QString& candidate : {beside, installed}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return beside;
}

QString HelpFilePath() {
    return HelpFileFor(QCoreApplication::applicationFilePath());
}

bool OpenHelpFile() {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFilePath()));
}
