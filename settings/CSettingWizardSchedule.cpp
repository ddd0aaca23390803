/*
 * Runs the schedule page over the entry's schedulename, timer, input and interval lists, where
 * index i in each is schedule i. ShowSchedule picks the tab from the stored interval's kind and
 * hands it the entry and index; the tab loads and stores that slot itself. StoreShown pushes the
 * tab's controls back before any step that changes the list or the shown schedule. m_current and
 * m_shown name the slot and the tab on screen, and HideShown clears m_shown so a hidden tab is not
 * stored again.
 */
#include "CSettingWizardSchedule.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "CEntry.h"
#include "CScheduleDayMode.h"
#include "CScheduleFulltimeMode.h"
#include "CScheduleHourMode.h"
#include "CScheduleMonthMode.h"
#include "CScheduleName.h"
#include "CScheduleWeekMode.h"
#include "ScheduleForms.h"
#include "ScheduleText.h"
#include "Translate.h"
#include "UiText.h"

namespace {

// The captions' order is the tab bar's order and m_tabList's order, so a tab index is the kind
// number ReadScheduleKind gives.
constexpr const char* kTabCaptions[5] = {N_("月単位指定"), N_("週単位指定"), N_("日単位指定"),
                                         N_("時単位指定"), N_("その他指定")};

}  // namespace

CSettingWizardSchedule::CSettingWizardSchedule(QWidget* parent)
    : CCheckDialog(parent),
      m_names(new QComboBox(this)),
      m_new(new QPushButton(UiText("新規"), this)),
      m_rename(new QPushButton(UiText("名前変更"), this)),
      m_delete(new QPushButton(UiText("削除"), this)),
      m_tabs(new QTabBar(this)),
      m_noTab(new QLabel(this)) {
    EmbedAsPage();
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_names->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_names->setMinimumContentsLength(16);
    top->addWidget(m_names, 1);
    top->addWidget(m_new);
    top->addWidget(m_rename);
    top->addWidget(m_delete);
    layout->addLayout(top);

    for (const char* caption : kTabCaptions)
        m_tabs->addTab(UiText(caption));
    m_tabs->setExpanding(false);
    layout->addWidget(m_tabs);
    auto* area = new QFrame(this);
    area->setFrameShape(QFrame::StyledPanel);
    auto* stack = new QGridLayout(area);
    // Every tab and the no-tab label share grid cell 0,0 of one frame and start hidden, so showing
    // one of them switches the view.
    m_tabList = {new CScheduleMonthMode(area), new CScheduleWeekMode(area),
                 new CScheduleDayMode(area), new CScheduleHourMode(area),
                 new CScheduleFulltimeMode(area)};
    for (CScheduleTab* tab : m_tabList) {
        stack->addWidget(tab, 0, 0);
        tab->hide();
    }
    m_noTab->setWordWrap(true);
    stack->addWidget(m_noTab, 0, 0);
    m_noTab->hide();
    layout->addWidget(area, 1);

    connect(m_names, &QComboBox::activated, this, &CSettingWizardSchedule::SelectSchedule);
    // tabBarClicked gives -1 for a click outside any tab, which is ignored.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int kind) {
        if (kind >= 0)
            SelectTab(kind);
    });
    connect(m_new, &QPushButton::clicked, this, [this] {
        // The shown tab is stored before the name dialog opens, so its edits are kept even if the
        // dialog is cancelled.
        StoreShown();
        CScheduleName dialog(this, {});
        if (dialog.exec() == QDialog::Accepted)
            AddSchedule(dialog.Name());
    });
    connect(m_rename, &QPushButton::clicked, this, [this] {
        StoreShown();
        if (m_names->currentIndex() < 0)
            return;
        CScheduleName dialog(this, m_names->currentText().toStdWString());
        if (dialog.exec() == QDialog::Accepted)
            RenameSchedule(dialog.Name());
    });
    connect(m_delete, &QPushButton::clicked, this, &CSettingWizardSchedule::DeleteSchedule);
    UpdateButtons();
}

void CSettingWizardSchedule::Load() {
    // The combo box and the tabs show the same schedule: the first.
    HideShown();
    FillNames();
    ShowSchedule(0);
}

int CSettingWizardSchedule::Validate() {
    StoreShown();
    const int count = Count();
    // Screen updates are off while each schedule is shown in turn; schedules that no tab edits are
    // skipped.
    setUpdatesEnabled(false);
    for (int i = 0; i < count; ++i) {
        if (ReadScheduleKind(Stored(L"interval", i)) < 0)
            continue;
        ShowSchedule(i);
        // The first schedule whose tab finds a problem stays shown, and that tab's own Validate
        // gives the result; when all pass, the last checked schedule stays shown.
        if (m_shown != nullptr && !m_shown->FindProblem().Message.empty()) {
            setUpdatesEnabled(true);
            return m_shown->Validate();
        }
    }
    setUpdatesEnabled(true);
    return 0;
}

void CSettingWizardSchedule::AddSchedule(const std::wstring& name) {
    StoreShown();
    // A new schedule takes the next slot, so with 3 schedules it becomes index 3; at kMaxSchedules
    // nothing is added.
    const int index = Count();
    if (Entry() == nullptr || index >= kMaxSchedules)
        return;
    const SScheduleSlot slot = NewSlot();
    // A null result from SetTimerAt leaves the list and the page unchanged.
    if (Entry()->SetTimerAt(index, name.c_str(), slot.timer.c_str(), slot.input.c_str(),
                            slot.interval.c_str()) == nullptr)
        return;
    FillNames();
    ShowSchedule(index);
}

