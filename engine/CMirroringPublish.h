// CMirroringPublish: an entry worker's row on the status board (the section named by the entry's
// object identifier). Every operation takes the section's lock, changes or reads the row and
// releases the lock; without a mapped row it does nothing and returns 0.
// Ownership: owns the section handle; the row lives while some process holds it.
// Threads: the worker's thread; other processes write only the entry control, under the lock.
//
//   CMirroringPublish row(objectId);
//   row.Create();
//   row.SetIdentity(name, src, dst, objectId);
//   row.SetStatus(CPubEntry::STATUS_WAITING);
#pragma once

#include <string>

#include "CSharedMemory.h"

class CMirroringPublish : public CSharedMemory {
  public:
    // Action texts longer than this are cut before "を処理中・・・" is added.
    static constexpr std::size_t kActionLength = 240;

    explicit CMirroringPublish(const wchar_t* objectId);
    ~CMirroringPublish() override;

    int SetIdentity(const wchar_t* name, const wchar_t* src, const wchar_t* dst,
                    const wchar_t* objectId);
    // An empty or null text shows "----/--/-- --:--:--".
    int SetStartTime(const wchar_t* text);
    int SetEndTime(const wchar_t* text);
    int SetScheduleTime(const wchar_t* text);
    // 0 when the row is not mapped.
    int GetEntryControl();
    int SetEntryControl(int control);
    // A path being processed, or empty for the text of the row's status.
    int SetAction(const wchar_t* text);
    // The action text as the row shows it; empty when the row is not mapped.
    std::wstring GetAction();
    // The status, then the action text that goes with it.
    int SetStatus(int status);
    int GetStatus();

  private:
    template <class Change>
    int Locked(Change change);
};
