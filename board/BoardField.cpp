/*
 * Reads and writes the fields of the shared board sections. Texts are converted to UTF-16LE, cut
 * to their field and zero-padded. Single bytes go through atomic release stores and acquire loads.
 */
#include "BoardField.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "text.h"

namespace board {

void PutText(BYTE* field, std::size_t fieldBytes, const wchar_t* text) {
    std::string bytes = platform::ToUtf16Le(text ? text : L"");
    // Two bytes are kept back for the NUL, so a 40-byte field holds at most 38 bytes, which is 19
    // UTF-16 units.
    const std::size_t room = fieldBytes - 2;
    if (bytes.size() > room) {
        bytes.resize(room);
        // Reads the last kept unit as little-endian; a high surrogate there would be half of a
        // pair, so it is dropped as well.
        const auto last = static_cast<unsigned>(static_cast<BYTE>(bytes[room - 2])) |
                          static_cast<unsigned>(static_cast<BYTE>(bytes[room - 1])) << 8;
        if (last >= 0xD800 && last <= 0xDBFF)
            bytes.resize(room - 2);
    }
    // Clearing the whole field first supplies the NUL and erases any longer text written earlier.
    std::memset(field, 0, fieldBytes);
    std::memcpy(field, bytes.data(), bytes.size());
}

std::wstring GetText(const BYTE* field, std::size_t fieldBytes) {
    return platform::FromUtf16Le(field, fieldBytes);
}

void CopyText(const BYTE* field, std::size_t fieldBytes, wchar_t* buffer, unsigned capacity) {
    if (buffer == nullptr || capacity == 0)
        return;
    const std::wstring text = GetText(field, fieldBytes);
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
}

void StoreByte(BYTE* field, int value) {
    std::atomic_ref<BYTE>(*field).store(static_cast<BYTE>(value), std::memory_order_release);
}

int LoadByte(const BYTE* field) {
    return std::atomic_ref<BYTE>(*const_cast<BYTE*>(field)).load(std::memory_order_acquire);
}

}  // namespace board
