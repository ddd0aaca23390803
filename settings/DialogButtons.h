// The OK and Cancel buttons of the application's dialogs, with their Japanese texts, wired to
// the dialog's accept and reject.
//
//   layout->addWidget(OkCancelButtons(this, &m_ok));
#pragma once

class QDialog;
class QDialogButtonBox;
class QPushButton;

// The buttons, owned by `dialog`; `*ok` (when given) receives the OK button.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton** ok = nullptr);
