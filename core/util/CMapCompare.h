// CMapCompare: merges an incoming map into a current one through four hooks, so that afterwards
// `current` holds exactly the keys of `incoming`: kept items in their old order, new ones
// appended in `incoming`'s order. The engine uses it to line its workers up with freshly loaded
// entries, the service to line its engines up with the registered users.
// Ownership: Merge owns nothing; the hooks decide what happens to the values. No state of its own.
// Threads: Merge takes no lock; the caller holds whatever guards the two maps.
//   class CWorkers : public CMapCompare {
//       int Same(void* worker, void* entry) override;   // hand the new entry over
//       int Insert(void* entry) override;                // start a worker, add it to current
//       int Delete(void* worker) override;               // stop it, remove it from current
//       int Purge(void* entry) override;                 // destroy the entry; 0
//   };
//   int result = CWorkers().Merge(&running, &loaded);
#pragma once

#include "CTest.h"

class COrderingMap;

class CMapCompare : public CTest {
  public:
    CMapCompare() = default;
    ~CMapCompare() override;

    int test() override { return 0; }

    // Non-zero results of the hooks are error codes; the base hooks do nothing and return 0.
    // `incoming`'s value for a key both maps hold.
    virtual int Same(void* current, void* incoming);
    // `incoming`'s value for a key `current` lacks.
    virtual int Insert(void* incoming);
    // `current`'s value for a key `incoming` lacks.
    virtual int Delete(void* current);
    // After Same or Insert; 0 means the value is gone and `incoming`'s slot is set to null.
    virtual int Purge(void* incoming);

    // The last non-zero hook result, or 0. Yields the processor after each item so that running
    // workers are not starved while settings are applied.
    int Merge(COrderingMap* current, COrderingMap* incoming);
};
