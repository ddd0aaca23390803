// SVDaemon end to end: registered, run in the foreground for a single user's machine root (no
// root rights and no password needed), found, stopped and unregistered through sorvane service.
#include "ServiceNames.h"
#include "last_error.h"
#include "service_test_support.h"

namespace {

using namespace std::chrono_literals;
using test::ServiceTest;
using test::TestUser;

// Processes whose parent is `pid`, from /proc.
std::vector<int> Children(int pid) {
    std::vector<int> children;
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = test::ReadFile(process.path() / "stat");
        const auto paren = stat.rfind(')');
        if (paren == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(paren + 2));
        std::string state;
        int parent = 0;
        if (fields >> state >> parent && parent == pid && state != "Z")
            children.push_back(std::stoi(name));
    }
    return children;
}

class DaemonTest : public ServiceTest {
  protected:
    void SetUp() override {
        // As root, the single-user service runs as a user made for the test.
        if (platform::CurrentUserId() == 0) {
            user = std::make_unique<TestUser>(root.File("home-single"), "Sv-Single-4521");
            if (!user->Made())
                GTEST_SKIP() << "useradd is not available";
        }
        machineRoot = Dir("single", user.get());
    }

    int Service(const std::string& verb, std::string* output = nullptr) {
        return Sorvane({"service", verb}, user.get(), std::nullopt, output, machineRoot);
    }

    // SVDaemon in the foreground, its output in `output` below the root.
    platform::ChildProcess StartDaemon(const std::string& output) {
        const std::vector<std::string> command =
            AsUser(test::PeerProgram("SVDaemon"), user.get(), machineRoot);
        platform::ChildProcess daemon;
        EXPECT_EQ(
            daemon.Start(command.front(), {command.begin() + 1, command.end()}, root.File(output)),
            0u);
        return daemon;
    }

    std::unique_ptr<TestUser> user;
    std::string machineRoot;
};

TEST_F(DaemonTest, SingleUserServiceRunsEntriesUntilStopped) {
    std::string output;
    ASSERT_EQ(Service("status", &output), 3) << output;  // not registered yet
    ASSERT_EQ(Service("register", &output), 0) << output;
    ASSERT_EQ(Service("status", &output), 3) << output;  // registered, not running
    const std::string arrived = AddEntry("solo", user.get(), machineRoot);

    platform::ChildProcess daemon = StartDaemon("daemon.out");
    ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(arrived); }, 120s))
        << test::ReadFile(root.File("daemon.out"));
    const unsigned uid = user ? user->Uid() : platform::CurrentUserId();
    EXPECT_EQ(Owner(arrived), std::to_string(uid) + " 644\n");
    EXPECT_EQ(Service("status", &output), 0) << output;
    const std::vector<int> engines = Children(daemon.Pid());
    ASSERT_EQ(engines.size(), 1u);

    // A second service for the same machine root refuses to run.
    platform::ChildProcess second = StartDaemon("second.out");
    EXPECT_EQ(second.Wait(60s), static_cast<int>(ERROR_SERVICE_ALREADY_RUNNING & 0xff));

    ASSERT_EQ(Service("stop", &output), 0) << output;
    EXPECT_EQ(daemon.Wait(60s), 0);
    EXPECT_TRUE(test::ProcessGone(engines[0]));
    EXPECT_EQ(Service("status", &output), 3) << output;

    // Unregistering keeps what the user stored.
    ASSERT_EQ(Service("unregister", &output), 0) << output;
    EXPECT_EQ(Service("status", &output), 3);
    // The user's command runs under LANG=C.UTF-8 (AsUser): the system's text in English.
    EXPECT_NE(output.find("The specified service does not exist as an installed service."),
              std::string::npos)
        << output;
    ASSERT_EQ(Sorvane({"entry", "list"}, user.get(), std::nullopt, &output, machineRoot), 0);
    EXPECT_NE(output.find("solo"), std::string::npos) << output;
}

// The service started and stopped through sorvane service, as the pid file finds it.
TEST_F(DaemonTest, StartAndStopThroughTheCommand) {
    std::string output;
    ASSERT_EQ(Service("register", &output), 0) << output;
    const std::string arrived = AddEntry("started", user.get(), machineRoot);
    ASSERT_EQ(Service("start", &output), 0) << output;
    EXPECT_TRUE(test::Eventually([&] { return std::filesystem::exists(arrived); }, 120s));
    EXPECT_NE(Service("start", &output), 0);  // already running
    ASSERT_EQ(Service("stop", &output), 0) << output;
    EXPECT_EQ(Service("status", &output), 3) << output;
    EXPECT_NE(Service("stop", &output), 0);  // not running
}

// A service killed outright leaves no engine behind for a new service to double.
TEST_F(DaemonTest, KilledServiceLeavesNoEngine) {
    std::string output;
    ASSERT_EQ(Service("register", &output), 0) << output;
    const std::string arrived = AddEntry("orphan", user.get(), machineRoot);
    platform::ChildProcess daemon = StartDaemon("daemon.out");
    ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(arrived); }, 120s));
    const std::vector<int> engines = Children(daemon.Pid());
    ASSERT_EQ(engines.size(), 1u);
    daemon.Kill();
    EXPECT_TRUE(test::Eventually([&] { return test::ProcessGone(engines[0]); }, 120s));
}

// A pid file left by a killed service names a number that a live process of the same program
// and user may hold later (here another machine root's service): that one is not stopped.
TEST_F(DaemonTest, StalePidFileStopsNoOtherService) {
    std::string output;
    ASSERT_EQ(Service("register", &output), 0) << output;
    platform::ChildProcess daemon = StartDaemon("daemon.out");
    ASSERT_TRUE(test::Eventually([&] { return Service("status") == 0; }, 120s))
        << test::ReadFile(root.File("daemon.out"));

    const std::string other = Dir("other", user.get());
    ASSERT_EQ(Sorvane({"service", "register"}, user.get(), std::nullopt, &output, other), 0)
        << output;
    const std::string pidFile = Dir("other/run", user.get()) + "/" + kPidFileName;
    test::WriteFile(pidFile, std::to_string(daemon.Pid()) + "\n");
    if (user) {
        ASSERT_EQ(test::RunProgram("/bin/chown", {user->Name(), pidFile}), 0);
    }
    EXPECT_EQ(Sorvane({"service", "status"}, user.get(), std::nullopt, &output, other), 3)
        << output;
    EXPECT_NE(Sorvane({"service", "stop"}, user.get(), std::nullopt, &output, other), 0);
    EXPECT_FALSE(daemon.Wait(0ms)) << "the other root's service was stopped";
    ASSERT_EQ(Sorvane({"service", "start"}, user.get(), std::nullopt, &output, other), 0) << output;
    EXPECT_EQ(Sorvane({"service", "stop"}, user.get(), std::nullopt, &output, other), 0) << output;

    EXPECT_FALSE(daemon.Wait(0ms));
    ASSERT_EQ(Service("stop", &output), 0) << output;
    EXPECT_EQ(daemon.Wait(60s), 0);
}

}  // namespace
