// Hashes and ciphers: MD5 (POCO) and RC4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

using Md5Digest = std::array<std::uint8_t, 16>;
[[nodiscard]] Md5Digest Md5(const void* data, std::size_t length);

// RC4 keystream applied in place; encryption and decryption are the same operation.
void Rc4Apply(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* data,
              std::size_t length);

}  // namespace platform
