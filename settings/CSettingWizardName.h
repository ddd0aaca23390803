// The wizard's name page: the entry's name, its identifier, its direction (fixed in edit mode)
// and whether it is enabled.
#pragma once

#include "CSettingWizardPage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CSettingWizardName : public CSettingWizardPage {
    Q_OBJECT

  public:
    explicit CSettingWizardName(QWidget* parent);

    void Load() override;
    int Store(int index, const std::wstring& name) override;
    int Validate() override;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_objectId = nullptr;
    QRadioButton* m_oneWay = nullptr;
    QRadioButton* m_bothWays = nullptr;
    QCheckBox* m_enable = nullptr;
};
