/*
 * Edits an hourly schedule with three exclusive choices: every minute, every n minutes (a
 * two-character interval), or listed minutes of each hour (up to 128 characters). Each radio click
 * runs ApplyChoice, which empties and disables the inputs of the modes not chosen. FindProblem and
 * MakeSlot read only the chosen mode's text. ShowStored restores the choice and both texts from
 * the parsed input.
 */
#include "CScheduleHourMode.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "CCheckLogic.h"
#include "ScheduleState.h"
#include "UiText.h"

CScheduleHourMode::CScheduleHourMode(QWidget* parent)
    : CScheduleTab(SCHEDULE_KIND_HOUR, parent),
      m_everyMinute(new QRadioButton(UiText("全て"), this)),
      m_everyN(new QRadioButton(UiText("一定間隔"), this)),
      m_given(new QRadioButton(UiText("指定"), this)),
      m_n(new QLineEdit(this)),
      m_minutes(new QLineEdit(this)),
      m_nLabel(new QLabel(UiText("分間隔で実行"), this)),
      m_hourlyLabel(new QLabel(UiText("毎時"), this)),
      m_minutesLabel(new QLabel(UiText("分に実行する"), this)),
      m_hintLabel(new QLabel(UiText("複数指定に、カンマ区切りやハイフンが使用出来ます。"), this)) {
    m_n->setMaxLength(2);
    // Keeps the interval edit narrow, at the width of four zeros plus 12 pixels.
    m_n->setMaximumWidth(m_n->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    m_minutes->setMaxLength(128);
    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(4);
    layout->addWidget(m_everyMinute, 0, 0);
    layout->addWidget(m_everyN, 1, 0);
    layout->addWidget(m_n, 1, 2);
    layout->addWidget(m_nLabel, 1, 3, 1, 2);
    layout->addWidget(m_given, 2, 0);
    layout->addWidget(m_hourlyLabel, 2, 1);
    layout->addWidget(m_minutes, 2, 2, 1, 2);
    layout->addWidget(m_minutesLabel, 2, 4);
    layout->addWidget(m_hintLabel, 3, 1, 1, 4);
    layout->addWidget(ProblemLabel(), 4, 0, 1, 5);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(5, 1);
    for (QRadioButton* radio : {m_everyMinute, m_everyN, m_given})
        connect(radio, &QRadioButton::clicked, this, &CScheduleHourMode::ApplyChoice);
    ShowDefaults();
}

HOUR_CHOICE CScheduleHourMode::Choice() const {
    if (m_everyN->isChecked())
        return HOUR_EVERY_N_MINUTES;
    if (m_given->isChecked())
        return HOUR_GIVEN_MINUTES;
    return HOUR_EVERY_MINUTE;
}

void CScheduleHourMode::SetChoice(HOUR_CHOICE choice) {
    QRadioButton* const radios[] = {m_everyMinute, m_everyN, m_given};
    // Radios are indexed by the choice's value, so HOUR_CHOICE's values must follow this array
    // order.
    radios[choice]->setChecked(true);
    // clicked is not emitted by setChecked, so the enabling must be applied here directly.
    ApplyChoice();
}

CScheduleTab::SProblem CScheduleHourMode::FindProblem() const {
    const HOUR_CHOICE choice = Choice();
    // The minutes edit is paired with the result when given minutes are chosen; otherwise it is
    // the interval edit.
    return {CCheckLogic().CheckHourSchedule(choice, m_n->text().toStdWString(),
                                            m_minutes->text().toStdWString()),
            choice == HOUR_GIVEN_MINUTES ? m_minutes : m_n};
}

SScheduleSlot CScheduleHourMode::MakeSlot() const {
    // Every minute, and any value not matched, leaves the switch and gets the every-minute slot.
    switch (Choice()) {
        case HOUR_EVERY_N_MINUTES:
            return EveryNMinutesSlot(m_n->text().toStdWString());
        case HOUR_GIVEN_MINUTES:
            return GivenMinutesSlot(m_minutes->text().toStdWString());
        case HOUR_EVERY_MINUTE:
            break;
    }
    return EveryMinuteSlot();
}

bool CScheduleHourMode::ShowStored(const std::wstring& input, const std::wstring& /*timer*/) {
    // An unreadable input returns false and leaves the widgets untouched.
    const std::optional<SHourState> state = ReadHourState(input);
    if (!state)
        return false;
    // The choice is set before the texts because ApplyChoice empties the unchosen edits and would
    // otherwise wipe the restored text.
    SetChoice(state->choice);
    m_n->setText(QString::fromStdWString(state->n));
    m_minutes->setText(QString::fromStdWString(state->minutes));
    return true;
}

void CScheduleHourMode::ShowDefaults() {
    SetChoice(HOUR_EVERY_MINUTE);
}

void CScheduleHourMode::ApplyChoice() {
    const HOUR_CHOICE choice = Choice();
    const bool everyN = choice == HOUR_EVERY_N_MINUTES;
    const bool given = choice == HOUR_GIVEN_MINUTES;
    // For example, switching from every n with "5" to given minutes clears the 5, so switching
    // back starts empty.
    if (!everyN)
        m_n->clear();
    if (!given)
        m_minutes->clear();
    for (QWidget* widget : {static_cast<QWidget*>(m_n), static_cast<QWidget*>(m_nLabel)})
        widget->setEnabled(everyN);
    for (QWidget* widget :
         {static_cast<QWidget*>(m_minutes), static_cast<QWidget*>(m_hourlyLabel),
          static_cast<QWidget*>(m_minutesLabel), static_cast<QWidget*>(m_hintLabel)})
        widget->setEnabled(given);
}
