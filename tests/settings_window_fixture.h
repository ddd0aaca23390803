// The fixture of the settings application's window tests: a machine root and a data folder of
// their own, the user's settings as the window holds them, and a reader that sees the store as
// another program does. Texts are compared in Japanese, the system's own language.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CAccountInfo.h"
#include "CEntry.h"
#include "CIniControl.h"
#include "TempRoot.h"
#include "environment.h"
#include "text.h"

namespace window_test {

namespace fs = std::filesystem;

inline std::wstring W(const std::string& text) {
    return platform::FromUtf8(text);
}

inline std::wstring Key(const CEntry& entry, const wchar_t* key) {
    const wchar_t* text = entry.GetString(key);
    return text != nullptr ? text : L"";
}

inline std::wstring Item(CEntry& entry, const wchar_t* key, int index) {
    if (index >= entry.GetCount(key))
        return L"<none>";
    const wchar_t* text = entry.GetString(key, index);
    return text != nullptr ? text : L"";
}

class Window : public ::testing::Test {
  protected:
    Window() {
        setenv("XDG_CONFIG_HOME", root.File("config").c_str(), 1);
        one = root.File("one");
        two = root.File("two");
        fs::create_directories(one);
        fs::create_directories(two);
        settings = std::make_unique<CIniControl>(&account);
        (void)settings->Load(0);  // nothing stored yet
    }

    // The settings as another program reads them from the store.
    std::unique_ptr<CIniControl> Reload() {
        auto stored = std::make_unique<CIniControl>(&account);
        EXPECT_EQ(stored->Load(0), 0);
        return stored;
    }

    // A stored entry with the given name and directories.
    CEntry* AddStored(const std::wstring& name, const std::wstring& direction = L"1to2") {
        auto entry = std::make_unique<CEntry>();
        EXPECT_EQ(entry->AllocateUuid(), 0);
        entry->SetString(L"name", name.c_str());
        entry->SetString(L"src", W(one).c_str());
        entry->SetString(L"dst", W(two).c_str());
        entry->SetString(L"direction", direction.c_str());
        entry->SetTimerAt(0, L"なし", L"N", L"N", L"4");
        CEntry* kept = entry.get();
        settings->AddEntry(entry.release());
        EXPECT_EQ(settings->Save(CIniControl::SAVE_ENTRIES), 0);
        return kept;
    }

    TempRoot root;
    CAccountInfo account;
    std::unique_ptr<CIniControl> settings;
    std::string one, two;
};

}  // namespace window_test
