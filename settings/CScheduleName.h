// CScheduleName: the small dialog that asks for a schedule's name (new or renamed). OK keeps the
// dialog open until the name is not empty.
//
//   CScheduleName dialog(this, current);
//   if (dialog.exec() == QDialog::Accepted) Rename(dialog.Name());
#pragma once

#include <string>

#include "CCheckDialog.h"

class QLineEdit;

class CScheduleName : public CCheckDialog {
    Q_OBJECT

  public:
    CScheduleName(QWidget* parent, const std::wstring& name);

    [[nodiscard]] std::wstring Name() const;
    int Validate() override;
    void accept() override;

    QLineEdit* m_name;
};
