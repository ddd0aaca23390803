// The wizard's directories page: directory 1 and 2 (with their options dialogs), the log file and
// its options, and the file list of a two-way entry (a free name is made for one without).
#pragma once

#include "CSettingWizardPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CSettingWizardDirectory : public CSettingWizardPage {
    Q_OBJECT

  public:
    explicit CSettingWizardDirectory(QWidget* parent);

    void Load() override;
    int Store(int index, const std::wstring& name) override;
    int Validate() override;

    // The options dialog of directory 1 or 2.
    void ShowOptions(int side);

    QLineEdit* m_src = nullptr;
    QLineEdit* m_dst = nullptr;
    QLineEdit* m_log = nullptr;
    QLineEdit* m_list = nullptr;
    QCheckBox* m_logOn = nullptr;
    QCheckBox* m_unicode = nullptr;
    QCheckBox* m_errorsOnly = nullptr;
    QPushButton* m_srcBrowse = nullptr;
    QPushButton* m_dstBrowse = nullptr;
    QPushButton* m_logBrowse = nullptr;
    QPushButton* m_listBrowse = nullptr;
    QPushButton* m_srcOptions = nullptr;
    QPushButton* m_dstOptions = nullptr;
    QLabel* m_listLabel = nullptr;

  private:
    void EnableLog(bool on);
};
