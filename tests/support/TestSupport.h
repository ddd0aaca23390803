// Small helpers shared by the test programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "account.h"
#include "environment.h"
#include "process.h"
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

// An entry's log written as UNICODE (UTF-16LE after a byte-order mark), as UTF-8.
inline std::string ReadUnicodeLog(const std::filesystem::path& p) {
    const std::string raw = ReadFile(p);
    return raw.size() < 2 ? ""
                          : platform::ToUtf8(platform::FromUtf16Le(raw.data() + 2, raw.size() - 2));
}

// Runs `program` with `args` to its end: its exit code, -1 when it could not run or never ended.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    platform::ChildProcess child;
    if (child.Start(program, args, "/dev/null") != 0)
        return -1;
    return child.Wait(std::chrono::seconds(120)).value_or(-1);
}

// `source` bind-mounted on `target` while the object lives. Needs root: IsMounted() tells
// whether the mount was made, so that a test can skip without it.
class BindMount {
  public:
    BindMount(const std::string& source, const std::string& target)
        : m_target(target),
          m_mounted(platform::CurrentUserId() == 0 &&
                    RunProgram("/bin/mount", {"--bind", source, target}) == 0) {}
    ~BindMount() {
        if (m_mounted)
            (void)RunProgram("/bin/umount", {m_target});  // the test's folder goes anyway
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    [[nodiscard]] bool IsMounted() const { return m_mounted; }

  private:
    std::string m_target;
    bool m_mounted;
};

}  // namespace test
