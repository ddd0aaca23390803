// The schedule editor's tab "その他指定": always, never, or once when the engine starts.
#pragma once

#include "CScheduleTab.h"
#include "ScheduleKind.h"

class QRadioButton;

class CScheduleFulltimeMode : public CScheduleTab {
    Q_OBJECT

  public:
    explicit CScheduleFulltimeMode(QWidget* parent);

    [[nodiscard]] SProblem FindProblem() const override { return {}; }
    [[nodiscard]] SScheduleSlot MakeSlot() const override;
    [[nodiscard]] FULLTIME_CHOICE Choice() const;

    QRadioButton* m_always;
    QRadioButton* m_never;
    QRadioButton* m_atStart;

  protected:
    bool ShowStored(const std::wstring& input, const std::wstring& timer) override;
    void ShowDefaults() override;
};
