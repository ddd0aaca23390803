// The picture of one scene for the settings application's screenshot programs: the widget shown,
// given time to settle, and saved as OUT_DIR/<name>.png.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <cstdio>
#include <memory>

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

// The whole program: OUT_DIR from the command line, then one picture per scene. `Scene` has a
// name and make(World&), which gives the widget to show (owned by the caller).
template <typename World, typename Scene, std::size_t N>
int RenderScenes(int argc, char** argv, const Scene (&scenes)[N]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    World world;
    int failures = 0;
    for (const Scene& scene : scenes) {
        std::unique_ptr<QWidget> widget = scene.make(world);
        if (!TakePicture(widget.get(), out, scene.name))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace screenshots
