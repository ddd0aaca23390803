// CSettingWizardChild: what every page of the entry wizard holds besides its dialog base: the
// wizard's mode (1 new entry, 2 edit).
#pragma once

class CSettingWizardChild {
  public:
    virtual ~CSettingWizardChild() = default;
    void SetMode(int mode) { m_mode = mode; }
    [[nodiscard]] int Mode() const { return m_mode; }

  private:
    int m_mode = 1;
};
