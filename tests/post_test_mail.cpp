// The report mail against a real SMTP server on loopback: what arrives, and every way the
// dialogue can fail ending in -1 and one event with the server's reply or the socket's text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "CMailControl.h"
#include "CMailEntry.h"
#include "SVEventIds.h"
#include "SocketErrorText.h"
#include "TempRoot.h"
#include "environment.h"
#include "post_test_support.h"
#include "socket.h"

namespace {

using test::SmtpPeer;

std::string U8(const std::wstring& text) {
    return platform::ToUtf8(text);
}

struct SMailSettings {
    std::wstring server = L"127.0.0.1";
    int port = 25;
    std::wstring from = L"engine@example.org";
    std::wstring subject = L"Sorvane日報";
    std::vector<std::wstring> to = {L"山田 太郎 <yamada@example.org>", L"ops@example.org"};
};

std::unique_ptr<CMailEntry> Settings(const SMailSettings& s) {
    auto mail = std::make_unique<CMailEntry>();
    mail->SetString(L"server", s.server.c_str());
    mail->SetInt(L"portnum", s.port);
    mail->SetString(L"mailfromaddress", s.from.c_str());
    mail->SetString(L"subject", s.subject.c_str());
    mail->SetString(L"time", L"0 30 6 * * *");
    for (std::size_t i = 0; i < s.to.size(); ++i)
        mail->SetString(L"mailto", static_cast<int>(i), s.to[i].c_str());
    return mail;
}

const std::wstring kBody =
    L"Sorvaneステータスレポート (2026/12/13 06:30:00)\r\n"
    L"　総コピーファイル数           :    1,234 個\r\n"
    L"　　写真～バックアップｶﾞ : 12 個\r\n";

class MailTest : public ::testing::Test {
  protected:
    TempRoot root;
    test::EventRecorder recorder;

