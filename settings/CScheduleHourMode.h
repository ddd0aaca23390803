// The schedule editor's tab "時単位指定": every minute, every n minutes, or at given minutes of
// every hour. The choice enables its own edit (and labels) and empties and disables the other.
#pragma once

#include "CScheduleTab.h"
#include "ScheduleKind.h"

class QLabel;
class QLineEdit;
class QRadioButton;

class CScheduleHourMode : public CScheduleTab {
    Q_OBJECT

  public:
    explicit CScheduleHourMode(QWidget* parent);

    [[nodiscard]] SProblem FindProblem() const override;
    [[nodiscard]] SScheduleSlot MakeSlot() const override;
    [[nodiscard]] HOUR_CHOICE Choice() const;
    // Selects `choice` and applies its enabling at once, as a click on its radio does.
    void SetChoice(HOUR_CHOICE choice);

    QRadioButton* m_everyMinute;
    QRadioButton* m_everyN;
    QRadioButton* m_given;
    QLineEdit* m_n;
    QLineEdit* m_minutes;

  protected:
    bool ShowStored(const std::wstring& input, const std::wstring& timer) override;
    void ShowDefaults() override;

  private:
    void ApplyChoice();

    QLabel* m_nLabel;
    QLabel* m_hourlyLabel;
    QLabel* m_minutesLabel;
    QLabel* m_hintLabel;
};
