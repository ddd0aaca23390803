// The service's tests: a machine root with the service registered (the engine program found
// beside the test program), the events written, real users made for a test, and the sorvane
// command run as a user.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CServiceModule.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "account.h"
#include "event_log.h"
#include "machine_root.h"
#include "process.h"
#include "text.h"

namespace test {

using namespace std::chrono_literals;

// A real account made for one test (root only), removed with the object.
class TestUser {
  public:
    // `home` is made for the user.
    TestUser(const std::string& home, const std::string& password) {
        static std::atomic<int> serial{0};
        m_name =
            "svt" + std::to_string(platform::ProcessId() % 100000) + "x" + std::to_string(serial++);
        m_made = RunProgram("/usr/sbin/useradd", {"--no-create-home", "--user-group", "--shell",
                                                  "/bin/sh", "--home-dir", home, m_name}) == 0;
        if (!m_made)
            return;
        std::filesystem::create_directories(home);
        m_uid = std::stoi(Output("/usr/bin/id", {"-u", m_name}));
        m_gid = std::stoi(Output("/usr/bin/id", {"-g", m_name}));
        EXPECT_EQ(RunProgram("/bin/chown", {m_name + ":" + m_name, home}), 0);
        EXPECT_EQ(RunProgram("/bin/sh", {"-c", "printf '%s:%s\\n' \"$0\" \"$1\" | chpasswd", m_name,
                                         password}),
                  0);
    }
    ~TestUser() {
        if (m_made)
            (void)RunProgram("/usr/sbin/userdel", {m_name});
    }
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    [[nodiscard]] bool Made() const { return m_made; }
    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] unsigned Uid() const { return static_cast<unsigned>(m_uid); }
    [[nodiscard]] unsigned Gid() const { return static_cast<unsigned>(m_gid); }
    [[nodiscard]] std::wstring Sid() const { return platform::SidTextOfUser(Uid()); }

    static std::string Output(const std::string& program, const std::vector<std::string>& args) {
        const auto file = std::filesystem::temp_directory_path() /
                          ("sv-out-" + std::to_string(platform::ProcessId()));
        platform::ChildProcess child;
        if (child.Start(program, args, file.string()) != 0)
            return {};
        (void)child.Wait(60s);
        std::string text = ReadFile(file);
        std::filesystem::remove(file);
        return text;
    }

  private:
    std::string m_name;
    bool m_made = false;
    int m_uid = -1;
    int m_gid = -1;
};

// The ids of a running process: real, effective, saved and file-system uid (or gid) and the
// supplementary groups, from /proc.
struct SProcessIds {
    std::vector<unsigned> uids, gids, groups;
};
inline std::optional<SProcessIds> ProcessIds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    if (!in)
        return std::nullopt;
    SProcessIds ids;
    std::string line;
    auto numbers = [](const std::string& rest) {
        std::vector<unsigned> values;
        std::istringstream words(rest);
        unsigned v = 0;
        while (words >> v)
            values.push_back(v);
        return values;
    };
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) == 0)
            ids.uids = numbers(line.substr(4));
        else if (line.rfind("Gid:", 0) == 0)
            ids.gids = numbers(line.substr(4));
        else if (line.rfind("Groups:", 0) == 0)
            ids.groups = numbers(line.substr(7));
    }
    return ids;
}

