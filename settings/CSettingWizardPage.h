// CSettingWizardPage: the base of the entry wizard's pages that edit the entry's keys directly:
// such a page loads the entry's values into its controls when it is shown and stores them back
// (Store) when it is hidden, so leaving a page by any way keeps what the user typed.
// Ownership: the settings and the entry are the wizard's caller's. Threads: the user-interface
// thread.
#pragma once

#include <QString>
#include <string>

#include "CCheckDialog.h"
#include "CSettingWizardChild.h"

class CSettingWizardPage : public CCheckDialog, public CSettingWizardChild {
    Q_OBJECT

  public:
    explicit CSettingWizardPage(QWidget* parent);

    // The entry's values into the controls.
    virtual void Load() {}

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // True for an empty message; otherwise shows it, focuses `field` and gives false.
    bool Accept(const std::wstring& message, QWidget* field) const;
    // The same after one of the dialog checks.
    static bool Focus(bool accepted, QWidget* field);
    [[nodiscard]] bool IsBothWays() const;
    [[nodiscard]] QString Text(const wchar_t* key) const;

  private:
    bool m_loaded = false;
};
