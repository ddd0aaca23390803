// CCrypt: turns a stored password text into a byte block and back, so that passwords do not lie
// in the registry as plain text. RC4 under a key derived from a passphrase built into this
// library: it hides, it does not secure; anyone with the library can undo it.
// Blocks keep their length and hold at most 4096 bytes; texts go in as their UTF-16 units
// without a terminating NUL.
// Ownership: the passphrase is a constant of the library. Threads: any; calls share no state.
//   CCrypt crypt;
//   int length = static_cast<int>(bytes.size());
//   if (crypt.Encrypt(bytes.data(), block, &length) == 0) Store(block, length);
#pragma once

#include <cstddef>

class CCrypt {
  public:
    // The largest block either direction accepts.
    static constexpr std::size_t kMaxBlock = 4096;

    CCrypt();
    virtual ~CCrypt();

    // `*length`: the input length in bytes on entry, the output length on return; `output` holds
    // that many bytes. An empty input gives *length 0 and output[0] 0. 0, or
    // ERROR_INVALID_PARAMETER for a missing buffer, a negative length or more than kMaxBlock
    // bytes (output untouched then).
    int Encrypt(const char* input, char* output, int* length);
    // The same in the other direction; a null `input` counts as empty.
    int Decrypt(const char* input, char* output, unsigned* length);

  private:
    int Apply(const char* input, char* output, std::size_t length) const;

    const char* m_passphrase;
};
