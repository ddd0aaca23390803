// The engine process mails its report: SVEngine started in a machine root of its own, with mail
// settings that name a real SMTP server on loopback and a report at the engine's start.
#include <gtest/gtest.h>

#include "CIniControl.h"
#include "CMailEntry.h"
#include "CPubAccount.h"
#include "CSharedMemory.h"
#include "TempRoot.h"
#include "post_test_support.h"

namespace {

TEST(EngineReport, EngineMailsItsReportAndStopsOnCommand) {
    TempRoot root;
    test::SmtpPeer peer(root.File("peer"));
    ASSERT_NE(peer.Port(), 0);
    {
        CIniControl settings;
        CMailEntry* mail = settings.GetMailEntry();
        mail->SetString(L"server", L"localhost");
        mail->SetInt(L"portnum", peer.Port());
        mail->SetString(L"mailfromaddress", L"engine@example.org");
        mail->SetString(L"subject", L"Sorvane report");
        mail->SetString(L"mailto", 0, L"ops@example.org");
        mail->SetString(L"sendtime", L"S");  // once, at the engine's start
        ASSERT_EQ(settings.Save(CIniControl::SAVE_ENTRIES | CIniControl::SAVE_MAIL), 0);
    }

    platform::ChildProcess engine;
    ASSERT_EQ(engine.Start(test::PeerProgram("SVEngine"), {}, root.File("engine.out")), 0u);
    const auto body = peer.Part(1, "body");
    ASSERT_TRUE(body.has_value()) << test::ReadFile(root.File("engine.out"));
    EXPECT_EQ(body->rfind("Sorvaneステータスレポート (", 0), 0u) << *body;
    EXPECT_NE(body->find("　総コピーファイル数           :        0 個\r\n"), std::string::npos);
    EXPECT_EQ(peer.Part(1, "subject"), "Sorvane report");

    CSharedMemory header(platform::SidTextOfUser(platform::CurrentUserId()).c_str(),
                         static_cast<long>(CPubAccount::kSectionSize));
    ASSERT_EQ(header.Open(), 0);
    void* bytes = header.Lock();
    ASSERT_NE(bytes, nullptr);
    CPubAccount(bytes).SetCommand(1);
    ASSERT_EQ(header.UnLock(), 0);
    EXPECT_EQ(engine.Wait(std::chrono::seconds(120)), 0);
    EXPECT_FALSE(peer.Has(2));
}

}  // namespace
