// The schedule editor's tab "週単位指定": chosen weekdays at one time of day.
#pragma once

#include <array>

#include "CScheduleTab.h"
#include "ScheduleState.h"

class QCheckBox;
class QLineEdit;

class CScheduleWeekMode : public CScheduleTab {
    Q_OBJECT

  public:
    explicit CScheduleWeekMode(QWidget* parent);

    [[nodiscard]] SProblem FindProblem() const override;
    [[nodiscard]] SScheduleSlot MakeSlot() const override;

    std::array<QCheckBox*, 7> m_weekdays{};  // [0] "日" (Sunday)
    QLineEdit* m_time;

  protected:
    bool ShowStored(const std::wstring& input, const std::wstring& timer) override;
    void ShowDefaults() override;

  private:
    void Show(const SWeekState& state);
    [[nodiscard]] std::array<bool, 7> Weekdays() const;
};
