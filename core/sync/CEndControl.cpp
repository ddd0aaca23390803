#include "CEndControl.h"

int CEndControl::GetEndFlag() {
    CSLockGuard guard(m_endLock);
    return m_endFlag;
}

void CEndControl::SetEndFlag(int flag) {
    CSLockGuard guard(m_endLock);
    m_endFlag = flag;
}
