// CPageSetting: the entry list page of the main window ("ミラーリング設定"): the user's entries
// with their live state from the status board (refreshed every 30 ms), and the commands that
// add, edit, copy, remove, reorder, run and stop them, and choose the list's columns. Changes
// stay in the settings in memory until the sheet applies them.
// Ownership: the settings are the main window's; the page owns its widgets. Threads: the
// user-interface thread.
//
//   CPageSetting page(settings, sheet);
//   connect(&page, &CPageSetting::ModifiedChanged, sheet, ...);
//   if (!page.Apply()) KeepSheetOpen();
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "CIniControl.h"

class CEntry;
class QAction;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;

class CPageSetting : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kRefreshMs = 30;
    // How a wizard is run for an entry: 1 new-entry mode, 2 edit mode; 0 when it finished.
    using WizardRunner = std::function<int(CEntry& entry, int mode)>;

    CPageSetting(CIniControl& settings, QWidget* parent);
    ~CPageSetting() override;

    // Rebuilds the list (and its columns when asked) and selects the first entry.
    void Rebuild(bool withColumns);
    // One refresh of every entry's icon and board columns.
    void Refresh();
    // Enables the buttons and menu commands for the selection and the board row.
    void UpdateButtons();
    // The sheet's OK or Apply: checks two-way entries' file lists, saves what changed and the
    // columns. False (the page shown, the entry selected) when a file list cannot be made.
    bool Apply();
    // Reads the widths of the shown columns into the settings and saves them with the window
    // state; false after the error was shown.
    bool SaveColumns();
    [[nodiscard]] bool IsModified() const { return m_modified; }
    // Marks the page modified (the password was changed).
    void SetModified();

    // Replaces the wizard for tests.
    void SetWizardRunner(WizardRunner runner) { m_runWizard = std::move(runner); }

    [[nodiscard]] QTreeWidget* List() const { return m_list; }
    [[nodiscard]] int Selected() const;
    void Select(int index);

    enum COMMAND {
        CMD_ADD,
        CMD_EDIT,
        CMD_DELETE,
        CMD_COPY,
        CMD_RUN,
        CMD_STOP,
        CMD_UP,
        CMD_DOWN,
        CMD_DISPLAY,
        CMD_RESET_DISPLAY,
        CMD_COUNT
    };
    [[nodiscard]] QAction* Command(COMMAND command) const { return m_actions[command]; }
    [[nodiscard]] QPushButton* AddButton() const { return m_add; }
    [[nodiscard]] QPushButton* EditButton() const { return m_edit; }
    [[nodiscard]] QPushButton* DeleteButton() const { return m_delete; }
    [[nodiscard]] QPushButton* UpButton() const { return m_up; }
    [[nodiscard]] QPushButton* DownButton() const { return m_down; }

  signals:
    void ModifiedChanged(bool modified);
    // Asks the sheet to show this page (an apply was refused).
    void ShowMe();

  public slots:
    void AddEntry();
    void EditEntry();
    void DeleteEntry();
    void CopyEntry();
    void RunNow();
    void StopNow();
    void MoveUp();
    void MoveDown();
    void DisplaySettings();
    void ResetDisplay();

  private:
    void BuildColumns();
    // Shown width per stored width (1 or more).
    [[nodiscard]] double WidthScale() const;
    void ReadColumnWidths();
    void Changed(int select);
    void SetControl(int control);
    int RunWizard(CEntry& entry, int mode);
    void SetCell(int row, int column, const QString& text);

    CIniControl& m_settings;
    int m_saveParts = CIniControl::SAVE_COLUMNS;
    bool m_modified = false;  // the sheet's Apply button
    QTreeWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_actions[CMD_COUNT] = {};
    QTimer* m_timer = nullptr;
    // The settings' column (0-6) of each list column, in list order.
    std::vector<int> m_columns;
    // The icon resource each item shows.
    std::vector<int> m_icons;
    WizardRunner m_runWizard;
};
