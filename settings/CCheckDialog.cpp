/*
 * Gives the dialog a fixed title and its own message owner, and supplies defaults for the page
 * hooks that subclasses override.
 */
#include "CCheckDialog.h"

#include "HelpFile.h"
#include "UiText.h"

CCheckDialog::CCheckDialog(QWidget* parent) : QDialog(parent), m_check(this) {
    setWindowTitle(UiText("Sorvaneの設定"));
}

CCheckDialog::~CCheckDialog() = default;

int CCheckDialog::Store(int /*index*/, const std::wstring& /*name*/) {
    return 0;
}

int CCheckDialog::SetIndex(int index) {
    m_index = index;
    return 0;
}

int CCheckDialog::Validate() {
    return 0;
}

// Returns 1 so that callers can tell a help request apart from the 0 of a successful hook.
int CCheckDialog::ShowHelp() {
    OpenHelpFile();
    return 1;
}

void CCheckDialog::SetEntry(CIniControl* settings, CEntry* entry) {
    m_settings = settings;
    m_entry = entry;
}

void CCheckDialog::EmbedAsPage() {
    setWindowFlags(Qt::Widget);
}
