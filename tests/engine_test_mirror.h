// The fixture of the tests that drive a real worker against real trees and a real SQLite list.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CEntry.h"
#include "CMirroringEngine.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "file_time.h"
#include "text.h"

namespace mirror_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Converts UTF-8 path text into the wide strings that CEntry setters and the platform calls take.
inline std::wstring W(const std::string& text) {
    return platform::FromUtf8(text);
}

// The local time now; it is what Run passes to TimerProc unless a test supplies its own time.
inline SYSTEMTIME Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

class Mirror : public testing::Test {
  protected:
    // Directories one and two are created before the entry points at them, and base is read once,
    // so every Write age is measured from the same instant and relative modification times between
    // files are fixed.
    Mirror() : one(root.File("one")), two(root.File("two")) {
        fs::create_directories(one);
        fs::create_directories(two);
        base = fs::file_time_type::clock::now();
        EXPECT_EQ(entry.AllocateUuid(), 0);
        entry.SetString(L"name", L"テスト");
        entry.SetString(L"src", W(one).c_str());
        entry.SetString(L"dst", W(two).c_str());
        entry.SetString(L"direction", L"1to2");
        entry.SetString(L"trush", L"False");
        entry.SetString(L"dic", W(root.File("list.db")).c_str());
        entry.SetString(L"logfile", W(root.File("mirror.log")).c_str());
        entry.SetBool(L"fastcomp", 1);
        entry.SetTimerAt(0, L"なし", L"N", L"N", L"4");
    }

    // Hands the entry's settings to the worker and lets it take them over.
    void TakeOver() {
        // SetEntry must return 0 and ReSetting 1; tests call TakeOver again after changing the
        // entry so the worker uses the new settings.
        ASSERT_EQ(worker->SetEntry(&entry), 0);
        ASSERT_EQ(worker->ReSetting(Today()), 1);
    }
    int Run(const SYSTEMTIME& time = Today()) { return worker->TimerProc(time); }

    // Gives the file a modification time of base minus age, so a file written with 10s is newer
    // than one written with 500s.
    void Write(const std::string& dir, const std::string& rel, const std::string& text,
               std::chrono::seconds age = 100s) const {
        const fs::path path = fs::path(dir) / rel;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        fs::last_write_time(path, base - age);
    }
    // A file that cannot be opened reads as the text "<absent>", so absence is checked with the
    // same string comparison as content.
    static std::string Read(const std::string& dir, const std::string& rel) {
        std::ifstream in(fs::path(dir) / rel);
        if (!in)
            return "<absent>";
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Log() const { return test::ReadUnicodeLog(root.File("mirror.log")); }

    // The root must be declared before one and two: members are initialized in declaration order,
    // and the constructor calls root.File for both.
    TempRoot root;
    std::string one, two;
    fs::file_time_type base;
    CEntry entry;
    std::unique_ptr<CMirroringEngine> worker = std::make_unique<CMirroringEngine>(nullptr);
};

}  // namespace mirror_test
