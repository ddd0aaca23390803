/*
 * Tests SVCmd, first through CCommandRequest's parsing of switches and object IDs, then as a child
 * process acting on a shared-memory row. RowServer stands in for an entry's worker: it creates the
 * section named by kId, sets an initial status, and polls the row every 20 ms under its lock. It
 * answers a run request on a waiting row and a stop request on a running row. The process tests
 * map outcomes to exit codes: 0 when handled, 1 for usage errors, 2 when no section exists, and 3
 * for a disabled row. A last test places a request that nobody serves and expects the wait to end
 * at its bound.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "CCommandRequest.h"
#include "CPubEntry.h"
#include "CSharedMemory.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "process.h"

namespace {

using namespace std::chrono_literals;

// The row's section is created under this lowercase, brace-less form.
constexpr const wchar_t* kId = L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
// The command line always carries this uppercase, braced form. SVCmd must therefore reduce it to
// kId to find the section, as the ObjectId check below confirms.
constexpr const char* kIdUpperBraced = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// The switch is accepted with either / or - and in any letter case. A bare word, a lone "/", a
// wrong argument count, or a switch padded past 1100 characters is refused. The {} command of
// refused cases is never compared.
TEST(SVCmdArguments, SwitchesAndIdentifiers) {
    struct Case {
        std::vector<std::wstring> args;
        bool valid;
        CCommandRequest::COMMAND command;
    };
    const std::wstring id = kId;
    const Case cases[] = {
        {{L"/start", id}, true, CCommandRequest::COMMAND_START},
        {{L"-Start", id}, true, CCommandRequest::COMMAND_START},
        {{L"/START", id}, true, CCommandRequest::COMMAND_START},
        {{L"-end", id}, true, CCommandRequest::COMMAND_END},
        {{L"/run", id}, false, {}},
        {{L"start", id}, false, {}},
        {{L"/", id}, false, {}},
        {{L"/start"}, false, {}},
        {{L"/start", id, L"extra"}, false, {}},
        {{L"/start" + std::wstring(1100, L' '), id}, false, {}},
    };
    for (const Case& c : cases) {
        CCommandRequest request;
        EXPECT_EQ(request.Parse(c.args), c.valid) << c.args[0];
        if (c.valid) {
            EXPECT_EQ(request.Command(), c.command);
        }
    }
    CCommandRequest request;
    // The braced uppercase ID comes back from ObjectId as the bare lowercase kId.
    ASSERT_TRUE(request.Parse({L"/start", L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"}));
    EXPECT_EQ(request.ObjectId(), kId);
}

// A row served the way an entry's worker serves it: a run-now request makes it run, a stop
// request makes it wait again. `quickRuns`: a run that begins and ends between two polls.
class RowServer {
  public:
    // m_section is declared before m_stop and m_thread, so the section exists and m_stop is false
    // before the thread starts. The status is set before the thread starts, so Serve never sees a
    // row without its initial status.
    RowServer(int status, bool quickRuns = false) : m_section(kId, CPubEntry::kSize) {
        EXPECT_EQ(m_section.Create(), 0);
        CPubEntry(m_section.Lock()).SetEntryStatus(status);
        m_section.UnLock();
        m_thread = std::thread([this, quickRuns] { Serve(quickRuns); });
    }
    // The thread notices m_stop within one 20 ms sleep, so join returns promptly.
    ~RowServer() {
        m_stop = true;
        m_thread.join();
    }
    int Status() { return CPubEntry(m_section.GetAddress()).GetEntryStatus(); }

  private:
    // A request that meets the wrong status is left in place, unanswered. With quickRuns, a run
    // request clears the control and sets the start time, but the status stays waiting. SVCmd then
    // never sees RUNNING, and the start time is the only trace of the run.
    void Serve(bool quickRuns) {
        while (!m_stop) {
            // When Lock yields null, this poll does nothing and the loop retries after the sleep.
            if (void* p = m_section.Lock()) {
                CPubEntry row(p);
                if (row.GetEntryControl() == CPubEntry::CONTROL_RUN &&
                    row.GetEntryStatus() == CPubEntry::STATUS_WAITING) {
                    row.SetEntryControl(CPubEntry::CONTROL_NONE);
                    row.SetStartTime(L"2026/12/12 10:00:00");
                    if (!quickRuns)
                        row.SetEntryStatus(CPubEntry::STATUS_RUNNING);
                } else if (row.GetEntryControl() == CPubEntry::CONTROL_STOP &&
                           row.GetEntryStatus() == CPubEntry::STATUS_RUNNING) {
                    row.SetEntryControl(CPubEntry::CONTROL_NONE);
                    row.SetEntryStatus(CPubEntry::STATUS_WAITING);
                }
                m_section.UnLock();
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    CSharedMemory m_section;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class SVCmdProcess : public ::testing::Test {
  protected:
    // Runs SVCmd; its exit code, and its output in `output`.
    int Run(const std::vector<std::string>& args, std::string* output = nullptr) {
        const std::string file = m_root.File("svcmd.out");
        platform::ChildProcess child;
        EXPECT_EQ(child.Start(test::PeerProgram("SVCmd"), args, file), 0);
        const std::optional<int> code = child.Wait(120s);
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        if (output)
            *output = text.str();
        return code.value_or(-1);
    }

    TempRoot m_root;
};

TEST_F(SVCmdProcess, StartRunsAWaitingEntryAndEndStopsIt) {
    RowServer row(CPubEntry::STATUS_WAITING);
    std::string output;
    // The switch is written in mixed case. Success is silent: exit 0 with empty output, and the
    // server has moved the row to RUNNING.
    EXPECT_EQ(Run({"/Start", kIdUpperBraced}, &output), 0);
    EXPECT_EQ(row.Status(), CPubEntry::STATUS_RUNNING);
    EXPECT_EQ(output, "");
    EXPECT_EQ(Run({"-END", kIdUpperBraced}), 0);
    EXPECT_EQ(row.Status(), CPubEntry::STATUS_WAITING);
}

TEST_F(SVCmdProcess, ARunTooShortToBeSeenRunningStillCounts) {
    RowServer row(CPubEntry::STATUS_WAITING, true);
    EXPECT_EQ(Run({"/start", kIdUpperBraced}), 0);
}

TEST_F(SVCmdProcess, FailuresHaveTheirOwnCodesAndTexts) {
    std::string output;
    EXPECT_EQ(Run({"/run", kIdUpperBraced}, &output), 1);
    EXPECT_EQ(output,
              "Usage : SVCmd /[Start|End] [Object-ID]\n\n"
              "Start : ミラーリングを開始します。\n"
              "End   : ミラーリングを終了します。\n");
    // No arguments at all is a usage error as well.
    EXPECT_EQ(Run({}, &output), 1);

    // No RowServer exists at this point, so no section carries the ID, and SVCmd ends with 2.
    EXPECT_EQ(Run({"/start", kIdUpperBraced}, &output), 2);
    EXPECT_EQ(output, "Sorvaneサービスと通信出来ません\n");

    RowServer disabled(CPubEntry::STATUS_DISABLED);
    EXPECT_EQ(Run({"/start", kIdUpperBraced}, &output), 3);
    EXPECT_NE(output.find("無効"), std::string::npos);
}

// The section exists but no thread serves it.
TEST(SVCmdWait, NoReactionEndsAtTheBound) {
    TempRoot root;
    CSharedMemory section(kId, CPubEntry::kSize);
    ASSERT_EQ(section.Create(), 0);  // status 0: no worker serves it
    CCommandRequest request;
    ASSERT_TRUE(request.Parse({L"/start", kId}));
    // Place only writes CONTROL_RUN into the row and reports done. Whether anything answers is
    // learned from Wait, which gives up after 300 ms here. WasDisabled stays false because the
    // status was never a disabled one.
    ASSERT_EQ(request.Place(), CCommandRequest::RESULT_DONE);
    EXPECT_EQ(CPubEntry(section.GetAddress()).GetEntryControl(), CPubEntry::CONTROL_RUN);
    EXPECT_EQ(request.Wait(300ms), CCommandRequest::RESULT_NO_REACTION);
    EXPECT_FALSE(request.WasDisabled());
}

}  // namespace