inline bool ProcessGone(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return true;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

class ServiceTest : public testing::Test {
  protected:
    struct SEvent {
        DWORD id;
        std::wstring where, detail;
    };

    ServiceTest() {
        // Users of the test reach the root as they reach a system installation.
        std::filesystem::permissions(root.Path(), std::filesystem::perms(0755));
        platform::SetEventObserver([this](DWORD id, const wchar_t* where, const wchar_t* detail) {
            std::lock_guard lock(m_eventsMutex);
            m_events.push_back({id, where ? where : L"", detail ? detail : L""});
        });
        // As "sorvane service register" does: the engine lies beside this program.
        EXPECT_EQ(CServiceModule().RegisterServer(true), 0);
    }
    ~ServiceTest() override { platform::SetEventObserver({}); }

    std::vector<SEvent> Events() {
        std::lock_guard lock(m_eventsMutex);
        return m_events;
    }
    bool HasEvent(DWORD id, const std::wstring& where, const std::wstring& detailPart = {}) {
        for (const SEvent& e : Events()) {
            if (e.id == id && e.where == where && e.detail.find(detailPart) != std::wstring::npos)
                return true;
        }
        return false;
    }

    // The command line that runs `program` as `user` (this process's user when null) in the
    // machine root `machineRoot` (the test's when empty).
    std::vector<std::string> AsUser(const std::string& program, const TestUser* user,
                                    std::string machineRoot = {}) {
        if (machineRoot.empty())
            machineRoot = root.Path();
        std::vector<std::string> command;
        if (user)
            command = {"/usr/bin/setpriv",
                       "--reuid=" + std::to_string(user->Uid()),
                       "--regid=" + std::to_string(user->Gid()),
                       "--init-groups",
                       "--",
                       "/usr/bin/env",
                       "-i",
                       "HOME=" + root.File("home-" + user->Name()),
                       "LANG=C.UTF-8",
                       "ASAN_OPTIONS=detect_leaks=0"};
        else
            command = {"/usr/bin/env"};
        command.push_back("SORVANE_ROOT=" + machineRoot);
        command.push_back(program);
        return command;
    }

    // sorvane with `args` (see AsUser), optionally fed `input` on standard input; its exit code,
    // its output in `output`.
    int Sorvane(const std::vector<std::string>& args, const TestUser* user = nullptr,
                const std::optional<std::string>& input = std::nullopt,
                std::string* output = nullptr, const std::string& machineRoot = {}) {
        const std::string out = root.File("sorvane-" + std::to_string(m_runs++) + ".out");
        std::vector<std::string> command = AsUser(PeerProgram("sorvane"), user, machineRoot);
        command.insert(command.end(), args.begin(), args.end());
        if (input) {
            const std::string in = root.File("sorvane.in");
            WriteFile(in, *input);
            std::filesystem::permissions(in, std::filesystem::perms(0644));
            command.insert(command.begin(), {"/bin/sh", "-c", "exec \"$@\" < \"$0\"", in});
        }
        platform::ChildProcess child;
        if (child.Start(command.front(), {command.begin() + 1, command.end()}, out) != 0)
            return -1;
        const int code = child.Wait(120s).value_or(-1);
        if (output)
            *output = ReadFile(out);
        return code;
    }

    // An entry of `user` (see AsUser) that runs when its engine starts, mirroring a file into
    // `name`/dst; the path of the file that arrives there.
    std::string AddEntry(const std::string& name, const TestUser* user = nullptr,
                         const std::string& machineRoot = {}) {
        const std::string src = Dir(name + "/src", user);
        WriteFile(src + "/photo.txt", "写真");
        if (user) {
            EXPECT_EQ(RunProgram("/bin/chown", {user->Name(), src + "/photo.txt"}), 0);
        }
        const std::string dst = Dir(name + "/dst", user);
        std::string output;
        EXPECT_EQ(
            Sorvane({"entry", "add", "--name", name, "--src", src, "--dst", dst, "--schedule", "S"},
                    user, std::nullopt, &output, machineRoot),
            0)
            << output;
        return dst + "/photo.txt";
    }

    static std::string Owner(const std::string& path) {
        return TestUser::Output("/usr/bin/stat", {"-c", "%u %a", path});
    }

    // Folders owned by `user` (root's when null) below the root.
    std::string Dir(const std::string& name, const TestUser* user = nullptr) {
        const std::string path = root.File(name);
        std::filesystem::create_directories(path);
        if (user) {
            EXPECT_EQ(RunProgram("/bin/chown", {"-R", user->Name() + ":" + user->Name(), path}), 0);
        }
        return path;
    }

    TempRoot root;

  private:
    std::mutex m_eventsMutex;
    std::vector<SEvent> m_events;  // guarded by m_eventsMutex
    int m_runs = 0;
};

}  // namespace test
