// CPubEntry: the status board's row of one entry (section named by the entry's object
// identifier, 1968 bytes). The worker publishes its state in it; the settings application and
// SVCmd ask it to run now or stop through the entry control. Byte layout:
//   0..3 reserved, 4 edition, 5 entry status, 6 entry control, 7 reserved, 8 object id (GUID),
//   24 schedule time, 64 start time, 104 end time (20 units each), 144 src, 666 dst (261 units
//   each), 1188 name (129 units), 1446 action (261 units). Texts UTF-16LE with their NUL.
// An object is either a local row or a view on a mapped section's bytes; either way it reads and
// writes those bytes directly. No locking here: callers lock the section, except for the
// single-byte fields, which others may poll without the lock.
//
//   CSharedMemory section(id, CPubEntry::kSize);
//   if (section.Open() == 0) if (void* p = section.Lock()) {
//       CPubEntry(p).SetEntryControl(CPubEntry::CONTROL_RUN); section.UnLock(); }
#pragma once

#include <array>
#include <cstddef>

#include "win_types.h"

class CPubEntry {
  public:
    static constexpr std::size_t kSize = 1968;

    enum ENTRY_STATUS {
        STATUS_STOPPED = 0,
        STATUS_STOPPED_ELSEWHERE = 1,  // no program here writes it; accepted as stopped
        STATUS_WAITING = 2,
        STATUS_RUNNING = 3,
        STATUS_DISABLED = 4,
        STATUS_REMOVING_HISTORY = 5,
    };
    enum ENTRY_CONTROL { CONTROL_NONE = 0, CONTROL_RUN = 1, CONTROL_STOP = 2 };

    // Capacities of the text fields in characters, with the NUL.
    static constexpr unsigned kTimeCapacity = 20;
    static constexpr unsigned kPathCapacity = 261;
    static constexpr unsigned kNameCapacity = 129;
    static constexpr unsigned kActionCapacity = 261;

    // A local default row: bytes zero, times "----/--/-- --:--:--".
    CPubEntry();
    // A view on `bytes` (at least kSize of them), which must outlive it.
    explicit CPubEntry(void* bytes);
    // Copies every field after the reserved head; the copy is local.
    CPubEntry(const CPubEntry& other);
    // Copies every field after the reserved head into this object's bytes.
    CPubEntry& operator=(const CPubEntry& other);
    virtual ~CPubEntry();

    // Byte fields: the low byte is stored, reads are zero-extended. Setters return 0.
    int SetEntryStatus(int status);
    [[nodiscard]] int GetEntryStatus() const;
    int SetEntryControl(int control);
    [[nodiscard]] int GetEntryControl() const;
    int SetEdition(int edition);
    [[nodiscard]] int GetEdition() const;

    // 0, or ERROR_INVALID_PARAMETER (field unchanged) when the text is not a GUID.
    int SetObjectID(const wchar_t* objectId);
    // The identifier's text (lower case, no braces) into `buffer`, cut to `capacity`; 0.
    int GetObjectID(wchar_t* buffer, unsigned capacity) const;

    // Texts are cut to their field. Each returns 0.
    int SetScheduleTime(const wchar_t* text);
    int SetStartTime(const wchar_t* text);
    int SetEndTime(const wchar_t* text);
    int SetSrc(const wchar_t* text);
    int SetDst(const wchar_t* text);
    int SetName(const wchar_t* text);
    int SetAction(const wchar_t* text);
    // Copy the field into `buffer` (at most capacity-1 characters and a NUL). Each returns 0.
    int GetScheduleTime(wchar_t* buffer, unsigned capacity) const;
    int GetStartTime(wchar_t* buffer, unsigned capacity) const;
    int GetEndTime(wchar_t* buffer, unsigned capacity) const;
    int GetSrc(wchar_t* buffer, unsigned capacity) const;
    int GetDst(wchar_t* buffer, unsigned capacity) const;
    int GetName(wchar_t* buffer, unsigned capacity) const;
    int GetAction(wchar_t* buffer, unsigned capacity) const;

  private:
    int Put(std::size_t offset, std::size_t bytes, const wchar_t* text);
    int Get(std::size_t offset, std::size_t bytes, wchar_t* buffer, unsigned capacity) const;

    std::array<BYTE, kSize> m_local{};
    BYTE* m_bytes;
};
