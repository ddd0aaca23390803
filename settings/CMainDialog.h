// CMainDialog: the main window: a sheet of three pages (the entry list, the report mail, the
// service) with a menu, OK, Cancel and Apply. It owns the user's settings (loaded when it is
// built) and keeps the program to one window per user. Closing it stores the window's place,
// the columns and the password; entry changes reach the store only through Apply or OK.
// Ownership: owns the account, the settings, the pages and the single-instance objects.
// Threads: the user-interface thread.
//
//   CMainDialog window;
//   if (window.Load() ...; if (!window.FirstRun()) return 0; if (!window.Claim()) return 0;
//   window.show(); return app.exec();
#pragma once

#include <QDialog>
#include <QRect>
#include <memory>

#include "CAccountInfo.h"
#include "CIniControl.h"

class CDuplex;
class CPageMail;
class CPageService;
class CPageSetting;
class QLocalServer;
class QMenuBar;
class QPushButton;
class QTabWidget;

class CMainDialog : public QDialog {
    Q_OBJECT

  public:
    // Throws (an int, a Windows code) when the user's account is unknown.
    explicit CMainDialog(QWidget* parent = nullptr);
    ~CMainDialog() override;

    // Loads the settings; a failure other than "nothing stored yet" is shown. The load's result.
    int Load();
    // Without a stored password the password dialog comes first: false when the user cancels
    // it (the program ends).
    bool FirstRun();
    // One window per user: false when another one runs (it was brought to the front).
    bool Claim();
    // Moves the window to its stored place, when there is one.
    void RestorePlace();

    [[nodiscard]] CIniControl& Settings() { return *m_settings; }
    [[nodiscard]] CPageSetting* EntryPage() const { return m_entries; }
    [[nodiscard]] CPageMail* MailPage() const { return m_mail; }
    [[nodiscard]] CPageService* ServicePage() const { return m_service; }
    [[nodiscard]] QTabWidget* Tabs() const { return m_tabs; }
    [[nodiscard]] QPushButton* ApplyButton() const { return m_apply; }

    // The sheet's buttons.
    bool Apply();
    void accept() override;
    void reject() override;

  public slots:
    void ShowPassword();
    void ShowVersion();
    void ShowHelp();
    void Exit();

  protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Apply is enabled while a page holds changes.
    void UpdateApply();
    void RememberPlace();
    void SavePlace();

    std::unique_ptr<CAccountInfo> m_account;
    std::unique_ptr<CIniControl> m_settings;
    std::unique_ptr<CDuplex> m_duplex;
    QLocalServer* m_server = nullptr;
    QMenuBar* m_menu = nullptr;
    QTabWidget* m_tabs = nullptr;
    CPageSetting* m_entries = nullptr;
    CPageMail* m_mail = nullptr;
    CPageService* m_service = nullptr;
    QPushButton* m_apply = nullptr;
    QRect m_normalPlace;
    bool m_saved = false;
};
