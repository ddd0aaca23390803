// The main window: the sheet, its menu, its place on the screen and the one-window rule.
#include "CMainDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CAuthorization.h"
#include "CDuplex.h"
#include "CPageMail.h"
#include "CPageService.h"
#include "CPageSetting.h"
#include "CPageVersion.h"
#include "HelpFile.h"
#include "ServiceControl.h"
#include "SettingsMessage.h"
#include "TranslateError.h"
#include "UiText.h"
#include "last_error.h"
#include "registry.h"
#include "text.h"

namespace {

// Registry path under HKEY_LOCAL_MACHINE; FirstRun appends the account's string SID to it, and the
// trailing backslash makes that SID a subkey.
constexpr wchar_t kUsersKey[] = L"SOFTWARE\\Ravendel\\Sorvane\\Users\\";
// Passed to each of the three service calls handed to the service page.
constexpr wchar_t kServiceName[] = L"Sorvane";

// The local socket through which a later start brings the first window to the front.
QString RaiseServerName(const wchar_t* sid, qint64 pid) {
    // Both the server in Claim and the client in the duplex callback build the name here, so they
    // meet only when SID and process id agree: process 4120 listens on a name ending in "-4120".
    return QStringLiteral("SorvaneSettings-%1-%2").arg(QString::fromWCharArray(sid)).arg(pid);
}

}  // namespace

