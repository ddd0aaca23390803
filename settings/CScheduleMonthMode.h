// The schedule editor's tab "月単位指定": given days of the chosen months at one time of day.
#pragma once

#include <array>

#include "CScheduleTab.h"
#include "ScheduleState.h"

class QCheckBox;
class QLineEdit;

class CScheduleMonthMode : public CScheduleTab {
    Q_OBJECT

  public:
    explicit CScheduleMonthMode(QWidget* parent);

    [[nodiscard]] SProblem FindProblem() const override;
    [[nodiscard]] SScheduleSlot MakeSlot() const override;

    std::array<QCheckBox*, 12> m_months{};  // [0] "1月"
    QLineEdit* m_days;
    QLineEdit* m_time;

  protected:
    bool ShowStored(const std::wstring& input, const std::wstring& timer) override;
    void ShowDefaults() override;

  private:
    void Show(const SMonthState& state);
    [[nodiscard]] std::array<bool, 12> Months() const;
};
