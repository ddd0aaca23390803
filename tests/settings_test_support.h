// Helpers of the settings application's tests: one QApplication on the offscreen platform for
// the whole program, and answers to the modal boxes and dialogs a click opens.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

class QDialog;
class QLineEdit;

namespace test {

// What appeared while an action ran: each message box's text and icon, in order.
struct SBox {
    QString Text;
    QMessageBox::Icon Icon;
};

// Runs `action`; every message box that opens meanwhile is recorded and answered with `answer`
// (for a box without that button, its escape button).
std::vector<SBox> AnswerBoxes(const std::function<void()>& action,
                              QMessageBox::StandardButton answer = QMessageBox::Ok);

// Runs `action`; a modal dialog that is not a message box is handed to `fill` with the number of
// earlier attempts, to fill it in and accept or reject it (a refused OK leaves it open for the
// next attempt). Message boxes meanwhile are answered OK and recorded.
std::vector<SBox> AnswerDialog(const std::function<void()>& action,
                               const std::function<void(QDialog*, int)>& fill);

// Types `text` (UTF-8) into `edit` after emptying it, as a user would: key by key for ASCII
// (which is all QTest can type), as one insertion otherwise.
void Type(QLineEdit* edit, const char* text);

}  // namespace test
