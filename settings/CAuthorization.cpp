/*
 * Edits the password of the account that runs the program. The constructor keeps the stored
 * password so that reject can restore it. OK stays enabled only while both password fields hold
 * the same text. accept stores the password first and then runs the account check, and it closes
 * only when both return 0.
 */
#include "CAuthorization.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CIniControl.h"
#include "DialogButtons.h"
#include "SettingsMessage.h"
#include "UiText.h"

CAuthorization::CAuthorization(CIniControl& settings, QWidget* parent)
    : CCheckDialog(parent), m_settings(settings), m_previous(settings.GetPassword()) {
    // With no account both name fields start empty. An empty domain name is shown as "Local".
    const CAccountInfo* account = settings.GetAccount();
    auto* accountName = new QLineEdit(
        QString::fromWCharArray(account != nullptr ? account->GetAccountName() : L""), this);
    accountName->setReadOnly(true);
    const wchar_t* domain = account != nullptr ? account->GetDomainName() : L"";
    auto* domainName = new QLineEdit(
        *domain != 0 ? QString::fromWCharArray(domain) : QStringLiteral("Local"), this);
    domainName->setReadOnly(true);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(CIniControl::kMaxPassword);
    m_confirmation = new QLineEdit(this);
    m_confirmation->setEchoMode(QLineEdit::Password);
    m_confirmation->setMaxLength(CIniControl::kMaxPassword);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(UiText("ユーザー名："), accountName);
    form->addRow(UiText("ドメイン名："), domainName);
    form->addRow(UiText("パスワード："), m_password);
    form->addRow(UiText("パスワードの確認："), m_confirmation);
    layout->addLayout(form);
    auto* buttons = OkCancelButtons(this, &m_ok);
    layout->addWidget(buttons);

    // This is the only rule that enables OK. It runs once now so the button starts right: two
    // empty fields agree, so OK starts enabled.
    auto agree = [this] { m_ok->setEnabled(m_password->text() == m_confirmation->text()); };
    connect(m_password, &QLineEdit::textChanged, this, agree);
    connect(m_confirmation, &QLineEdit::textChanged, this, agree);
    agree();
    setMinimumWidth(360);
}

void CAuthorization::accept() {
    // Repeats the button's rule so that mismatched text is never stored.
    if (m_password->text() != m_confirmation->text())
        return;
    const std::wstring password = m_password->text().toStdWString();
    // On either failure the dialog stays open with the new password already stored; only reject
    // puts m_previous back.
    if (const int r = m_settings.SetPassword(password.c_str()); r != 0) {
        ShowErrorCode(this, static_cast<unsigned long>(r));
        return;
    }
    if (const int r = m_settings.GetAccount()->CheckPassword(password.c_str()); r != 0) {
        ShowErrorCode(this, static_cast<unsigned long>(r));
        return;
    }
    CCheckDialog::accept();
}

void CAuthorization::reject() {
    (void)m_settings.SetPassword(m_previous.c_str());  // it fitted before
    CCheckDialog::reject();
}
