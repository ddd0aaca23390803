#include "HelpFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString HelpFilePath() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.path() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".html");
}

bool OpenHelpFile() {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFilePath()));
}
