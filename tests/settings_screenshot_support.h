// The picture of one scene for the settings application's screenshot programs: the widget shown,
// given time to settle, and saved as OUT_DIR/<name>.png.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace screenshots {

// False (after a line on standard error) when the picture cannot be written.
inline bool TakePicture(QWidget* widget, const QDir& out, const char* name) {
    widget->show();
    widget->activateWindow();
    // Let layouts, timers and the window system settle before the picture is taken.
    QTimer::singleShot(300, qApp, &QApplication::quit);
    QApplication::exec();
    const QString file = out.filePath(QString::fromLatin1(name) + ".png");
    if (widget->grab().save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace screenshots
