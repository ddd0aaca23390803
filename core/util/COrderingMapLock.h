// COrderingMapLock: a COrderingMap whose every operation runs under one re-entrant lock, so each
// single operation is atomic. A caller that needs several operations to see one state holds
// Lock() around them.
// Ownership: as COrderingMap (keys owned, values not). Threads: any; the lock is re-entrant.
//   map.Lock();
//   for (int i = 0; i < map.GetCount(); ++i) Use(map.GetKeyAt(i), map.GetAt(i));
//   map.Unlock();
#pragma once

#include <mutex>

#include "COrderingMap.h"

class COrderingMapLock : public COrderingMap {
  public:
    COrderingMapLock() = default;
    ~COrderingMapLock() override;

    // Take and release the map's lock; both return non-zero.
    int Lock();
    int Unlock();

    int RemoveAt(int position) override;
    int Add(const wchar_t* key, void* value) override;
    int Remove(const wchar_t* key) override;
    int Insert(int position, const wchar_t* key, void* value) override;
    int GetCount() const override;
    bool Contains(const wchar_t* key) const override;
    void* GetAt(const wchar_t* key) const override;
    void* GetAt(int position) const override;
    const wchar_t* GetKeyAt(int position) const override;
    int Swap(int a, int b) override;
    int SetAt(const wchar_t* key, void* value) override;

  private:
    mutable std::recursive_mutex m_mutex;
};
