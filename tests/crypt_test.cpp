/*
 * Tests CCrypt's Encrypt and Decrypt: a round trip keeps the length, a given text always yields
 * the same fixed block, zero bytes count as data rather than terminators, empty or null input is
 * handled, and lengths above kMaxBlock or below zero are refused with ERROR_INVALID_PARAMETER. The
 * helpers use a fresh CCrypt for every call and pass the length in and out by pointer.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "CCrypt.h"
#include "text.h"
#include "win_types.h"

namespace {

// The buffer holds one byte more than the input and is prefilled with 'x'. The length must come
// back unchanged before the block is trimmed to it.
std::vector<char> Encrypt(const std::string& plain) {
    std::vector<char> block(plain.size() + 1, 'x');
    int length = static_cast<int>(plain.size());
    EXPECT_EQ(CCrypt().Encrypt(plain.data(), block.data(), &length), 0);
    EXPECT_EQ(length, static_cast<int>(plain.size()));
    block.resize(static_cast<std::size_t>(length));
    return block;
}

// Decrypt takes an unsigned length where Encrypt takes an int; the same one-byte spare and trim
// apply.
std::string Decrypt(const std::vector<char>& block) {
    std::string plain(block.size() + 1, 'x');
    auto length = static_cast<unsigned>(block.size());
    EXPECT_EQ(CCrypt().Decrypt(block.data(), plain.data(), &length), 0);
    EXPECT_EQ(length, block.size());
    plain.resize(length);
    return plain;
}

TEST(CCrypt, PasswordRoundTripKeepsLength) {
    const std::string plain = platform::ToUtf16Le(L"password12");
    const std::vector<char> block = Encrypt(plain);
    // "password12" is 10 UTF-16 units of 2 bytes each, giving 20 bytes out for 20 in.
    ASSERT_EQ(block.size(), 20u);
    EXPECT_NE(std::string(block.begin(), block.end()), plain);
    EXPECT_EQ(Decrypt(block), plain);
}

// Stored blocks must stay readable: the key (a 128-bit RC4 key, the MD5 of the 71 passphrase
// bytes) may never change. Computed independently of this code.
TEST(CCrypt, BlockIsFixedForAText) {
    const std::vector<unsigned char> expected = {0x2b, 0x4f, 0xe7, 0xe8, 0x9e, 0x30, 0x4d,
                                                 0xf1, 0xca, 0x3e, 0xfd, 0x38, 0x8c, 0xe4,
                                                 0xfd, 0x62, 0xfb, 0x37, 0x1f, 0x01};
    const std::string plain = platform::ToUtf16Le(L"password12");
    const std::vector<char> first = Encrypt(plain);
    EXPECT_EQ(std::vector<unsigned char>(first.begin(), first.end()), expected);
    // A second, separate CCrypt must produce the same block, so no state carries over from one
    // object to the next.
    EXPECT_EQ(Encrypt(plain), first);
}

TEST(CCrypt, ZeroBytesAreOrdinaryData) {
    // U+4E00 starts with a zero byte in UTF-16LE.
    const std::string plain = platform::ToUtf16Le(L"\u4E00abc");
    ASSERT_EQ(plain[0], '\0');
    EXPECT_EQ(Decrypt(Encrypt(plain)), plain);

    // A block whose first byte is 0: the plain byte equal to the first key stream byte.
    const char keyStream0 = Encrypt(std::string(1, '\0'))[0];
    const std::string aimed = std::string(1, keyStream0) + "rest";
    const std::vector<char> block = Encrypt(aimed);
    ASSERT_EQ(block[0], '\0');
    EXPECT_EQ(Decrypt(block), aimed);
}

TEST(CCrypt, EmptyInput) {
    char out[4] = {'x', 'x', 'x', 'x'};
    int length = 0;
    EXPECT_EQ(CCrypt().Encrypt("", out, &length), 0);
    EXPECT_EQ(length, 0);
    // Even with length 0, Encrypt writes a terminating zero at out[0].
    EXPECT_EQ(out[0], '\0');

    out[0] = 'x';
    unsigned ulength = 5;  // a null input counts as empty whatever the length says
    EXPECT_EQ(CCrypt().Decrypt(nullptr, out, &ulength), 0);
    EXPECT_EQ(ulength, 0u);
    EXPECT_EQ(out[0], '\0');
}

TEST(CCrypt, BlockLimit) {
    // `in` has kMaxBlock + 1 bytes, so every call below reads inside the buffer.
    std::vector<char> in(CCrypt::kMaxBlock + 1, 'a');
    std::vector<char> out(in.size(), 'x');
    int length = static_cast<int>(CCrypt::kMaxBlock);
    // Exactly kMaxBlock bytes is still accepted.
    EXPECT_EQ(CCrypt().Encrypt(in.data(), out.data(), &length), 0);

    length = static_cast<int>(in.size());
    out.assign(out.size(), 'x');
    EXPECT_EQ(CCrypt().Encrypt(in.data(), out.data(), &length),
              static_cast<int>(ERROR_INVALID_PARAMETER));
    unsigned ulength = static_cast<unsigned>(in.size());
    EXPECT_EQ(CCrypt().Decrypt(in.data(), out.data(), &ulength),
              static_cast<int>(ERROR_INVALID_PARAMETER));
    // `out` was refilled before these calls, so 'x' shows that the refused Decrypt wrote nothing.
    EXPECT_EQ(out[0], 'x');  // untouched

    // A negative length is refused like an oversized one.
    length = -1;
    EXPECT_EQ(CCrypt().Encrypt(in.data(), out.data(), &length),
              static_cast<int>(ERROR_INVALID_PARAMETER));
}

}  // namespace
