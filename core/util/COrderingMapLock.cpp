/*
 * Wraps each COrderingMap operation in a lock_guard on one recursive mutex and forwards the call
 * to the base. The mutex must be re-entrant for two reasons. Base methods call the virtual
 * GetCount, which lands in the locked override on the same thread. A caller holding Lock() also
 * re-enters the mutex through every operation.
 */
#include "COrderingMapLock.h"

using Guard = std::lock_guard<std::recursive_mutex>;

COrderingMapLock::~COrderingMapLock() = default;

// Lock and Unlock must be paired on the same thread, and each Lock needs its own Unlock because
// the mutex counts recursive holds.
int COrderingMapLock::Lock() {
    m_mutex.lock();
    return 1;
}

int COrderingMapLock::Unlock() {
    m_mutex.unlock();
    return 1;
}

int COrderingMapLock::RemoveAt(int position) {
    Guard guard(m_mutex);
    return COrderingMap::RemoveAt(position);
}

int COrderingMapLock::Add(const wchar_t* key, void* value) {
    Guard guard(m_mutex);
    return COrderingMap::Add(key, value);
}

int COrderingMapLock::Remove(const wchar_t* key) {
    Guard guard(m_mutex);
    return COrderingMap::Remove(key);
}

int COrderingMapLock::Insert(int position, const wchar_t* key, void* value) {
    Guard guard(m_mutex);
    return COrderingMap::Insert(position, key, value);
}

int COrderingMapLock::GetCount() const {
    Guard guard(m_mutex);
    return COrderingMap::GetCount();
}

bool COrderingMapLock::Contains(const wchar_t* key) const {
    Guard guard(m_mutex);
    return COrderingMap::Contains(key);
}

void* COrderingMapLock::GetAt(const wchar_t* key) const {
    Guard guard(m_mutex);
    return COrderingMap::GetAt(key);
}

void* COrderingMapLock::GetAt(int position) const {
    Guard guard(m_mutex);
    return COrderingMap::GetAt(position);
}

const wchar_t* COrderingMapLock::GetKeyAt(int position) const {
    Guard guard(m_mutex);
    return COrderingMap::GetKeyAt(position);
}

int COrderingMapLock::Swap(int a, int b) {
    Guard guard(m_mutex);
    return COrderingMap::Swap(a, b);
}

int COrderingMapLock::SetAt(const wchar_t* key, void* value) {
    Guard guard(m_mutex);
    return COrderingMap::SetAt(key, value);
}
