/*
 * Edits a once-a-day schedule as one time text, defaulting to 00:00. CCheckLogic checks the text
 * as it stands, and MakeSlot passes it unchanged to DaySlot.
 */
#include "CScheduleDayMode.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "CCheckLogic.h"
#include "UiText.h"

CScheduleDayMode::CScheduleDayMode(QWidget* parent)
    : CScheduleTab(SCHEDULE_KIND_DAY, parent), m_time(new QLineEdit(this)) {
    auto* layout = new QGridLayout(this);
    // Five characters hold a time such as the default 00:00.
    m_time->setMaxLength(5);
    layout->addWidget(new QLabel(UiText("時刻"), this), 0, 0);
    layout->addWidget(m_time, 0, 1);
    layout->addWidget(ProblemLabel(), 1, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);
    ShowDefaults();
}

CScheduleTab::SProblem CScheduleDayMode::FindProblem() const {
    // The time edit is the only field here, so it is always the one paired with the check's
    // result.
    return {CCheckLogic().CheckDaySchedule(m_time->text().toStdWString()), m_time};
}

SScheduleSlot CScheduleDayMode::MakeSlot() const {
    return DaySlot(m_time->text().toStdWString());
}

// The stored input is shown without parsing, so this tab never rejects it; the timer text is not
// used.
bool CScheduleDayMode::ShowStored(const std::wstring& input, const std::wstring& /*timer*/) {
    m_time->setText(QString::fromStdWString(input));
    return true;
}

void CScheduleDayMode::ShowDefaults() {
    m_time->setText(QStringLiteral("00:00"));
}
