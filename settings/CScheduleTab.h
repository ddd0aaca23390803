// CScheduleTab: the base of the schedule editor's five tabs, one per schedule kind. A tab shows
// schedule slot Index() of the entry when the page loads it (Load): the slot's own values when its
// stored kind is the tab's, the tab's defaults otherwise. Store writes the slot from the
// controls without any check; Validate checks the controls (one message, the field focused).
// A stored value the tab's checks refuse (a hand-edited or older settings file) is shown as it
// is, with the field marked and the message under the controls; a slot of the tab's kind that
// the user did not change is stored back exactly as it was read, so browsing through the
// schedules never rewrites or resets one.
// Ownership: a child of the schedule page; the entry is the page's. Threads: the UI thread.
//
//   CScheduleDayMode day(page);
//   day.SetEntry(&settings, &entry);  day.SetIndex(0);  day.Load();
//   if (day.Validate() == 0) day.Store(0, L"スケジュール１");
#pragma once

#include <string>

#include "CCheckDialog.h"
#include "CFieldMark.h"
#include "ScheduleForms.h"

class QLabel;

class CScheduleTab : public CCheckDialog {
    Q_OBJECT

  public:
    CScheduleTab(SCHEDULE_KIND kind, QWidget* parent);

    [[nodiscard]] SCHEDULE_KIND Kind() const { return m_kind; }
    // Shows the slot (see above); the page calls it each time it shows the tab.
    void Load();

    int Store(int index, const std::wstring& name) override;
    int Validate() override;

    // The first refusal of the controls' values, and the field it concerns (null when none).
    struct SProblem {
        std::wstring Message;
        QWidget* Field = nullptr;
    };
    [[nodiscard]] virtual SProblem FindProblem() const = 0;
    // The slot the controls make.
    [[nodiscard]] virtual SScheduleSlot MakeSlot() const = 0;

  protected:
    // The controls from the editor state and schedule string of a slot of the tab's kind; false
    // when the state cannot be read (the controls are then left alone).
    virtual bool ShowStored(const std::wstring& input, const std::wstring& timer) = 0;
    // The controls of a slot of another kind.
    virtual void ShowDefaults() = 0;
    // The label under the controls that shows why a stored value is refused; the tab puts it
    // into its layout.
    [[nodiscard]] QLabel* ProblemLabel() const { return m_mark.Label(); }

  private:
    void Mark(const SProblem& problem);

    SCHEDULE_KIND m_kind;
    // The slot as read and what the controls made of it, while the tab shows a slot of its kind.
    bool m_showsOwnSlot = false;
    SScheduleSlot m_stored;
    SScheduleSlot m_asShown;
    CFieldMark m_mark;
};
