// SVSettings: the settings application. One window per user; it ends when the window closes.
#include <QApplication>
#include <QMessageBox>

#include "CMainDialog.h"
#include "MessageBox.h"
#include "SettingsMessage.h"
#include "UiText.h"
#include "last_error.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Messages of the library functions (service control) as message boxes of this program.
    SetMessageBoxHandler([](HWND, const wchar_t* text, const wchar_t*) {
        ShowMessage(QApplication::activeWindow(), QString::fromWCharArray(text),
                    QMessageBox::Critical);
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
