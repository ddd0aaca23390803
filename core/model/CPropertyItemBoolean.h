// CPropertyItemBoolean: an integer used as a truth value (any non-zero is true). The integer is
// kept as given; the registry form looks at its low byte. DeleteItem leaves the value alone.
// Ownership: holds its value. Threads: one at a time.
//   CPropertyItemBoolean enable(1);  if (enable.Get()) ...
#pragma once

#include "CPropertyItem.h"

class CPropertyItemBoolean : public CPropertyItem {
  public:
    explicit CPropertyItemBoolean(int value) : m_value(value) {}
    ~CPropertyItemBoolean() override;

    PROP_TYPE GetType() const override { return PROP_BOOLEAN; }
    int Get() const { return m_value; }
    void Set(int value) { m_value = value; }

  private:
    int m_value;
};