// m_account is declared before m_settings, so it is built first and its pointer can be handed to
// the settings store.
CMainDialog::CMainDialog(QWidget* parent)
    : QDialog(parent),
      m_account(std::make_unique<CAccountInfo>()),
      m_settings(std::make_unique<CIniControl>(m_account.get())) {
    setWindowTitle(UiText("Sorvaneの設定"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    m_menu = new QMenuBar(this);
    QMenu* file = m_menu->addMenu(UiText("ファイル(&F)"));
    connect(file->addAction(UiText("パスワード(&P)")), &QAction::triggered, this,
            &CMainDialog::ShowPassword);
    file->addSeparator();
    connect(file->addAction(UiText("終了(&X)")), &QAction::triggered, this, &CMainDialog::Exit);
    QMenu* help = m_menu->addMenu(UiText("ヘルプ(&H)"));
    connect(help->addAction(UiText("Sorvaneのヘルプ(&H)")), &QAction::triggered, this,
            &CMainDialog::ShowHelp);
    connect(help->addAction(UiText("バージョン情報(&V)")), &QAction::triggered, this,
            &CMainDialog::ShowVersion);

    m_tabs = new QTabWidget(this);
    m_entries = new CPageSetting(*m_settings, m_tabs);
    m_mail = new CPageMail(m_settings.get(), m_tabs);
    const auto caption = UiText("Sorvaneの設定").toStdWString();
    auto* self = static_cast<HWND>(this);
    // The page gets three closures that copy the window pointer and the caption string, so the
    // page itself holds no service logic and each call carries the dialog as its owner.
    m_service =
        new CPageService({[=] { return SVGetServiceState(self, caption.c_str(), kServiceName); },
                          [=] { return SVStartService(self, caption.c_str(), kServiceName); },
                          [=] { return SVStopService(self, caption.c_str(), kServiceName); }},
                         m_tabs);
    m_tabs->addTab(m_entries, UiText("ミラーリング設定"));
    m_tabs->addTab(m_mail, UiText("メール設定"));
    m_tabs->addTab(m_service, UiText("実行と停止"));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(UiText("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(UiText("キャンセル"), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(UiText("適用(&A)"), QDialogButtonBox::ApplyRole);
    // Stays disabled until UpdateApply sees a modified page; Load calls UpdateApply once the pages
    // are filled.
    m_apply->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMainDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMainDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &CMainDialog::Apply);
    // Apply is offered while a page holds changes: the entry list says so, the mail page is
    // asked after each edit of its controls (connected after its own handlers).
    connect(m_entries, &CPageSetting::ModifiedChanged, this, &CMainDialog::UpdateApply);
    for (QLineEdit* edit : m_mail->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, &CMainDialog::UpdateApply);
    // QAbstractButton covers the check box, both radio buttons and the add and remove buttons;
    // connected after the page's own add and remove handlers, UpdateApply runs only once their
    // modal dialogs have returned.
    for (QAbstractButton* button : m_mail->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &CMainDialog::UpdateApply);
    // The entry page's Apply emits ShowMe when an entry's list file cannot be made, so the failing
    // page is brought to the front.
    connect(m_entries, &CPageSetting::ShowMe, this,
            [this] { m_tabs->setCurrentWidget(m_entries); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menu);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
}

CMainDialog::~CMainDialog() {
    if (m_duplex)
        m_duplex->Release();
}

int CMainDialog::Load() {
    const int r = m_settings->Load(0);
    // Positive results are error codes; a missing file only means nothing has been stored yet and
    // is not reported. The pages are rebuilt either way, from whatever the load left.
    if (r > 0 && r != static_cast<int>(ERROR_FILE_NOT_FOUND)) {
        const QString text =
            UiText("レジストリ情報をロード出来ません。[%s]\n")
                .replace(QStringLiteral("%s"),
                         QString::fromStdWString(TranslateError(static_cast<DWORD>(r))));
        ShowMessage(this, text, QMessageBox::NoIcon);
    }
    // Rebuild(true) also re-reads the column settings, which the load may have replaced.
    m_entries->Rebuild(true);
    m_mail->Load();
    UpdateApply();
    return r;
}

bool CMainDialog::FirstRun() {
    // One key per user: kUsersKey followed by the account's SID.
    const std::wstring path = std::wstring(kUsersKey) + m_account->GetStringSID();
    HKEY key = nullptr;
    // When the key can be neither opened nor created, the password dialog is skipped and startup
    // goes on.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS)
        return true;
    // Closes the key on every return below.
    platform::UniqueRegKey owned(key);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // A size-only query with no data buffer just tests that the value exists; ERROR_MORE_DATA also
    // means it is there.
    const LONG r = RegQueryValueExW(key, L"authinfo", &type, nullptr, &size);
    if (r == ERROR_SUCCESS || r == ERROR_MORE_DATA)
        return true;
    // No stored authinfo: the password dialog comes before the window is shown, and cancelling it
    // ends the program.
    CAuthorization dialog(*m_settings, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A failed save is shown but does not stop startup.
    if (const int saved = m_settings->Save(CIniControl::SAVE_COLUMNS); saved != 0) {
        ShowMessage(
            this,
            UiText("レジストリ情報を保存出来ません。[%s]\n")
                .replace(QStringLiteral("%s"),
                         QString::fromStdWString(TranslateError(static_cast<DWORD>(saved)))),
            QMessageBox::NoIcon);
    }
    // Marks the entry page modified, which emits ModifiedChanged and so enables Apply.
    m_entries->SetModified();
    return true;
}

bool CMainDialog::Claim() {
    const std::wstring sid = m_account->GetStringSID();
    const std::wstring section = std::wstring(L"Sorvane Runtime Mapping-") + sid;
    const std::wstring mutex = std::wstring(L"Sorvane Mutex Object-") + sid;
    // The callback receives a DWORD and uses it as the other window's process id in the server
    // name, then sends a short message, waiting up to 2000 ms each for the connection and the
    // write.
    m_duplex = std::make_unique<CDuplex>([&sid](DWORD first) {
        QLocalSocket socket;
        socket.connectToServer(RaiseServerName(sid.c_str(), first));
        if (socket.waitForConnected(2000)) {
            socket.write("raise");
            socket.waitForBytesWritten(2000);
        }
    });
    // The first window's "handle" is its process id: it names the socket that raises it.
    HWND window = reinterpret_cast<HWND>(
        static_cast<std::uintptr_t>(static_cast<DWORD>(QCoreApplication::applicationPid())));
    // Any nonzero result from Create drops the duplex and makes Claim return false, so the caller
    // ends without a second window.
    if (m_duplex->Create(&window, section.c_str(), mutex.c_str()) != 0) {
        m_duplex.reset();
        return false;
    }
    m_server = new QLocalServer(this);
    const QString name = RaiseServerName(sid.c_str(), QCoreApplication::applicationPid());
    // Clears a leftover socket of the same name, which would otherwise make listen fail.
    QLocalServer::removeServer(name);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Drains every queued connection. The sockets are never read: any connection raises the
        // window, and each socket deletes itself once the other side disconnects.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (isMinimized())
                showNormal();
            raise();
            activateWindow();
        }
    });
    (void)m_server->listen(name);  // without it a later start still exits, only unraised
    return true;
}

void CMainDialog::RestorePlace() {
    // Sizes to the layout first, so the laid-out size becomes the minimum before a stored place is
    // applied.
    adjustSize();
    setMinimumSize(size());
    const RECT* rect = m_settings->GetWindowRect();
    // The stored RECT holds edges, and QRect wants a width and height: {100, 50, 700, 550} becomes
    // QRect(100, 50, 600, 500).
    const QRect place(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // A place on a screen that is gone would hide the window.
    if (place.isValid() && QGuiApplication::screenAt(place.center()) != nullptr)
        setGeometry(place);
    // Seeds m_normalPlace, so SavePlace has a place even when the window is never moved.
    m_normalPlace = geometry();
}

// The sheet -----------------------------------------------------------------------------------

bool CMainDialog::Apply() {
    // The mail page is tried only after the entry page succeeded, so at most one failure message
    // is shown per Apply.
    bool applied = m_entries->Apply();
    // The mail page is brought to the front only when it was tried and refused its values.
    if (applied && m_mail->IsModified() && !m_mail->Apply()) {
        m_tabs->setCurrentWidget(m_mail);
        applied = false;
    }
    // A successful Apply clears the pages' modified flags, so the button may now go grey.
    UpdateApply();
    return applied;
}

void CMainDialog::UpdateApply() {
    m_apply->setEnabled(m_entries->IsModified() || m_mail->IsModified());
}

void CMainDialog::accept() {
    // A failed Apply keeps the window open; its message has already been shown.
    if (!Apply())
        return;
    SavePlace();
    QDialog::accept();
}

void CMainDialog::reject() {
    SavePlace();
    QDialog::reject();
}

void CMainDialog::Exit() {
    // The Exit menu item works like Cancel: unapplied entry changes are dropped, while the place
    // and the columns are still stored.
    reject();
}

void CMainDialog::closeEvent(QCloseEvent* event) {
    SavePlace();
    QDialog::closeEvent(event);
}

void CMainDialog::RememberPlace() {
    // Only a visible, normal geometry is remembered, so closing while maximized or minimized still
    // stores the last normal place.
    if (!isMinimized() && !isMaximized() && !isFullScreen() && isVisible())
        m_normalPlace = geometry();
}

void CMainDialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    RememberPlace();
}

void CMainDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    RememberPlace();
}

void CMainDialog::SavePlace() {
    // accept or reject followed by closeEvent can both reach this for one close; only the first
    // call stores.
    if (m_saved)
        return;
    m_saved = true;
    // A place never set stays unstored. The conversion is the reverse of RestorePlace's:
    // QRect(100, 50, 600, 500) gives {100, 50, 700, 550}.
    if (m_normalPlace.isValid()) {
        const RECT rect{m_normalPlace.left(), m_normalPlace.top(),
                        m_normalPlace.left() + m_normalPlace.width(),
                        m_normalPlace.top() + m_normalPlace.height()};
        m_settings->SetWindowRect(&rect);
    }
    (void)m_entries->SaveColumns();  // shows its own error
}

// Menu ----------------------------------------------------------------------------------------

void CMainDialog::ShowPassword() {
    // An accepted password change marks the entry page modified, so Apply is offered.
    CAuthorization dialog(*m_settings, this);
    if (dialog.exec() == QDialog::Accepted)
        m_entries->SetModified();
}

void CMainDialog::ShowVersion() {
    CPageVersion box(this);
    box.exec();
}

void CMainDialog::ShowHelp() {
    (void)OpenHelpFile();  // nothing to tell when the desktop has no browser
}
