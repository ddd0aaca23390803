// The stop flag of a worker, read and written under its own lock.
#pragma once

#include "CSLock.h"

class CEndControl {
  public:
    CEndControl() = default;
    virtual ~CEndControl() = default;

    int GetEndFlag();
    void SetEndFlag(int flag);

  private:
    int m_endFlag = 0;  // guarded by m_endLock
    CSLock m_endLock;
};
