/*
 * MD5 comes from POCO's engine; RC4 is done by hand: the key schedule permutes a 256-byte state,
 * then each data byte is XORed with the next keystream byte.
 */
#include "crypto.h"

#include <Poco/MD5Engine.h>

#include <utility>

namespace platform {

Md5Digest Md5(const void* data, std::size_t length) {
    Poco::MD5Engine engine;
    engine.update(data, static_cast<unsigned>(length));
    const auto& d = engine.digest();
    Md5Digest out{};
    std::copy(d.begin(), d.end(), out.begin());
    return out;
}

void Rc4Apply(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* data,
              std::size_t length) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    // Key bytes repeat cyclically through i % keyLength, so keyLength must be at least 1.
    for (std::size_t i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // The state is rebuilt on each call, so applying the same key twice restores the original
    // data.
    for (std::size_t n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

}  // namespace platform
