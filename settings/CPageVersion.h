// CPageVersion: the version box: the product and version line on a white ground, the makers'
// lines, and a close button.
#pragma once

#include <QDialog>

class CPageVersion : public QDialog {
    Q_OBJECT

  public:
    explicit CPageVersion(QWidget* parent);
    // "Sorvane Version <version>".
    [[nodiscard]] static QString VersionLine();
};
