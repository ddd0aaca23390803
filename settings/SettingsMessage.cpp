/*
 * Modal message boxes with the application's caption and translated button texts; ShowMessage and
 * ShowErrorCode both go through AskMessage, which returns exec's result.
 */
#include "SettingsMessage.h"

#include <QAbstractButton>

#include "TranslateError.h"
#include "UiText.h"

int AskMessage(QWidget* owner, const QString& text, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, UiText("Sorvaneの設定"), text, buttons, owner);
    const struct {
        QMessageBox::StandardButton Button;
        const char* Text;
    } labels[] = {{QMessageBox::Ok, "OK"},
                  {QMessageBox::Cancel, "キャンセル"},
                  {QMessageBox::Yes, "はい(&Y)"},
                  {QMessageBox::No, "いいえ(&N)"}};
    // Only standard buttons present in the box are relabelled; for any other, button() gives null
    // and it is skipped.
    for (const auto& label : labels)
        if (QAbstractButton* button = box.button(label.Button))
            button->setText(UiText(label.Text));
    return box.exec();
}

void ShowMessage(QWidget* owner, const QString& text, QMessageBox::Icon icon) {
    (void)AskMessage(owner, text, icon, QMessageBox::Ok);
}

// The Windows error code is turned into its system text before it is shown.
void ShowErrorCode(QWidget* owner, unsigned long code) {
    ShowMessage(owner, QString::fromStdWString(TranslateError(static_cast<DWORD>(code))),
                QMessageBox::Critical);
}
