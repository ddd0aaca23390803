// The schedule editor's tab "日単位指定": every day at one time of day.
#pragma once

#include "CScheduleTab.h"

class QLineEdit;

class CScheduleDayMode : public CScheduleTab {
    Q_OBJECT

  public:
    explicit CScheduleDayMode(QWidget* parent);

    [[nodiscard]] SProblem FindProblem() const override;
    [[nodiscard]] SScheduleSlot MakeSlot() const override;

    QLineEdit* m_time;

  protected:
    bool ShowStored(const std::wstring& input, const std::wstring& timer) override;
    void ShowDefaults() override;
};
