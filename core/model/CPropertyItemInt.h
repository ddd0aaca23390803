// CPropertyItemInt: a signed 32-bit integer key. DeleteItem leaves the value alone.
// Ownership: holds its value. Threads: one at a time.
//   CPropertyItemInt level(7);  level.Set(4);
#pragma once

#include "CPropertyItem.h"

class CPropertyItemInt : public CPropertyItem {
  public:
    explicit CPropertyItemInt(int value) : m_value(value) {}
    ~CPropertyItemInt() override;

    PROP_TYPE GetType() const override { return PROP_INT; }
    int Get() const { return m_value; }
    void Set(int value) { m_value = value; }

  private:
    int m_value;
};
