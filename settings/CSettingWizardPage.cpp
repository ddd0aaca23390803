/*
 * Gives each wizard page a load-on-show, store-on-hide cycle driven by Qt's show and hide events,
 * plus helpers that read the entry's text keys and move the focus to a refused field.
 */
#include "CSettingWizardPage.h"

#include <QShowEvent>

#include "CEntry.h"

CSettingWizardPage::CSettingWizardPage(QWidget* parent) : CCheckDialog(parent) {
    EmbedAsPage();
}

void CSettingWizardPage::showEvent(QShowEvent* event) {
    CCheckDialog::showEvent(event);
    // Only a non-spontaneous show with an entry set loads. m_loaded records this so hideEvent
    // stores only controls that a Load filled.
    if (Entry() != nullptr && !event->spontaneous()) {
        Load();
        m_loaded = true;
    }
}

void CSettingWizardPage::hideEvent(QHideEvent* event) {
    CCheckDialog::hideEvent(event);
    if (Entry() != nullptr && m_loaded && !event->spontaneous()) {
        (void)Store(Index(), {});
        m_loaded = false;
    }
}

bool CSettingWizardPage::Focus(bool accepted, QWidget* field) {
    // A null field only skips the focus; the result is passed through unchanged.
    if (!accepted && field != nullptr)
        field->setFocus();
    return accepted;
}

bool CSettingWizardPage::Accept(const std::wstring& message, QWidget* field) const {
    return Focus(Check().Accept(message), field);
}

bool CSettingWizardPage::IsBothWays() const {
    const wchar_t* direction = Entry() != nullptr ? Entry()->GetString(L"direction") : nullptr;
    return direction != nullptr && std::wstring_view(direction) == L"Both";
}

QString CSettingWizardPage::Text(const wchar_t* key) const {
    const wchar_t* text = Entry() != nullptr ? Entry()->GetString(key) : nullptr;
    return QString::fromWCharArray(text != nullptr ? text : L"");
}
