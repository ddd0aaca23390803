/*
 * Builds the month-mode schedule tab from twelve month boxes, a days field and a time field, and
 * converts between those controls and a schedule slot. The constructor lays out the controls and
 * shows the defaults. ShowStored and ShowDefaults both pass a SMonthState through Show.
 * FindProblem and MakeSlot read the controls back through Months() and the two field texts.
 * FindProblem leaves the checking to CCheckLogic and turns the field number it reports into the
 * control to focus.
 */
#include "CScheduleMonthMode.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "CCheckLogic.h"
#include "ScheduleState.h"
#include "Translate.h"
#include "UiText.h"

namespace {

constexpr const char* kMonthNames[12] = {N_("1月"), N_("2月"),  N_("3月"),  N_("4月"),
                                         N_("5月"), N_("6月"),  N_("7月"),  N_("8月"),
                                         N_("9月"), N_("10月"), N_("11月"), N_("12月")};

}  // namespace

CScheduleMonthMode::CScheduleMonthMode(QWidget* parent)
    : CScheduleTab(SCHEDULE_KIND_MONTH, parent),
      m_days(new QLineEdit(this)),
      m_time(new QLineEdit(this)) {
    auto* layout = new QGridLayout(this);
    auto* months = new QGridLayout;
    for (int i = 0; i < 12; ++i) {
        m_months[i] = new QCheckBox(UiText(kMonthNames[i]), this);
        // Two rows of six: i / 6 picks the row and i % 6 the column, so index 7 lands at row 1,
        // column 1.
        months->addWidget(m_months[i], i / 6, i % 6);
    }
    // The month grid spans both columns of row 0 so the labels and fields below line up under it.
    layout->addLayout(months, 0, 0, 1, 2);
    m_days->setMaxLength(128);
    m_time->setMaxLength(5);
    layout->addWidget(new QLabel(UiText("実行日"), this), 1, 0);
    layout->addWidget(m_days, 1, 1);
    layout->addWidget(new QLabel(UiText("実行時間"), this), 2, 0);
    layout->addWidget(m_time, 2, 1);
    // The base class's label sits under the fields across both columns, where a refused stored
    // value is explained.
    layout->addWidget(ProblemLabel(), 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    ShowDefaults();
}

CScheduleTab::SProblem CScheduleMonthMode::FindProblem() const {
    int field = 0;
    std::wstring message = CCheckLogic().CheckMonthSchedule(Months(), m_days->text().toStdWString(),
                                                            m_time->text().toStdWString(), &field);
    // The order must follow the field numbers CheckMonthSchedule reports: 0 focuses the first
    // month box, 1 the days field and 2 the time field. field starts at 0.
    QWidget* const fields[] = {m_months[0], m_days, m_time};
    return {std::move(message), fields[field]};
}

SScheduleSlot CScheduleMonthMode::MakeSlot() const {
    return MonthSlot(Months(), m_days->text().toStdWString(), m_time->text().toStdWString());
}

bool CScheduleMonthMode::ShowStored(const std::wstring& input, const std::wstring& /*timer*/) {
    // The timer string is not used, and the read always counts as successful, so Load never shows
    // its unreadable-setting message for this tab.
    Show(ReadMonthState(input));
    return true;
}

void CScheduleMonthMode::ShowDefaults() {
    Show(SMonthState{});
}

void CScheduleMonthMode::Show(const SMonthState& state) {
    for (int i = 0; i < 12; ++i)
        m_months[i]->setChecked(state.months[i]);
    m_days->setText(QString::fromStdWString(state.days));
    m_time->setText(QString::fromStdWString(state.time));
}

std::array<bool, 12> CScheduleMonthMode::Months() const {
    // Index i of the result is the box built from kMonthNames[i], so [0] is the first month.
    std::array<bool, 12> months{};
    for (int i = 0; i < 12; ++i)
        months[i] = m_months[i]->isChecked();
    return months;
}
