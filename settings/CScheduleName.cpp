/*
 * Implements the schedule-name dialog: one line edit seeded with the current name and checked by
 * CCheckLogic. accept runs Validate first, and the dialog closes only when the name passes;
 * otherwise the message is shown and focus returns to the field.
 */
#include "CScheduleName.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CCheckLogic.h"
#include "DialogButtons.h"
#include "SettingsMessage.h"
#include "UiText.h"

CScheduleName::CScheduleName(QWidget* parent, const std::wstring& name)
    : CCheckDialog(parent), m_name(new QLineEdit(QString::fromStdWString(name), this)) {
    m_name->setMaxLength(1024);
    // The minimum width fits 24 copies of one wide character in the field's font, so the edit is
    // not squeezed to the style's default.
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QString(24, QChar(0x3042))));
    // accept is virtual: the buttons reach this dialog's own check.
    QDialogButtonBox* buttons = OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(UiText("スケジュール名"), this));
    layout->addWidget(m_name);
    layout->addWidget(buttons);
}

std::wstring CScheduleName::Name() const {
    return m_name->text().toStdWString();
}

int CScheduleName::Validate() {
    const std::wstring message = CCheckLogic().CheckScheduleName(Name());
    if (message.empty())
        return 0;
    ShowMessage(this, QString::fromStdWString(message), QMessageBox::NoIcon);
    m_name->setFocus();
    return -1;
}

void CScheduleName::accept() {
    if (Validate() == 0)
        CCheckDialog::accept();
}