void CSettingWizardSchedule::RenameSchedule(const std::wstring& name) {
    StoreShown();
    const int index = m_names->currentIndex();
    if (Entry() == nullptr || index < 0 || index >= Count())
        return;
    // These values are read after StoreShown, so the rename keeps the edits just stored.
    const std::wstring timer = Stored(L"timer", index);
    const std::wstring input = Stored(L"input", index);
    const std::wstring interval = Stored(L"interval", index).substr(0, 2);
    (void)Entry()->SetTimerAt(index, name.c_str(), timer.c_str(), input.c_str(),
                              interval.c_str());  // an existing slot: always there
    FillNames();
    ShowSchedule(index);
}

void CSettingWizardSchedule::DeleteSchedule() {
    StoreShown();
    const int index = m_names->currentIndex();
    const int count = Count();
    // At least one schedule always remains: with a single one the delete button does nothing.
    if (Entry() == nullptr || index < 0 || index >= count || count < 2)
        return;
    HideShown();
    (void)Entry()->DeleteTimerAt(index);  // the index is a slot: cannot fail
    // With 3 schedules, deleting index 2 shows index 1, and deleting index 0 shows the former
    // index 1, now index 0.
    const int next = index < count - 1 ? index : index - 1;
    FillNames();
    ShowSchedule(next);
}

void CSettingWizardSchedule::SelectSchedule(int index) {
    StoreShown();
    ShowSchedule(index);
}

void CSettingWizardSchedule::SelectTab(int kind) {
    HideShown();
    // The new tab loads the selected schedule from the entry, so unstored edits in the tab just
    // hidden are not carried over. m_current serves when the combo box has no selection.
    ShowTab(kind, m_names->currentIndex() >= 0 ? m_names->currentIndex() : m_current);
}

void CSettingWizardSchedule::showEvent(QShowEvent* event) {
    // A window restored from the task bar shows its pages again: that is no new visit.
    if (!event->spontaneous())
        Load();
    CCheckDialog::showEvent(event);
}

void CSettingWizardSchedule::hideEvent(QHideEvent* event) {
    // Leaving the page without its check (the wizard's back button) keeps the shown tab's edits.
    if (!event->spontaneous())
        StoreShown();
    CCheckDialog::hideEvent(event);
}

int CSettingWizardSchedule::Count() const {
    return Entry() != nullptr ? Entry()->GetCount(L"schedulename") : 0;
}

std::wstring CSettingWizardSchedule::Stored(const wchar_t* key, int index) const {
    // Only stored items are read: reading past a list's end would append one to it (a list
    // cut short by a hand-edited file reads as empty).
    if (index < 0 || Entry() == nullptr || index >= Entry()->GetCount(key))
        return {};
    const wchar_t* text = Entry()->GetString(key, index);
    return text != nullptr ? text : L"";
}

void CSettingWizardSchedule::StoreShown() {
    // When the list is empty m_current is past its end, and nothing is stored; otherwise the tab
    // gets its index and the stored name.
    if (m_shown != nullptr && m_current < Count())
        (void)m_shown->Store(m_current, Stored(L"schedulename", m_current));
}

void CSettingWizardSchedule::ShowSchedule(int index) {
    HideShown();
    m_current = index;
    if (index < m_names->count()) {
        const QSignalBlocker blocker(m_names);
        m_names->setCurrentIndex(index);
    }
    // A missing or unreadable interval gives a negative kind. The no-tab line then shows the
    // stored timer text instead of a tab, and nothing is shown when the index is past the list.
    const int kind = ReadScheduleKind(Stored(L"interval", index));
    if (kind >= 0) {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(kind);
        ShowTab(kind, index);
    } else if (index < Count()) {
        m_noTab->setText(QString::fromStdWString(FormatMessage(
            "このスケジュール[%s]は、どのタブでも編集出来ない形で保存されています。そのまま保存"
            "します。タブを選んで設定すると、その設定で置き換えます。",
            Stored(L"timer", index).c_str())));
        m_noTab->show();
    }
    UpdateButtons();
}

void CSettingWizardSchedule::ShowTab(int kind, int index) {
    m_noTab->hide();
    m_current = index;
    CScheduleTab* tab = m_tabList[kind];
    // The entry and slot are handed over on every show, so one tab object serves any schedule of
    // its kind.
    tab->SetEntry(Settings(), Entry());
    tab->SetIndex(index);
    tab->Load();
    tab->show();
    m_shown = tab;
}

void CSettingWizardSchedule::HideShown() {
    if (m_shown != nullptr)
        m_shown->hide();
    m_shown = nullptr;
    m_noTab->hide();
}

void CSettingWizardSchedule::FillNames() {
    const QSignalBlocker blocker(m_names);
    m_names->clear();
    const int count = Count();
    for (int i = 0; i < count; ++i)
        m_names->addItem(QString::fromStdWString(Stored(L"schedulename", i)));
}

void CSettingWizardSchedule::UpdateButtons() {
    const int count = Count();
    // New needs an entry and a free slot; rename needs at least one schedule.
    m_new->setEnabled(Entry() != nullptr && count < kMaxSchedules);
    m_rename->setEnabled(count > 0);
}
