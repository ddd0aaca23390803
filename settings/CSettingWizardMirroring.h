// The wizard's mirroring options page: what happens to removed items, the empty-source stop
// (one-way entries), subdirectories, fast comparison and the tolerated time difference.
#pragma once

#include "CSettingWizardPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSettingWizardMirroring : public CSettingWizardPage {
    Q_OBJECT

  public:
    explicit CSettingWizardMirroring(QWidget* parent);

    void Load() override;
    int Store(int index, const std::wstring& name) override;
    int Validate() override;

    QRadioButton* m_delete = nullptr;
    QRadioButton* m_trash = nullptr;
    QRadioButton* m_keep = nullptr;
    QCheckBox* m_stopAtEmpty = nullptr;
    QCheckBox* m_noSubdirectories = nullptr;
    QCheckBox* m_fast = nullptr;
    QCheckBox* m_tolerance = nullptr;
    QLineEdit* m_seconds = nullptr;
};
