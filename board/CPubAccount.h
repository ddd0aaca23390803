// CPubAccount: the status board's header of one user (section named by the user's SID text,
// 1032 bytes): the command the service gives the engine (0 run, 1 stop), the engine's status
// (1: it has seen the stop) and a message no program uses. Byte layout:
//   0..3 reserved, 4 command, 5 status, 6..1029 message (512 UTF-16 units with its NUL).
// An object is either a local header or a view on a mapped section's bytes; either way it reads
// and writes those bytes directly. No locking here: callers lock the section.
//
//   CSharedMemory header(sid, CPubAccount::kSectionSize);
//   if (header.Create() == 0) { CPubAccount view(header.GetAddress()); view.SetCommand(1); }
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "win_types.h"

class CPubAccount {
  public:
    static constexpr std::size_t kSize = 1030;
    static constexpr std::size_t kSectionSize = 1032;

    // A local header, all zero.
    CPubAccount();
    // A view on `bytes` (at least kSize of them), which must outlive it.
    explicit CPubAccount(void* bytes);
    // Copies command, status and message; the copy is local.
    CPubAccount(const CPubAccount& other);
    // Copies command, status and message into this object's bytes (the section, for a view).
    CPubAccount& operator=(const CPubAccount& other);
    virtual ~CPubAccount();

    void SetCommand(int command);
    [[nodiscard]] int GetCommand() const;
    void SetStatus(int status);
    [[nodiscard]] int GetStatus() const;
    // At most 511 characters; a longer text is cut.
    void SetMessage(const wchar_t* message);
    [[nodiscard]] std::wstring GetMessageW() const;

  private:
    std::array<BYTE, kSize> m_local{};
    BYTE* m_bytes;
};
