// Small helpers shared by the test programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "environment.h"
#include "text.h"

namespace test {

// Waits for a condition with a generous bound, so that a slow machine never fails a test;
// false when it never came.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::seconds bound = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A helper program built beside the running test program.
inline std::string PeerProgram(const char* name) {
    return (std::filesystem::path(platform::ProgramPath()).parent_path() / name).string();
}

// A path as the system's wide text.
inline std::wstring Wide(const std::filesystem::path& p) {
    return platform::FromUtf8(p.string());
}

inline void WriteFile(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace test
