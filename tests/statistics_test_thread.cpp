// The report thread with real workers' counters, a real SMTP server on loopback and the report
// schedule on a clock the test moves.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "CIniControl.h"
#include "CMailEntry.h"
#include "CMirroringEngine.h"
#include "COrderingMapLock.h"
#include "CStatistics.h"
#include "ErrorEvent.h"
#include "SVEventIds.h"
#include "TempRoot.h"
#include "post_test_support.h"

namespace {

// A local time the test sets; the process counts as long started. A jump can wait for the
// thread: it happens only after the clock was read a few more times at the old time, so the
// thread has worked out its next due time before it.
class TestClock {
  public:
    CScheduler::SClock Clock() {
        return {[this] {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (m_readsBeforeJump > 0 && --m_readsBeforeJump == 0)
                        m_now = m_jumpTo;
                    return m_now;
                },
                [] { return std::chrono::seconds(3600); }};
    }
    static SYSTEMTIME At(WORD hour, WORD minute, WORD second) {
        return SYSTEMTIME{2026, 12, 0, 13, hour, minute, second, 0};
    }
    void JumpAfterReads(int reads, const SYSTEMTIME& to) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readsBeforeJump = reads;
        m_jumpTo = to;
    }

  private:
    std::mutex m_mutex;
    SYSTEMTIME m_now = At(6, 29, 58);  // guarded by m_mutex
    int m_readsBeforeJump = 0;         // guarded by m_mutex
    SYSTEMTIME m_jumpTo{};             // guarded by m_mutex
};

class StatisticsTest : public ::testing::Test {
  protected:
    TempRoot root;
    test::EventRecorder recorder;
    CIniControl settings;
    COrderingMapLock running;
    std::vector<std::unique_ptr<CMirroringEngine>> workers;
    TestClock clock;

    void SetUp() override { ClearEventCounter(); }
    void TearDown() override {
        while (running.GetCount() > 0)
            running.RemoveAt(0);
    }

    void Mail(const std::wstring& server, int port, const wchar_t* sendTime) {
        CMailEntry* mail = settings.GetMailEntry();
        mail->SetString(L"server", server.c_str());
        mail->SetInt(L"portnum", port);
        mail->SetString(L"mailfromaddress", L"engine@example.org");
        mail->SetString(L"subject", L"Sorvaneレポート");
        mail->SetString(L"mailto", 0, L"ops@example.org");
        mail->SetString(L"sendtime", sendTime);
    }
    CMirroringEngine* Worker(const wchar_t* id, const wchar_t* name) {
        workers.push_back(std::make_unique<CMirroringEngine>(id));
        workers.back()->SetString(L"name", name);
        running.Add(id, workers.back().get());
        return workers.back().get();
    }
    static void Count(CMirroringEngine* worker, int index, int times) {
        for (int i = 0; i < times; ++i)
            worker->Increment(index);
    }
    // The number on a worker's line of `section` (1 copied, 2 removed, 3 errors) in a report.
    static std::uint64_t Number(const std::string& body, const std::string& name, int section) {
        std::size_t at = 0;
        for (int i = 0; i < section; ++i)
            at = body.find("\r\n　　" + name + " ", at + 1);
        if (at == std::string::npos)
            return UINT64_MAX;
        std::uint64_t value = 0;
        for (std::size_t i = body.find(':', at) + 1; body[i] != '\r'; ++i)
            if (body[i] >= '0' && body[i] <= '9')
                value = value * 10 + static_cast<std::uint64_t>(body[i] - '0');
        return value;
    }
};

TEST_F(StatisticsTest, ReportAtItsTimeTakesWhatItCounted) {
    test::SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    Mail(L"127.0.0.1", peer.Port(), L"0 30 6 * * *");
    CMirroringEngine* photos = Worker(L"{5f0a1c2e-0000-4000-8000-000000000001}", L"写真");
    CMirroringEngine* docs = Worker(L"{5f0a1c2e-0000-4000-8000-000000000002}", L"文書");
    Count(photos, 1, 1234567 % 1000);
    Count(photos, 5, 2);
    Count(docs, 3, 7);
    LogErrorEvent(EVENT_OPERATION_FAILED, L"test", nullptr);

    CStatistics statistics(&settings, &running, clock.Clock());
    ASSERT_EQ(statistics.Start(), 0);
    statistics.SetActive(1);
    // A working out of the next due time and a check, both at 6:29:58, come before 6:30:00.
    clock.JumpAfterReads(3, TestClock::At(6, 30, 0));
    const auto body = peer.Part(1, "body");
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(peer.Part(1, "subject"), "Sorvane レポート ");  // as a reader joins the words
    EXPECT_EQ(Number(*body, "写真", 1), 567u);
    EXPECT_EQ(Number(*body, "文書", 2), 7u);
    EXPECT_EQ(Number(*body, "写真", 3), 2u);
    EXPECT_NE(body->find("　イベントログエラー数         :        1 個"), std::string::npos);
    EXPECT_TRUE(test::Eventually([&] { return photos->GetValue(1) == 0; }));
    EXPECT_EQ(photos->GetValue(5), 0u);
    EXPECT_EQ(docs->GetValue(3), 0u);
    EXPECT_EQ(GetEventCounter(), 0);
    statistics.End();
    EXPECT_FALSE(peer.Has(2));  // once per due time
}

// Counting goes on while reports are made: every count is in exactly one report or still in
// the counter, none lost between a report's reading and its reset.
TEST_F(StatisticsTest, CountsMadeWhileReportingAreNeverLost) {
    test::SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    Mail(L"127.0.0.1", peer.Port(), L"A");  // a report on every pass
    CMirroringEngine* worker = Worker(L"{5f0a1c2e-0000-4000-8000-000000000003}", L"busy");
    CStatistics statistics(&settings, &running, clock.Clock());
    ASSERT_EQ(statistics.Start(), 0);
    statistics.SetActive(1);

    std::atomic<std::uint64_t> made{0};
    std::atomic<bool> stop{false};
    std::thread counting([&] {
        while (!stop) {
            worker->Increment(1);
            ++made;
        }
    });
    ASSERT_TRUE(peer.Part(3, "body").has_value());  // three reports while counting
    stop = true;
    counting.join();
    statistics.End();

    std::uint64_t reported = 0;
    for (int n = 1; peer.Has(n); ++n)
        reported += Number(*peer.Part(n, "body"), "busy", 1);
    EXPECT_GT(reported, 0u);
    EXPECT_EQ(reported + worker->GetValue(1), made.load());
}

TEST_F(StatisticsTest, CountsAreTakenEvenWhenTheMailFails) {
    int port = 0;
    {
        test::SmtpPeer gone(root.File("gone"));
        port = gone.Port();
    }
    ASSERT_NE(port, 0);
    Mail(L"127.0.0.1", port, L"A");
    CMirroringEngine* worker = Worker(L"{5f0a1c2e-0000-4000-8000-000000000004}", L"w");
    Count(worker, 1, 5);
    CStatistics statistics(&settings, &running, clock.Clock());
    ASSERT_EQ(statistics.Start(), 0);
    statistics.SetActive(1);
    EXPECT_TRUE(test::Eventually([&] {
        return worker->GetValue(1) == 0 &&
               std::any_of(recorder.events.begin(), recorder.events.end(),
                           [](const auto& e) { return e.id == EVENT_MAIL_SEND_FAILED; });
    }));
    statistics.End();
}

}  // namespace
