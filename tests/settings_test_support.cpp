#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace {

// The application of the whole test program, made when the tests start (not while they are
// listed), on the offscreen platform unless the caller chose another.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_application.reset(); }

  private:
    int m_argc = 1;
    char m_name[16] = "settings_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Polls for modal widgets while `action` runs: message boxes go to `onBox`, other dialogs to
// `onDialog`. A handler runs after the poll returns (a timer's slot is not entered again while
// it runs, and a handler may open the next box), and never twice at once for one widget.
void WhileRunning(const std::function<void()>& action,
                  const std::function<void(QMessageBox*)>& onBox,
                  const std::function<void(QDialog*)>& onDialog) {
    QTimer timer;
    timer.setInterval(5);
    QSet<QWidget*> handling;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || handling.contains(modal))
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (box == nullptr && (dialog == nullptr || !onDialog))
            return;
        handling.insert(modal);
        QPointer<QWidget> guard(modal);
        QTimer::singleShot(0, modal, [&, modal, box, dialog, guard] {
            if (box != nullptr)
                onBox(box);
            else
                onDialog(dialog);
            if (guard)
                handling.remove(modal);
        });
    });
    timer.start();
    action();
    timer.stop();
}

}  // namespace

namespace test {

std::vector<SBox> AnswerBoxes(const std::function<void()>& action,
                              QMessageBox::StandardButton answer) {
    std::vector<SBox> boxes;
    WhileRunning(action,
                 [&](QMessageBox* box) {
                     boxes.push_back({box->text(), box->icon()});
                     QAbstractButton* button = box->button(answer);
                     if (button == nullptr)
                         button = box->escapeButton();
                     if (button != nullptr)
                         button->click();
                     else
                         box->done(0);
                 },
                 {});
    return boxes;
}

std::vector<SBox> AnswerDialog(const std::function<void()>& action,
                               const std::function<void(QDialog*, int)>& fill) {
    std::vector<SBox> boxes;
    int attempts = 0;
    WhileRunning(
        action,
        [&](QMessageBox* box) {
            boxes.push_back({box->text(), box->icon()});
            box->button(QMessageBox::Ok)->click();
        },
        [&](QDialog* dialog) { fill(dialog, attempts++); });
    return boxes;
}

void Type(QLineEdit* edit, const char* text) {
    edit->clear();
    const QString typed = QString::fromUtf8(text);
    bool ascii = true;
    for (QChar c : typed)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, typed);
    else
        edit->insert(typed);
}

}  // namespace test
