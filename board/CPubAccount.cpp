/*
 * Implements the per-user board header over either the object's own zeroed array or bytes the
 * caller gives. Every accessor works at a fixed offset from m_bytes. Command and status go through
 * the atomic byte helpers, and the message goes through the UTF-16 text helpers.
 */
#include "CPubAccount.h"

#include <cstring>

#include "BoardField.h"

namespace {

constexpr std::size_t kCommand = 4;
constexpr std::size_t kStatus = 5;
constexpr std::size_t kMessage = 6;
constexpr std::size_t kMessageBytes = 1024;

}  // namespace

CPubAccount::CPubAccount() : m_bytes(m_local.data()) {}

CPubAccount::CPubAccount(void* bytes) : m_bytes(static_cast<BYTE*>(bytes)) {}

// m_bytes points at the local array before the assignment, so a copy never shares the other
// object's section bytes.
CPubAccount::CPubAccount(const CPubAccount& other) : m_bytes(m_local.data()) {
    *this = other;
}

CPubAccount& CPubAccount::operator=(const CPubAccount& other) {
    // Reserved bytes 0..3 keep their value, and memmove allows the two ranges to overlap.
    if (this != &other)
        std::memmove(m_bytes + kCommand, other.m_bytes + kCommand, kSize - kCommand);
    return *this;
}

CPubAccount::~CPubAccount() = default;

// Command and status are also used without the section's lock, by other processes: whole-byte
// atomic accesses, so that a polling reader sees every change.
void CPubAccount::SetCommand(int command) {
    board::StoreByte(m_bytes + kCommand, command);
}

int CPubAccount::GetCommand() const {
    return board::LoadByte(m_bytes + kCommand);
}

void CPubAccount::SetStatus(int status) {
    board::StoreByte(m_bytes + kStatus, status);
}

int CPubAccount::GetStatus() const {
    return board::LoadByte(m_bytes + kStatus);
}

void CPubAccount::SetMessage(const wchar_t* message) {
    board::PutText(m_bytes + kMessage, kMessageBytes, message);
}

std::wstring CPubAccount::GetMessageW() const {
    return board::GetText(m_bytes + kMessage, kMessageBytes);
}
