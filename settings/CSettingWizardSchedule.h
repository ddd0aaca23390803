// CSettingWizardSchedule: the entry wizard's schedule page. A combo box chooses one of the
// entry's named schedules; five tabs, one per schedule kind, edit it. The shown tab's controls
// are the only copy of unsaved edits: they reach the entry (without a check) when the user picks
// another schedule, adds, renames or deletes one, when the page is hidden, or when the page is
// validated, which then checks every schedule in turn and stays on the first refused one. A
// schedule whose stored kind no tab edits (one given as a raw schedule string, or a damaged kind)
// is shown by no tab and kept as it is; a line says so. Ownership: owns its tabs; the entry is the
// wizard's. Threads: the user-interface thread.
//
//   CSettingWizardSchedule page(wizard);
//   page.SetEntry(&settings, &entry);
//   page.Load();                            // also when shown
//   if (page.Validate() == 0) NextPage();
#pragma once

#include <array>
#include <string>

#include "CCheckDialog.h"

class CScheduleTab;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;

class CSettingWizardSchedule : public CCheckDialog {
    Q_OBJECT

  public:
    // Schedules an entry holds at most (the entry's list limit).
    static constexpr int kMaxSchedules = 128;

    explicit CSettingWizardSchedule(QWidget* parent);

    // Refills the names and shows schedule 0.
    void Load();
    int Validate() override;

    // The buttons' work after their name dialog; each first stores the shown tab.
    void AddSchedule(const std::wstring& name);
    void RenameSchedule(const std::wstring& name);
    void DeleteSchedule();
    // The combo box's choice: stores the shown tab, then shows schedule `index`.
    void SelectSchedule(int index);
    // The tab bar's choice: shows tab `kind` for the selected schedule, without storing.
    void SelectTab(int kind);

    [[nodiscard]] int Current() const { return m_current; }
    // The tab showing the current schedule; null when none does.
    [[nodiscard]] CScheduleTab* ShownTab() const { return m_shown; }
    [[nodiscard]] CScheduleTab* Tab(int kind) const { return m_tabList[kind]; }

    QComboBox* m_names;
    QPushButton* m_new;
    QPushButton* m_rename;
    QPushButton* m_delete;
    QTabBar* m_tabs;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    [[nodiscard]] int Count() const;
    [[nodiscard]] std::wstring Stored(const wchar_t* key, int index) const;
    void StoreShown();
    void ShowSchedule(int index);
    void ShowTab(int kind, int index);
    void HideShown();
    // The stored names; which is current is ShowSchedule's to say.
    void FillNames();
    void UpdateButtons();

    std::array<CScheduleTab*, 5> m_tabList{};
    QLabel* m_noTab;
    CScheduleTab* m_shown = nullptr;
    int m_current = 0;
};