    // Sends `body` with `settings` through a fresh CMailControl.
    int Send(const SMailSettings& settings, const wchar_t* body = kBody.c_str(),
             std::chrono::milliseconds wait = std::chrono::seconds(20)) {
        auto entry = Settings(settings);
        CMailControl mail;
        EXPECT_EQ(mail.SetIniInfo(entry.get()), 0);
        mail.SetTimeouts(wait, wait);
        return mail.Send(body);
    }
    std::vector<test::EventRecorder::SEvent> MailEvents() const {
        std::vector<test::EventRecorder::SEvent> found;
        for (const auto& e : recorder.events)
            if (e.id == EVENT_MAIL_SEND_FAILED)
                found.push_back(e);
        return found;
    }
};

TEST_F(MailTest, ReportArrivesWithItsHeaderAndBody) {
    SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    SMailSettings s;
    s.port = peer.Port();
    ASSERT_EQ(Send(s), 0);

    EXPECT_EQ(peer.Part(1, "helo"), "127.0.0.1");  // the server's own name, as configured
    EXPECT_EQ(peer.Part(1, "from"), "engine@example.org");
    EXPECT_EQ(peer.Part(1, "rcpt"), "yamada@example.org\nops@example.org");
    // A reader joins the encoded words and drops the blanks between them.
    std::string subject = peer.Part(1, "subject").value_or("");
    std::erase(subject, ' ');
    EXPECT_EQ(subject, "Sorvane日報");
    const std::string to = peer.Part(1, "to").value_or("");
    EXPECT_EQ(to.rfind("山田太郎", 0), 0u) << to;
    EXPECT_NE(to.find("<yamada@example.org>,ops@example.org"), std::string::npos) << to;
    // Half-width katakana arrive full-width; Windows' tilde is JIS's wave dash.
    std::wstring expected = kBody;
    expected.replace(expected.find(L"～"), 1, L"〜");
    expected.replace(expected.find(L"ｶﾞ"), 2, L"ガ");
    // The data's end adds a line after the body's own last line end.
    EXPECT_EQ(peer.Part(1, "body"), U8(expected) + "\r\n");

    const std::string raw = peer.Part(1, "eml").value_or("");
    EXPECT_EQ(raw.rfind("DATE: ", 0), 0u) << raw;
    for (const char* line :
         {"\r\nFROM: engine@example.org\r\n", "\r\nSubject: Sorvane=?ISO-2022-JP?B?", "?= \r\n",
          "\r\nX-Mailer: Sorvane Daily Report\r\n", "\r\nReply-To: engine@example.org\r\n",
          "\r\nMIME-Version: 1.0\r\nContent-type: text/plain; charset=ISO-2022-JP\r\n\r\n"})
        EXPECT_NE(raw.find(line), std::string::npos) << line << "\n" << raw;
    EXPECT_TRUE(MailEvents().empty());
}

TEST_F(MailTest, ReportArrivesOverIpv6Loopback) {
    SmtpPeer peer(root.File("peer"), "normal", "::1");
    if (peer.Port() == 0)
        GTEST_SKIP() << "no IPv6 loopback here";
    SMailSettings s;
    s.server = L"::1";
    s.port = peer.Port();
    ASSERT_EQ(Send(s), 0);
    EXPECT_EQ(peer.Part(1, "rcpt"), "yamada@example.org\nops@example.org");
}

// The Date header states the machine's own zone, so a reader sees the time the mail was sent.
TEST_F(MailTest, DateHeaderStatesTheLocalZone) {
    SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    const auto zone = platform::GetEnv("TZ");
    setenv("TZ", "EST5", 1);  // five hours west of UTC all year
    tzset();
    const int result = Send(SMailSettings{.port = peer.Port()});
    if (zone)
        setenv("TZ", zone->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(result, 0);
    EXPECT_LT(std::stoi(peer.Part(1, "dateskew").value_or("99999")), 600);
    EXPECT_NE(peer.Part(1, "eml")->find(" -0500 (EST)\r\n"), std::string::npos);
}

// Every line of a reply is read with it, so the next command gets its own reply.
TEST_F(MailTest, MultiLineReplyIsReadWhole) {
    SmtpPeer peer(root.File("peer"), "multiline-helo");
    ASSERT_NE(peer.Port(), 0);
    ASSERT_EQ(Send(SMailSettings{.port = peer.Port()}), 0);
    EXPECT_EQ(peer.Part(1, "rcpt"), "yamada@example.org\nops@example.org");
    EXPECT_TRUE(MailEvents().empty());
}

TEST_F(MailTest, LineOfOneDotDoesNotEndTheMail) {
    SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    ASSERT_EQ(Send(SMailSettings{.port = peer.Port()}, L"one\r\n.\r\n.two\r\nQUIT\r\n"), 0);
    EXPECT_EQ(peer.Part(1, "body"), "one\r\n.\r\n.two\r\nQUIT\r\n\r\n");
}

TEST_F(MailTest, SettingsReadAgainReplaceTheRecipients) {
    SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    auto entry = Settings(SMailSettings{.port = peer.Port()});
    CMailControl mail;
    ASSERT_EQ(mail.SetIniInfo(entry.get()), 0);
    ASSERT_EQ(mail.SetIniInfo(entry.get()), 0);
    EXPECT_EQ(mail.GetSendTime(), L"0 30 6 * * *");
    ASSERT_EQ(mail.Send(L"x"), 0);
    EXPECT_EQ(peer.Part(1, "rcpt"), "yamada@example.org\nops@example.org");
}

TEST_F(MailTest, LineBreaksInSettingsStartNoHeaderOrCommand) {
    SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    SMailSettings s{.port = peer.Port()};
    s.subject = L"report\r\nBcc: victim@example.org";
    ASSERT_EQ(Send(s), 0);
    EXPECT_EQ(peer.Part(1, "subject"), "reportBcc: victim@example.org");
    EXPECT_EQ(peer.Part(1, "eml")->find("\r\nBcc:"), std::string::npos);

    // One command with a malformed address, which the server refuses.
    s.to = {L"ops@example.org\r\nRCPT TO: victim@example.org"};
    EXPECT_EQ(Send(s), -1);
    EXPECT_EQ(MailEvents().size(), 1u);
    EXPECT_FALSE(peer.Has(2));
}

// How a failure shows: the event's text, or the start of the server's reply.
struct SFailure {
    const char* name;
    const char* mode;
    std::wstring eventText;  // whole text; empty: see replyStart
    const char* replyStart;
    bool delivered;
    bool refused = false;  // a recipient the server refuses is added
};

class MailFailureTest : public MailTest, public ::testing::WithParamInterface<SFailure> {};

TEST_P(MailFailureTest, EndsInOneEventAndMinusOne) {
    const SFailure& f = GetParam();
    SmtpPeer peer(root.File("peer"), f.mode, "127.0.0.1", "nobody@example.org");
    ASSERT_NE(peer.Port(), 0);
    SMailSettings s{.port = peer.Port()};
    if (f.refused)
        s.to.push_back(L"nobody@example.org");
    // Short waits only where the server is silent; everywhere else a reply comes at once.
    const auto wait =
        std::string(f.mode) == "silent" ? std::chrono::seconds(1) : std::chrono::seconds(20);
    EXPECT_EQ(Send(s, kBody.c_str(), wait), -1);
    const auto events = MailEvents();
    ASSERT_EQ(events.size(), 1u);
    if (f.replyStart)
        EXPECT_EQ(U8(events[0].detail).rfind(f.replyStart, 0), 0u) << U8(events[0].detail);
    else
        EXPECT_EQ(events[0].detail, f.eventText);
    if (f.delivered)
        EXPECT_TRUE(peer.Part(1, "rcpt").has_value());
    else
        EXPECT_FALSE(peer.Has(1));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, MailFailureTest,
    ::testing::Values(
        SFailure{"RecipientRefused", "normal", L"", "550 5.1.1 <nobody@example.org>", false, true},
        SFailure{"HeloRefused", "helo-501", L"", "501 Syntax: HELO", false},
        SFailure{"ClosedAtGreeting", "close-at-greeting", SocketErrorText(WSAECONNRESET), nullptr,
                 false},
        SFailure{"NeverGreets", "silent", SocketErrorText(WSAETIMEDOUT), nullptr, false},
        // The mail was taken, but the goodbye never came.
        SFailure{"NoReplyToQuit", "no-quit-reply", SocketErrorText(WSAECONNRESET), nullptr, true}),
    [](const auto& param) { return std::string(param.param.name); });

// A stopping engine does not wait for a server that never answers.
TEST_F(MailTest, SilentServerIsLeftWhenAsked) {
    SmtpPeer peer(root.File("peer"), "silent");
    ASSERT_NE(peer.Port(), 0);
    auto entry = Settings(SMailSettings{.port = peer.Port()});
    CMailControl mail;
    ASSERT_EQ(mail.SetIniInfo(entry.get()), 0);
    mail.SetTimeouts(std::chrono::hours(1), std::chrono::hours(1));
    std::atomic<bool> stop{false};
    mail.SetAbort([&] { return stop.load(); });
    std::thread stopper([&] { stop = true; });
    EXPECT_EQ(mail.Send(L"x"), -1);
    stopper.join();
    ASSERT_EQ(MailEvents().size(), 1u);
    EXPECT_EQ(MailEvents()[0].detail, SocketErrorText(WSAEINTR));
}

TEST_F(MailTest, NobodyListeningIsRefused) {
    int port = 0;
    {
        SmtpPeer peer(root.File("gone"));
        port = peer.Port();
    }
    ASSERT_NE(port, 0);
    EXPECT_EQ(Send(SMailSettings{.port = port}), -1);
    ASSERT_EQ(MailEvents().size(), 1u);
    EXPECT_EQ(MailEvents()[0].detail, SocketErrorText(WSAECONNREFUSED));
}

TEST_F(MailTest, NameThatDoesNotResolve) {
    EXPECT_EQ(Send(SMailSettings{.server = L"no-such-host.invalid"}), -1);
    ASSERT_EQ(MailEvents().size(), 1u);
    // Without a name server the resolver can only say it could not ask.
    const std::wstring text = MailEvents()[0].detail;
    EXPECT_TRUE(text == SocketErrorText(WSAHOST_NOT_FOUND) || text == SocketErrorText(WSATRY_AGAIN))
        << U8(text);
}

TEST_F(MailTest, NoSenderSendsNothing) {
    SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    EXPECT_EQ(Send(SMailSettings{.port = peer.Port(), .from = L""}), -1);
    EXPECT_EQ(MailEvents().size(), 1u);
    EXPECT_FALSE(peer.Has(1));
}

TEST_F(MailTest, NoRecipientSendsNothing) {
    SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    EXPECT_EQ(Send(SMailSettings{.port = peer.Port(), .to = {L""}}), -1);
    EXPECT_EQ(MailEvents().size(), 1u);
    EXPECT_FALSE(peer.Has(1));
}

TEST(MailPort, PortZeroIsTheMailService) {
    if (!std::filesystem::exists("/etc/services"))
        GTEST_SKIP() << "no services database";
    EXPECT_EQ(platform::ServicePort("mail"), 25);
}

}  // namespace
