// Message boxes of the settings application: caption "Sorvaneの設定", Japanese button texts,
// owned by `owner` (none when null).
//
//   if (AskMessage(this, UiText("削除します。よろしいですか？"), QMessageBox::Warning,
//                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) Remove();
#pragma once

#include <QMessageBox>
#include <QString>

// Shows `text` with `icon` and `buttons` and returns the button chosen (the escape button's,
// No or Cancel or OK, when the box is closed otherwise).
int AskMessage(QWidget* owner, const QString& text, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons);
// A box with an OK button only.
void ShowMessage(QWidget* owner, const QString& text, QMessageBox::Icon icon);
// The system text of a Windows error code, as an error box.
void ShowErrorCode(QWidget* owner, unsigned long code);
