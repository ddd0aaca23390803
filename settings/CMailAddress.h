// CMailAddress: the dialog that asks for one report-mail recipient: an optional name and the
// address. OK keeps the dialog open until an address is given.
//
//   CMailAddress dialog(this);
//   if (dialog.exec() == QDialog::Accepted) Append(dialog.Recipient());   // "name<address>"
#pragma once

#include <string>

#include "CCheckDialog.h"

class QLineEdit;

class CMailAddress : public CCheckDialog {
    Q_OBJECT

  public:
    explicit CMailAddress(QWidget* parent);

    // "name<address>" when a name was given, else the address alone.
    [[nodiscard]] std::wstring Recipient() const;
    int Validate() override;
    void accept() override;

    QLineEdit* m_name;
    QLineEdit* m_address;
};
