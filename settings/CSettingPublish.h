// CSettingPublish: the entry list's view of one entry's status-board row. While the row is not
// mapped, the reads answer from a default row (times "----/--/-- --:--:--", status 0).
// Ownership: owns the section while open. Threads: the user-interface thread.
//
//   CSettingPublish row(entry->GetObjectID());
//   if (row.Open() == 0) { int status = row.GetEntryStatus(); ...; row.Close(); }
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "CPubEntry.h"

class CSharedMemory;

class CSettingPublish {
  public:
    static constexpr unsigned kBufferCapacity = 4096;
    static constexpr std::chrono::milliseconds kLockWait{20};

    explicit CSettingPublish(const wchar_t* objectId);
    ~CSettingPublish();
    CSettingPublish(const CSettingPublish&) = delete;
    CSettingPublish& operator=(const CSettingPublish&) = delete;

    // Opens the existing row and takes its lock: 0, or a Windows code (nothing held then).
    int Open();
    // Unlocks and closes; harmless when not open.
    void Close();

    [[nodiscard]] std::wstring GetScheduleTime() const;
    [[nodiscard]] std::wstring GetStartTime() const;
    [[nodiscard]] std::wstring GetEndTime() const;
    [[nodiscard]] std::wstring GetAction() const;
    [[nodiscard]] int GetEntryStatus() const;
    // 0, or -1 while the row is not mapped.
    int SetEntryControl(int control);

  private:
    [[nodiscard]] const CPubEntry& Row() const;
    // One text field of the row.
    [[nodiscard]] std::wstring Read(int (CPubEntry::*field)(wchar_t*, unsigned) const) const;

    std::wstring m_objectId;
    std::unique_ptr<CSharedMemory> m_section;
    std::unique_ptr<CPubEntry> m_mapped;  // a view on the locked section
    CPubEntry m_default;
};
