// The control-panel item: its answers to each message, and the program it starts from the
// installation folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "CPlApplet.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "registry.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

// Turns a NUL-terminated char16_t field into UTF-16LE bytes, low byte first. For example U+306E
// gives 0x6E then 0x30. It then decodes those bytes back into a wide string for comparison.
std::wstring Text(const char16_t* field) {
    std::string bytes;
    for (; *field != 0; ++field) {
        bytes.push_back(static_cast<char>(*field & 0xFF));
        bytes.push_back(static_cast<char>(*field >> 8));
    }
    return platform::FromUtf16Le(bytes.data(), bytes.size());
}

void SetBase(const std::wstring& base) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane", &key), 0);
    platform::UniqueRegKey owned(key);
    std::string bytes = platform::ToUtf16Le(base);
    // The two zero bytes are the UTF-16 terminator, and they are counted in the value size.
    // SetBase(L"") therefore stores only the terminator.
    bytes.append(2, '\0');
    ASSERT_EQ(RegSetValueExW(key, L"SVBase", REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              0);
}

TEST(Panel, AnswersEachMessage) {
    const struct {
        unsigned message;
        long answer;
    } cases[] = {{CPL_INIT, 1},   {CPL_GETCOUNT, 1}, {CPL_STARTWPARMS, 1},
                 {CPL_SELECT, 0}, {CPL_STOP, 0},     {CPL_EXIT, 0},
                 {99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CPlApplet(nullptr, c.message, 0, 0), c.answer) << c.message;

    // Each field starts at -1, so a field the applet leaves unwritten cannot pass for the expected
    // value.
    CPLINFO info{-1, -1, -1, -1};
    EXPECT_EQ(CPlApplet(nullptr, CPL_INQUIRE, 0, reinterpret_cast<std::intptr_t>(&info)), 0);
    EXPECT_EQ(info.idIcon, 1000);
    EXPECT_EQ(info.idName, 1);
    EXPECT_EQ(info.idInfo, 2);
    EXPECT_EQ(info.lData, 0);

    NEWCPLINFO full;
    // Filling with 0xFF means that even the fields expected to be zero must have been written by
    // the applet.
    std::memset(&full, 0xFF, sizeof(full));
    EXPECT_EQ(CPlApplet(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<std::intptr_t>(&full)), 0);
    EXPECT_EQ(full.dwSize, 468u);
    EXPECT_EQ(full.dwFlags, 0u);
    EXPECT_EQ(full.dwHelpContext, 0u);
    EXPECT_EQ(full.lData, 0);
    EXPECT_EQ(full.hIcon, 1000u);
    EXPECT_EQ(Text(full.szName), L"Sorvaneの設定");
    EXPECT_EQ(Text(full.szInfo), L"Sorvaneの設定を行います");
    EXPECT_EQ(Text(full.szHelpFile), L"");
}

TEST(Panel, TheProgramLiesInTheInstallationFolder) {
    EXPECT_EQ(SettingsProgramPath(L"/opt/sorvane"), L"/opt/sorvane/SVSettings");
    // A trailing separator on the folder is not doubled in the result.
    EXPECT_EQ(SettingsProgramPath(L"/opt/sorvane/"), L"/opt/sorvane/SVSettings");
}

TEST(Panel, OpeningTheItemStartsTheSettingsProgramAndNeverWaits) {
    TempRoot root;
    // No key, then a key without the folder: nothing starts.
    EXPECT_EQ(CPlApplet(nullptr, CPL_DBLCLK, 0, 0), 1);
    // A key whose folder value is empty also starts nothing, and the item still answers 1.
    SetBase(L"");
    EXPECT_EQ(CPlApplet(nullptr, CPL_DBLCLK, 0, 0), 1);

    // A stand-in program that says it ran.
    const fs::path folder = root.File("install");
    fs::create_directories(folder);
    const fs::path marker = root.File("started");
    // The script writes the marker when it runs. The owner_all permissions set next make it
    // executable.
    test::WriteFile(folder / "SVSettings", "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    fs::permissions(folder / "SVSettings", fs::perms::owner_all);
    // The trailing "/" relies on SettingsProgramPath handling it, as the test above shows.
    SetBase(test::Wide(folder) + L"/");
    // The answer comes back as soon as the program is started. The marker is polled afterwards,
    // because the item does not wait for the program.
    EXPECT_EQ(CPlApplet(nullptr, CPL_DBLCLK, 0, 0), 0);
    EXPECT_TRUE(test::Eventually([&] { return fs::exists(marker); }));
}

}  // namespace
