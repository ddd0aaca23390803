// Error events and their counter, error texts, and developer traces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SVJournal.h"
#include "environment.h"
#include "last_error.h"

namespace fs = std::filesystem;

namespace {

// Traces read SORVANE_TRACE once, at the first trace of the process: point it at a file of our
// own before anything runs.
struct TraceFile {
    // The path carries the process id, so test processes running side by side each get their own
    // trace file. Any leftover file is removed first so Read sees only this run's traces. setenv
    // is called with overwrite set, so an inherited SORVANE_TRACE is replaced.
    TraceFile()
        : path((fs::temp_directory_path() /
                ("sorvane-trace-" + std::to_string(platform::ProcessId()) + ".log"))
                   .string()) {
        fs::remove(path);
        setenv("SORVANE_TRACE", path.c_str(), 1);
    }
    // Uses the error_code overload of remove so that a failure while this static object is
    // destroyed at exit cannot throw.
    ~TraceFile() {
        std::error_code ec;
        fs::remove(path, ec);
    }
    // Returns the whole file as raw bytes, or an empty string if nothing has been traced yet.
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

// Built before main runs and destroyed after the last test. The variable is therefore set before
// any test can trace, and the file is removed at exit.
const TraceFile g_trace;

}  // namespace

// The counter is cleared first so that events from earlier tests do not count. A null text and a
// key with CR LF still count as events. Two single events plus 8 threads × 100 give 802, which
// shows that no increment is lost when events are raised concurrently.
TEST(ErrorEvents, EveryEventRaisesTheCounterUntilCleared) {
    ClearEventCounter();
    EXPECT_EQ(GetEventCounter(), 0);
    LogErrorEvent(EVENT_OPERATION_FAILED, L"CStatistics::run - GetMailBody",
                  CSVJournal::GetMessageW(ERROR_ACCESS_DENIED));
    LogErrorEvent(EVENT_PATH_UNREACHABLE, L"/no/such\r\npath", nullptr);
    EXPECT_EQ(GetEventCounter(), 2);

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                LogErrorEvent(EVENT_LIST_READ_FAILED, L"list", L"x");
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(GetEventCounter(), 802);
    ClearEventCounter();
    EXPECT_EQ(GetEventCounter(), 0);
}

// Each constant must keep exactly these values; changing any event identifier makes this test
// fail.
TEST(ErrorEvents, IdentifiersAreThoseOfTheTable) {
    EXPECT_EQ(EVENT_SETTINGS_UNREADABLE, 0xC0000066u);
    EXPECT_EQ(EVENT_THREAD_FAILED, 0xC000006Bu);
    EXPECT_EQ(EVENT_LIST_OPEN_FAILED, 0xC000012Du);
    EXPECT_EQ(EVENT_LIST_TRUNCATE_FAILED, 0xC0000133u);
    EXPECT_EQ(EVENT_PATH_UNREACHABLE, 0xC00001F6u);
    EXPECT_EQ(EVENT_NETWORK_PASSWORD_REFUSED, 0xC000025Cu);
    EXPECT_EQ(EVENT_SHARED_MEMORY_FAILED, 0xC00002BEu);
    EXPECT_EQ(EVENT_MAIL_SEND_FAILED, 0xC0000321u);
    EXPECT_EQ(EVENT_OBJECT_CREATE_FAILED, 0xC0000385u);
}

// A known code yields the system text, and an unknown code yields a text built from the number.
// The loop then asks for 2000 other codes. The same pointer must come back for
// ERROR_ACCESS_DENIED, and both earlier pointers must still read correctly, so returned texts must
// outlive later calls.
TEST(ErrorTexts, SystemTextOrStandInThatLivesOn) {
    const wchar_t* denied = CSVJournal::GetMessageW(ERROR_ACCESS_DENIED);
    EXPECT_STREQ(denied, L"アクセスが拒否されました。");
    const wchar_t* unknown = CSVJournal::GetMessageW(987654);
    EXPECT_STREQ(unknown, L"エラー コード 987654");
    // Several texts in one call stay valid: each code's text is kept.
    for (DWORD code = 0; code < 2000; ++code)
        (void)CSVJournal::GetMessageW(code);
    EXPECT_EQ(CSVJournal::GetMessageW(ERROR_ACCESS_DENIED), denied);
    EXPECT_STREQ(denied, L"アクセスが拒否されました。");
    EXPECT_STREQ(unknown, L"エラー コード 987654");
}

// Every CR and LF is removed in place and the rest closes up: "a\r\nb\nc\r" becomes "abc". A null
// argument must be accepted without a crash.
TEST(ErrorTexts, CutEnterCodeStripsLineBreaks) {
    wchar_t text[] = L"a\r\nb\nc\r";
    CutEnterCode(text);
    EXPECT_STREQ(text, L"abc");
    CutEnterCode(nullptr);
}

// The file name appears without its directory in each header. The tag may be passed narrow
// ("INFO") or wide (L"ERRO"). A format ending in "\r\n" yields a line ending in "\n" only, and the
// whole file must contain no CR. PutDebugErrorCode writes the numeric code followed by its system
// text.
TEST(DebugTraces, GoToTheFileNamedBySorvaneTrace) {
    ASSERT_TRUE(IsDebugTraceOn());
    CPutDebugLog(__FILE__, __LINE__)(L"command=[%s]\n", L"/opt/sorvane/SVEngine");
    CPutDebugMessage(__FILE__, __LINE__)(L"設定完了日時の更新が発生", "INFO");
    CPutDebugMessage(__FILE__, __LINE__)(L"Socket send error: %d\r\n", L"ERRO", 104);
    PutDebugErrorCode(__FILE__, __LINE__, ERROR_ACCESS_DENIED);

    std::string text = g_trace.Read();
    EXPECT_NE(text.find("---- journal_test_event.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("command=[/opt/sorvane/SVEngine]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("INFO journal_test_event.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("設定完了日時の更新が発生\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Socket send error: 104\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ERRO journal_test_event.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("ErrorCode = [5] アクセスが拒否されました。\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\r"), std::string::npos) << "trailing line breaks are dropped";
}
