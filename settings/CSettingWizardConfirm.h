// The wizard's confirmation page (new-entry mode): the entry's settings as text.
#pragma once

#include "CSettingWizardPage.h"

class QPlainTextEdit;

class CSettingWizardConfirm : public CSettingWizardPage {
    Q_OBJECT

  public:
    static constexpr int kMaxText = 100000;

    explicit CSettingWizardConfirm(QWidget* parent);

    void Load() override;
    // The text the page shows for `entry`.
    [[nodiscard]] static QString Summary(CEntry& entry);

    QPlainTextEdit* m_text = nullptr;
};
