// Error texts, hexadecimal digits and boundary memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SVUtility.h"
#include "last_error.h"

TEST(ErrorText, GetErrorMessageCopiesTheSystemText) {
    wchar_t buffer[256];
    // The size is passed in bytes, so sizeof(buffer) gives room for 256 wide characters; the
    // copied text must end without the CR/LF that system messages usually carry.
    ASSERT_EQ(GetErrorMessage(ERROR_ACCESS_DENIED, buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, L"アクセスが拒否されました。");
    EXPECT_EQ(std::wstring(buffer).find_first_of(L"\r\n"), std::wstring::npos);
}

TEST(ErrorText, GetErrorMessageCutsToTheBufferGivenInBytes) {
    wchar_t buffer[8];
    std::wmemset(buffer, L'#', 8);
    // 4 characters of room (16 bytes on this platform): 3 characters and the terminator.
    ASSERT_EQ(GetErrorMessage(ERROR_ACCESS_DENIED, buffer, 4 * sizeof(wchar_t)), 0);
    // The text is cut to the characters that fit.
    EXPECT_STREQ(buffer, L"アクセ");
    // buffer[4] still holding the fill character shows that nothing is written past the stated
    // capacity.
    EXPECT_EQ(buffer[4], L'#');
    // A zero size or a null buffer gives -1.
    EXPECT_EQ(GetErrorMessage(ERROR_ACCESS_DENIED, buffer, 0), -1);
    EXPECT_EQ(GetErrorMessage(ERROR_ACCESS_DENIED, nullptr, 100), -1);
}

TEST(ErrorText, CodeWithoutTextIsMinusOne) {
    wchar_t buffer[16] = L"old";
    // An unknown code gives -1 and empties the buffer instead of leaving the old text in it.
    EXPECT_EQ(GetErrorMessage(987654, buffer, sizeof(buffer)), -1);
    EXPECT_STREQ(buffer, L"");
    std::wstring out = L"old";
    // GetErrorMsg behaves the same way with a std::wstring and clears it.
    EXPECT_EQ(GetErrorMsg(987654, out), -1);
    EXPECT_TRUE(out.empty());
}

// Eight threads alternate between two codes for 2000 calls each; if the lookup kept shared state,
// one thread would get the other code's text.
TEST(ErrorText, GetErrorMsgIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            DWORD code = t % 2 ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
            const wchar_t* expected =
                t % 2 ? L"アクセスが拒否されました。" : L"指定されたファイルが見つかりません。";
            for (int i = 0; i < 2000; ++i) {
                std::wstring out;
                ASSERT_EQ(GetErrorMsg(static_cast<int>(code), out), 0);
                ASSERT_EQ(out, expected);
            }
        });
    for (auto& th : threads)
        th.join();
}

TEST(HexString, ReadsTwoDigitsPerByte) {
    // The count is in bytes, and two hexadecimal digits are read for each, case-insensitively:
    // "0a1B" with 2 gives 0x0A1B, and with 1 only "0a" is read.
    EXPECT_EQ(HexStringToByte(L"0a1B", 2), 0x0A1B);
    EXPECT_EQ(HexStringToByte(L"ff", 1), 0xFF);
    EXPECT_EQ(HexStringToByte(L"0a1B", 1), 0x0A);
    EXPECT_EQ(HexStringToByte(L"g1", 1), 0x01) << "a non-digit counts as 0";
    // Ten digits overflow 32 bits, so only the low eight remain: 0x123456789A keeps 0x3456789A.
    EXPECT_EQ(HexStringToByte(L"123456789A", 5), 0x3456789A) << "only the last eight digits";
    EXPECT_EQ(static_cast<unsigned>(HexStringToByte(L"FFFFFFFF", 4)), 0xFFFFFFFFu);
    // Two bytes asked of "0a" read "0a" plus two absent digits as 0, giving 0x0A00.
    EXPECT_EQ(HexStringToByte(L"0a", 2), 0x0A00) << "missing digits count as 0";
    // An oversized, zero or negative count, and a null string, all give 0.
    EXPECT_EQ(HexStringToByte(L"12", 1000000), 0);
    EXPECT_EQ(HexStringToByte(L"12", 0), 0);
    EXPECT_EQ(HexStringToByte(L"12", -1), 0);
    EXPECT_EQ(HexStringToByte(nullptr, 2), 0);
}

TEST(LocalMemory, AllocatesZeroFilledRoomForWideCharacters) {
    // The size is a count of wide characters, here 100, and the whole block comes zero-filled.
    auto* p = static_cast<wchar_t*>(LocalMemoryAlloc(100));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(p[i], 0);
    for (int i = 0; i < 100; ++i)
        p[i] = L'x';  // all of it is ours (checked under ASan)
    EXPECT_EQ(LocalStrFree(p), 0);
    // A negative count gives null, while a zero count still gives a non-null block, which DeleteIf
    // frees given the caller's file and line.
    EXPECT_EQ(LocalMemoryAlloc(-1), nullptr);
    void* zero = LocalMemoryAlloc(0);
    EXPECT_NE(zero, nullptr);
    DeleteIf(zero, __FILE__, __LINE__);
}

TEST(LocalMemory, StrDupAndFree) {
    // LocalStrDup copies non-ASCII text unchanged; it returns null for a null source, and
    // LocalStrFree of null returns -1.
    wchar_t* copy = LocalStrDup(0, L"日本語 text");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, L"日本語 text");
    EXPECT_EQ(LocalStrFree(copy), 0);
    EXPECT_EQ(LocalStrDup(0, nullptr), nullptr);
    EXPECT_EQ(LocalStrFree(nullptr), -1);
    // DeleteIf on a null pointer must simply do nothing.
    DeleteIf(nullptr, __FILE__, __LINE__);
}
