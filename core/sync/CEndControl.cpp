#include "CEndControl.h"

// Read by every step of a run on several threads: a whole-word atomic, no lock round trip.
int CEndControl::GetEndFlag() {
    return m_endFlag.load(std::memory_order_acquire);
}

void CEndControl::SetEndFlag(int flag) {
    m_endFlag.store(flag, std::memory_order_release);
}
