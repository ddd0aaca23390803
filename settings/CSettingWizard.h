// CSettingWizard: edits one entry in memory, page by page. New-entry mode shows the pages one
// after another with back and next and ends on a confirmation page; edit mode shows them as tabs.
// A page is checked before the user leaves it; finishing returns 0, cancelling IDCANCEL. Nothing
// is written to the store here: the caller takes the entry over or discards it.
// Ownership: the settings and the entry are the caller's; the wizard owns its pages.
// Threads: the user-interface thread.
//
//   CSettingWizard wizard(settings, entry, parent);
//   wizard.SetMode(CSettingWizard::MODE_NEW);
//   if (wizard.Run() == 0) settings.AddEntry(...);
#pragma once

#include <QDialog>
#include <vector>

class CEntry;
class CIniControl;
class CCheckDialog;
class QPushButton;
class QStackedWidget;
class QTabWidget;

class CSettingWizard : public QDialog {
    Q_OBJECT

  public:
    enum MODE { MODE_NEW = 1, MODE_EDIT = 2 };
    enum PAGE {
        PAGE_NAME,
        PAGE_DIRECTORY,
        PAGE_MIRRORING,
        PAGE_SCHEDULE,
        PAGE_EXCEPT,
        PAGE_CONFIRM
    };
    static constexpr int kCancelled = 2;  // IDCANCEL

    CSettingWizard(CIniControl& settings, CEntry& entry, QWidget* parent);
    ~CSettingWizard() override;

    void SetMode(int mode);
    // Runs the wizard modally: 0 when it finished, kCancelled when cancelled.
    int Run();

    // The page shown now, and a page by its place.
    [[nodiscard]] int Current() const;
    [[nodiscard]] CCheckDialog* Page(int page) const;
    [[nodiscard]] QPushButton* BackButton() const { return m_back; }
    [[nodiscard]] QPushButton* NextButton() const { return m_next; }
    [[nodiscard]] QTabWidget* Tabs() const { return m_tabs; }

    // Back, next (or finish) and a tab change, as the buttons and tabs do them.
    void Back();
    void Next();
    bool SelectTab(int page);
    // Validates and stores the shown page and ends with 0; false when the page refused.
    bool Finish();

  private:
    void ShowPage(int page);
    void UpdateButtons();

    CIniControl& m_settings;
    CEntry& m_entry;
    int m_mode = MODE_NEW;
    std::vector<CCheckDialog*> m_pages;
    QStackedWidget* m_stack = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_tab = 0;  // the tab shown in edit mode
    bool m_switching = false;
};
