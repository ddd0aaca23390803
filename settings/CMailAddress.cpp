#include "CMailAddress.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "UiText.h"

CMailAddress::CMailAddress(QWidget* parent)
    : CCheckDialog(parent), m_name(new QLineEdit(this)), m_address(new QLineEdit(this)) {
    for (QLineEdit* edit : {m_name, m_address}) {
        edit->setMaxLength(255);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('m'))));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(UiText("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(UiText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CMailAddress::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMailAddress::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(UiText("送信先名 :"), m_name);
    layout->addRow(UiText("アドレス :"), m_address);
    layout->addRow(buttons);
}

std::wstring CMailAddress::Recipient() const {
    const std::wstring address = m_address->text().toStdWString();
    if (m_name->text().isEmpty())
        return address;
    return m_name->text().toStdWString() + L'<' + address + L'>';
}

int CMailAddress::Validate() {
    if (Check().CheckRequired(m_address->text(), L"アドレス"))
        return 0;
    m_address->setFocus();
    return -1;
}

void CMailAddress::accept() {
    if (Validate() == 0)
        CCheckDialog::accept();
}
