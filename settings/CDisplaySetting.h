// CDisplaySetting: the column dialog of the entry list: one check box per optional column
// (2 to 7), preset from the settings; OK stores which are shown and numbers the shown ones'
// positions in column order (column 1 keeps position 0). Widths are the caller's (it reads them
// from the list before).
// Ownership: the settings are the caller's. Threads: the user-interface thread.
//
//   CDisplaySetting dialog(settings, this);
//   if (dialog.exec() == QDialog::Accepted) Rebuild(true);
#pragma once

#include <array>
#include "CCheckDialog.h"

class CIniControl;
class QCheckBox;

class CDisplaySetting : public CCheckDialog {
    Q_OBJECT

  public:
    CDisplaySetting(CIniControl& settings, QWidget* parent);

    // The box of column `column` (2 to 7); null otherwise.
    [[nodiscard]] QCheckBox* Box(int column) const;

    void accept() override;

  private:
    CIniControl& m_settings;
    std::array<QCheckBox*, 6> m_boxes{};
};
