/*
 * Asks for a mail recipient. The name is optional and the address is required; Recipient combines
 * the two.
 */
#include "CMailAddress.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "DialogButtons.h"
#include "UiText.h"

CMailAddress::CMailAddress(QWidget* parent)
    : CCheckDialog(parent), m_name(new QLineEdit(this)), m_address(new QLineEdit(this)) {
    for (QLineEdit* edit : {m_name, m_address}) {
        edit->setMaxLength(255);
        // Each field is made wide enough for forty "m" characters in its own font.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('m'))));
    }
    // accept is virtual: the buttons reach this dialog's own check.
    QDialogButtonBox* buttons = OkCancelButtons(this);
    auto* layout = new QFormLayout(this);
    layout->addRow(UiText("送信先名 :"), m_name);
    layout->addRow(UiText("アドレス :"), m_address);
    layout->addRow(buttons);
}

std::wstring CMailAddress::Recipient() const {
    const std::wstring address = m_address->text().toStdWString();
    if (m_name->text().isEmpty())
        return address;
    // Example: name "Sales" and address "s@x" give "Sales<s@x>". With an empty name only the
    // address is returned.
    return m_name->text().toStdWString() + L'<' + address + L'>';
}

int CMailAddress::Validate() {
    if (Check().CheckRequired(m_address->text(), L"アドレス"))
        return 0;
    // Puts the cursor on the refused address after the message box.
    m_address->setFocus();
    return -1;
}

void CMailAddress::accept() {
    if (Validate() == 0)
        CCheckDialog::accept();
}
