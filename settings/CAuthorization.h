// CAuthorization: the password dialog: the account and domain of the user who runs the program
// and the password twice. OK (enabled only while both fields agree) stores the password in the
// settings and closes only when the account check accepts it.
// Ownership: the settings are the caller's. Threads: the user-interface thread.
//
//   CAuthorization dialog(settings, this);
//   if (dialog.exec() == QDialog::Accepted) MarkModified();
#pragma once

#include <string>
#include "CCheckDialog.h"

class CIniControl;
class QLineEdit;
class QPushButton;

class CAuthorization : public CCheckDialog {
    Q_OBJECT

  public:
    CAuthorization(CIniControl& settings, QWidget* parent);

    [[nodiscard]] QLineEdit* Password() const { return m_password; }
    [[nodiscard]] QLineEdit* Confirmation() const { return m_confirmation; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }

    void accept() override;
    // Puts the password back as it was: a refused one must not be saved with the window state.
    void reject() override;

  private:
    CIniControl& m_settings;
    std::wstring m_previous;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QPushButton* m_ok = nullptr;
};
