// SVSettings: the settings application. One window per user; it ends when the window closes.
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "CMainDialog.h"
#include "MessageBox.h"
#include "SettingsMessage.h"
#include "UiText.h"
#include "last_error.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Messages of the library functions (service control, which the service page calls on a
    // thread of its own) as message boxes of this program, shown by the window's thread.
    SetMessageBoxHandler([&application](HWND, const wchar_t* text, const wchar_t*) {
        const QString shown = QString::fromWCharArray(text);
        auto show = [shown] {
            ShowMessage(QApplication::activeWindow(), shown, QMessageBox::Critical);
        };
        if (QThread::currentThread() == application.thread())
            show();
        else
            QMetaObject::invokeMethod(&application, show, Qt::BlockingQueuedConnection);
    });
    std::unique_ptr<CMainDialog> window;
    try {
        window = std::make_unique<CMainDialog>();
    } catch (int code) {
        ShowErrorCode(nullptr, static_cast<unsigned long>(code));
        return 1;
    }
    if (!window->Claim())
        return 0;
    (void)window->Load();  // a failure was shown; the window opens with what was read
    if (!window->FirstRun())
        return 0;
    window->RestorePlace();
    window->exec();
    return 0;
}
