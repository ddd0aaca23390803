/*
 * Builds a dialog's button box with translated OK and Cancel buttons, parented to the dialog,
 * whose accepted and rejected signals end the dialog.
 */
#include "DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "UiText.h"

QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton** ok) {
    auto* buttons = new QDialogButtonBox(dialog);
    // The OK button is kept so callers can enable or disable it through `*ok`.
    QPushButton* accept = buttons->addButton(UiText("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(UiText("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (ok != nullptr)
        *ok = accept;
    return buttons;
}
