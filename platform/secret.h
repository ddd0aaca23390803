// Overwriting a secret (a password read or converted) before its memory is given back, so that
// no freed block keeps it.
//
//   std::wstring password = FromUtf8(line);
//   Wipe(line);
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Zeroes every character of `secret` and empties it. Volatile writes: a store just before the
// memory is freed is otherwise dropped by the compiler as dead.
template <class Char>
void Wipe(std::basic_string<Char>& secret) {
    volatile Char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

// The same for a buffer of bytes (a decrypted block).
template <class T>
void Wipe(std::vector<T>& secret) {
    volatile T* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        p[i] = T{};
    secret.clear();
}

}  // namespace platform
