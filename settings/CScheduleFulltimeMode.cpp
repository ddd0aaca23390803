/*
 * Edits a schedule that ignores clock times. Three radio buttons choose always, never or at start.
 * Choice maps the checked radio to a FULLTIME_CHOICE, and MakeSlot wraps that value in a slot.
 * ShowStored reads the choice back from the stored timer text, and the defaults check always.
 */
#include "CScheduleFulltimeMode.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ScheduleState.h"
#include "UiText.h"

CScheduleFulltimeMode::CScheduleFulltimeMode(QWidget* parent)
    : CScheduleTab(SCHEDULE_KIND_FULLTIME, parent),
      m_always(new QRadioButton(UiText("常にミラーリング"), this)),
      m_never(new QRadioButton(UiText("ミラーリングしない"), this)),
      m_atStart(new QRadioButton(UiText("Windows起動時"), this)) {
    auto* layout = new QVBoxLayout(this);
    for (QRadioButton* radio : {m_always, m_never, m_atStart})
        layout->addWidget(radio);
    layout->addWidget(ProblemLabel());
    layout->addStretch(1);
    ShowDefaults();
}

// Any state other than never or at start, including no radio checked, yields FULLTIME_ALWAYS.
FULLTIME_CHOICE CScheduleFulltimeMode::Choice() const {
    if (m_never->isChecked())
        return FULLTIME_NEVER;
    if (m_atStart->isChecked())
        return FULLTIME_AT_START;
    return FULLTIME_ALWAYS;
}

SScheduleSlot CScheduleFulltimeMode::MakeSlot() const {
    return FulltimeSlot(Choice());
}

// Only the timer text carries this tab's choice; the input text is ignored, and the tab always
// accepts what is stored.
bool CScheduleFulltimeMode::ShowStored(const std::wstring& /*input*/, const std::wstring& timer) {
    switch (ReadFulltimeChoice(timer)) {
        case FULLTIME_NEVER:
            m_never->setChecked(true);
            break;
        case FULLTIME_AT_START:
            m_atStart->setChecked(true);
            break;
        case FULLTIME_ALWAYS:
            m_always->setChecked(true);
            break;
    }
    return true;
}

void CScheduleFulltimeMode::ShowDefaults() {
    m_always->setChecked(true);
}
