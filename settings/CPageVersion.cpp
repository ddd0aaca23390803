/*
 * Builds the modal version box on a white background: a bold version line from VersionLine, a
 * description label, a clickable documentation path, and a default close button that accepts the
 * dialog.
 */
#include "CPageVersion.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "UiText.h"

#ifndef SORVANE_VERSION
// When the build defines no version macro, the line reads version 0.
#define SORVANE_VERSION "0"
#endif

QString CPageVersion::VersionLine() {
    return QStringLiteral("%1 Version %2").arg(QStringLiteral("Sorvane"), SORVANE_VERSION);
}

CPageVersion::CPageVersion(QWidget* parent) : QDialog(parent) {
    setWindowTitle(UiText("バージョン情報"));
    // Auto-fill paints the background from the palette's Window role, which is set to white just
    // below.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* layout = new QVBoxLayout(this);
    auto* version = new QLabel(VersionLine(), this);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    layout->addWidget(version);
    layout->addWidget(new QLabel(UiText("ディレクトリのミラーリング"), this));
    auto* link = new QLabel(
        QStringLiteral("<a href=\"file:///usr/share/doc/sorvane/\">/usr/share/doc/sorvane</a>"),
        this);
    // With external links on, a click opens the file URL through the desktop instead of only
    // emitting linkActivated.
    link->setOpenExternalLinks(true);
    link->setToolTip(QStringLiteral("/usr/share/doc/sorvane"));
    layout->addWidget(link);
    auto* close = new QPushButton(UiText("閉じる"), this);
    // As the default button, it lets Enter close the box through accept.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    setMinimumWidth(340);
}
