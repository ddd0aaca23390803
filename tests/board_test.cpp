/*
 * Checks that CPubEntry and CPubAccount act as views over a byte buffer: each setter writes a
 * fixed-size field at a fixed offset, text is stored as NUL-terminated UTF-16LE and cut to fit its
 * field, and nothing spills into a neighbouring field. The buffer is either a local array or a
 * locked shared-memory section, and copies of a view get their own storage.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "CPubAccount.h"
#include "CPubEntry.h"
#include "CSharedMemory.h"
#include "TempRoot.h"
#include "text.h"

namespace {

// The UTF-16LE text at `offset` of `bytes`, up to its NUL.
std::wstring TextAt(const BYTE* bytes, std::size_t offset, std::size_t fieldBytes) {
    // `fieldBytes` bounds the decode, so a field with no NUL is never read past its end.
    return platform::FromUtf16Le(bytes + offset, fieldBytes);
}

TEST(BoardRow, FieldsLieAtTheirOffsets) {
    // The array starts zeroed, so any byte that no setter touches can be checked as still 0 at the
    // end of the test.
    std::array<BYTE, CPubEntry::kSize> bytes{};
    CPubEntry row(bytes.data());
    row.SetEdition(7);
    row.SetEntryStatus(3);
    row.SetEntryControl(1);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[5], 3);
    EXPECT_EQ(bytes[6], 1);

    using Setter = int (CPubEntry::*)(const wchar_t*);
    struct Field {
        Setter set;
        std::size_t offset;
        std::size_t bytes;
        const wchar_t* text;
    };
    // The fields touch end to end: for example 144 + 522 = 666. A 522-byte field holds 261 units,
    // which is 260 characters and a NUL.
    const Field fields[] = {
        {&CPubEntry::SetScheduleTime, 24, 40, L"2026/12/12 03:00:00"},
        {&CPubEntry::SetStartTime, 64, 40, L"2026/12/12 03:00:01"},
        {&CPubEntry::SetEndTime, 104, 40, L"2026/12/12 03:00:02"},
        {&CPubEntry::SetSrc, 144, 522, L"/data/源"},
        {&CPubEntry::SetDst, 666, 522, L"/backup/先"},
        {&CPubEntry::SetName, 1188, 258, L"毎日のバックアップ"},
        {&CPubEntry::SetAction, 1446, 522, L"/data/a.txtを処理中・・・"},
    };
    for (const Field& f : fields) {
        EXPECT_EQ((row.*f.set)(f.text), 0);
        EXPECT_EQ(TextAt(bytes.data(), f.offset, f.bytes), f.text) << f.offset;
    }

    ASSERT_EQ(row.SetObjectID(L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), 0);
    // The first three GUID groups are stored little-endian (0A1B2C3D becomes 3D 2C 1B 0A), and the
    // last eight bytes are stored in the order written.
    const BYTE guid[16] = {0x3D, 0x2C, 0x1B, 0x0A, 0x5F, 0x4E, 0x71, 0x60,
                           0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9};
    EXPECT_EQ(std::memcmp(bytes.data() + 8, guid, 16), 0);
    wchar_t id[37];
    row.GetObjectID(id, 37);
    // The ID is read back in lower case without braces: 36 characters plus a NUL fill the 37-unit
    // buffer.
    EXPECT_STREQ(id, L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    EXPECT_EQ(row.SetObjectID(L"not-a-guid"), static_cast<int>(ERROR_INVALID_PARAMETER));
    // A rejected ID leaves the previously stored bytes as they were.
    EXPECT_EQ(std::memcmp(bytes.data() + 8, guid, 16), 0);

    // Bytes 0–3 and byte 7 are written by none of the setters above.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(bytes[7], 0);
}

TEST(BoardRow, LongTextsAreCutToTheirFieldAndNothingSpills) {
    std::array<BYTE, CPubEntry::kSize> bytes{};
    CPubEntry row(bytes.data());
    row.SetDst(L"dst");
    row.SetSrc(std::wstring(1000, L's').c_str());
    wchar_t out[600];
    row.GetSrc(out, 600);
    // The 1000 characters are cut to 260, the most the 522-byte field holds.
    EXPECT_EQ(std::wstring(out), std::wstring(260, L's'));
    row.GetDst(out, 600);
    EXPECT_STREQ(out, L"dst");

    const std::wstring name128(128, L'名');
    row.SetName(name128.c_str());
    row.GetName(out, 600);
    EXPECT_EQ(std::wstring(out), name128);
    row.SetName((name128 + L"x").c_str());
    row.GetName(out, 600);
    EXPECT_EQ(std::wstring(out), name128);
    // 128 characters take 256 bytes, and the NUL takes the last 2 bytes of the 258-byte field, so
    // byte 1446 stays 0.
    EXPECT_EQ(bytes[1446], 0);  // the action field after the name is untouched

    // 127 characters and one outside the basic plane (two units) do not fit 128: the pair goes
    // whole, not half.
    row.SetName((std::wstring(127, L'a') + L"😀").c_str());
    row.GetName(out, 600);
    EXPECT_EQ(std::wstring(out), std::wstring(127, L'a'));

    // A small caller buffer gets a cut, terminated copy.
    row.GetSrc(out, 4);
    // With a 4-unit buffer, 3 characters are copied and the NUL takes the fourth unit.
    EXPECT_STREQ(out, L"sss");

    row.SetEntryStatus(-1);
    // The status is stored as a single byte, so -1 reads back as 255.
    EXPECT_EQ(row.GetEntryStatus(), 255);
}

TEST(BoardRow, DefaultsCopiesAndANewSection) {
    CPubEntry local;
    wchar_t out[40];
    local.GetStartTime(out, 40);
    EXPECT_STREQ(out, L"----/--/-- --:--:--");
    EXPECT_EQ(local.GetEntryStatus(), 0);

    TempRoot root;
    CSharedMemory section(L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", CPubEntry::kSize);
    ASSERT_EQ(section.Create(), 0);
    auto* bytes = static_cast<BYTE*>(section.Lock());
    ASSERT_NE(bytes, nullptr);
    CPubEntry shared(bytes);
    EXPECT_EQ(shared.GetEntryStatus(), 0);
    EXPECT_EQ(shared.GetEntryControl(), 0);
    shared.GetEndTime(out, 40);
    // A zeroed section holds empty text, unlike the dash placeholder that a default-constructed
    // row holds.
    EXPECT_STREQ(out, L"");

    // Assigning into the section writes every field but the reserved head.
    bytes[0] = 0xAA;
    local.SetName(L"row");
    local.SetEntryStatus(2);
    shared = local;
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(shared.GetEntryStatus(), 2);
    shared.GetStartTime(out, 40);
    EXPECT_STREQ(out, L"----/--/-- --:--:--");
    // The copy has storage of its own, so changing it leaves the section unchanged.
    CPubEntry copy(shared);
    copy.SetName(L"changed");
    shared.GetName(out, 40);
    EXPECT_STREQ(out, L"row");
    EXPECT_EQ(section.UnLock(), 0);
}

TEST(BoardHeader, FieldsAndMessage) {
    std::array<BYTE, CPubAccount::kSectionSize> bytes{};
    CPubAccount header(bytes.data());
    header.SetCommand(1);
    // Only the low byte is kept: 0x101 is stored as 1.
    header.SetStatus(0x101);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(header.GetStatus(), 1);
    header.SetMessage(std::wstring(600, L'm').c_str());
    // The 1024-byte message field at offset 6 holds 511 characters plus a NUL, so byte 1030 stays
    // 0.
    EXPECT_EQ(header.GetMessageW(), std::wstring(511, L'm'));
    EXPECT_EQ(TextAt(bytes.data(), 6, 1024), std::wstring(511, L'm'));
    EXPECT_EQ(bytes[1030], 0);

    CPubAccount local(header);
    EXPECT_EQ(local.GetCommand(), 1);
    EXPECT_EQ(local.GetMessageW().size(), 511u);
}

}  // namespace
