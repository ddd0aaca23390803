// The sorvane command run as a separate process in a machine root and a user folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TestSupport.h"
#include "account.h"
#include "process.h"

class SorvaneCommand : public testing::Test {
  protected:
    struct SResult {
        int code;
        std::string output;  // standard output and error together
    };

    SorvaneCommand() {
        // The default file lists of two-way entries go below the user's data folder.
        setenv("XDG_CONFIG_HOME", root.File("config").c_str(), 1);
    }
    ~SorvaneCommand() override { unsetenv("XDG_CONFIG_HOME"); }

    // Starts sorvane with `args`; its output goes to a file of its own.
    platform::ChildProcess Start(const std::vector<std::string>& args, const std::string& output) {
        platform::ChildProcess child;
        EXPECT_EQ(child.Start(test::PeerProgram("sorvane"), args, output), 0u);
        return child;
    }

    SResult Run(const std::vector<std::string>& args) {
        const std::string file = root.File("sorvane.out");
        platform::ChildProcess child = Start(args, file);
        const std::optional<int> code = child.Wait(std::chrono::seconds(120));
        return {code.value_or(-1), Read(file)};
    }

    // Run as an owner bound by permissions: root gives up the capabilities that would read or
    // write a closed directory anyway.
    SResult RunLimited(std::vector<std::string> args) {
        std::string program = test::PeerProgram("sorvane");
        if (platform::CurrentUserId() == 0) {
            args.insert(args.begin(), {"--bounding-set=-dac_override,-dac_read_search", program});
            program = "/usr/bin/setpriv";
        }
        const std::string file = root.File("limited.out");
        platform::ChildProcess child;
        EXPECT_EQ(child.Start(program, args, file), 0u);
        return {child.Wait(std::chrono::seconds(120)).value_or(-1), Read(file)};
    }

    // A directory below the root, made when missing.
    std::string Dir(const std::string& name) const {
        const std::string path = root.File(name);
        std::filesystem::create_directories(path);
        return path;
    }

    // Makes the missing folders first.
    static void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::WriteFile(path, text);
    }

    static std::string Read(const std::string& path) {
        return std::filesystem::exists(path) ? test::ReadFile(path) : "<absent>";
    }

    TempRoot root;
};
