/*
 * Builds the week-mode schedule tab from seven weekday boxes and a time field, and converts
 * between them and a schedule slot. ShowStored and ShowDefaults both pass a SWeekState to Show.
 * FindProblem and MakeSlot read the controls back through Weekdays() and the time text, with
 * CCheckLogic doing the checking.
 */
#include "CScheduleWeekMode.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "CCheckLogic.h"
#include "ScheduleState.h"
#include "Translate.h"
#include "UiText.h"

namespace {

constexpr const char* kDayNames[7] = {N_("日"), N_("月"), N_("火"), N_("水"),
                                      N_("木"), N_("金"), N_("土")};

}  // namespace

CScheduleWeekMode::CScheduleWeekMode(QWidget* parent)
    : CScheduleTab(SCHEDULE_KIND_WEEK, parent), m_time(new QLineEdit(this)) {
    auto* layout = new QGridLayout(this);
    auto* days = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        m_weekdays[i] = new QCheckBox(UiText(kDayNames[i]), this);
        days->addWidget(m_weekdays[i]);
    }
    // The stretch keeps the boxes packed at the left instead of spread across the row.
    days->addStretch(1);
    layout->addLayout(days, 0, 0, 1, 2);
    m_time->setMaxLength(5);
    layout->addWidget(new QLabel(UiText("実行時間"), this), 1, 0);
    layout->addWidget(m_time, 1, 1);
    layout->addWidget(ProblemLabel(), 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    ShowDefaults();
}

CScheduleTab::SProblem CScheduleWeekMode::FindProblem() const {
    int field = 0;
    std::wstring message =
        CCheckLogic().CheckWeekSchedule(Weekdays(), m_time->text().toStdWString(), &field);
    // The order must follow CheckWeekSchedule's field numbers: 0 focuses the first weekday box and
    // 1 the time field.
    QWidget* const fields[] = {m_weekdays[0], m_time};
    return {std::move(message), fields[field]};
}

SScheduleSlot CScheduleWeekMode::MakeSlot() const {
    return WeekSlot(Weekdays(), m_time->text().toStdWString());
}

bool CScheduleWeekMode::ShowStored(const std::wstring& input, const std::wstring& /*timer*/) {
    // The timer string is ignored and the read always counts as successful, so Load never shows
    // its unreadable-setting message for this tab.
    Show(ReadWeekState(input));
    return true;
}

void CScheduleWeekMode::ShowDefaults() {
    Show(SWeekState{});
}

void CScheduleWeekMode::Show(const SWeekState& state) {
    m_time->setText(QString::fromStdWString(state.time));
    for (int i = 0; i < 7; ++i)
        m_weekdays[i]->setChecked(state.weekdays[i]);
}

std::array<bool, 7> CScheduleWeekMode::Weekdays() const {
    std::array<bool, 7> weekdays{};
    for (int i = 0; i < 7; ++i)
        weekdays[i] = m_weekdays[i]->isChecked();
    return weekdays;
}
