#include "CCrypt.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "crypto.h"
#include "last_error.h"

namespace {

// Hashed with its terminating NUL: 71 bytes.
constexpr char kPassphrase[] =
    "----------Wq mLrv5Ku!oe9Zx)Pn&Fb=Ah+Ty-03Vc:Dw8iHs^Ej1Go@Nu4----------";
static_assert(sizeof(kPassphrase) == 71);

int Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<int>(ERROR_INVALID_PARAMETER);
}

}  // namespace

CCrypt::CCrypt() : m_passphrase(kPassphrase) {}

CCrypt::~CCrypt() = default;

int CCrypt::Encrypt(const char* input, char* output, int* length) {
    if (length == nullptr || *length < 0)
        return Refuse();
    return Apply(input, output, static_cast<std::size_t>(*length));
}

int CCrypt::Decrypt(const char* input, char* output, unsigned* length) {
    if (length == nullptr)
        return Refuse();
    if (input == nullptr)
        *length = 0;
    return Apply(input, output, *length);
}

int CCrypt::Apply(const char* input, char* output, std::size_t length) const {
    if (output == nullptr || length > kMaxBlock || (length > 0 && input == nullptr)) {
        return Refuse();
    }
    if (length == 0) {
        output[0] = 0;
        return 0;
    }
    // The key is the whole 16-byte MD5 digest of the passphrase: RC4 with a 128-bit key, the
    // same in both directions. There is no provider default to follow on this platform, and a
    // changed length would make every stored block unreadable.
    const platform::Md5Digest key = platform::Md5(m_passphrase, sizeof(kPassphrase));
    std::array<std::uint8_t, kMaxBlock> work{};
    std::memcpy(work.data(), input, length);
    platform::Rc4Apply(key.data(), key.size(), work.data(), length);
    std::memcpy(output, work.data(), length);
    return 0;
}
