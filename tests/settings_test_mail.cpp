// The report mail page: its stored keys read back through the settings store, its checks on
// apply, and stored values it refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>

#include "CAccountInfo.h"
#include "CIniControl.h"
#include "CMailAddress.h"
#include "CMailEntry.h"
#include "CPageMail.h"
#include "TempRoot.h"
#include "settings_test_support.h"

namespace {

// Reads one mail key as a wide string, using the indexed GetString for list keys such as mailto
// when index is zero or more. A null result reads as empty, so a removed key compares equal to
// L"".
std::wstring Key(const CIniControl& settings, const wchar_t* key, int index = -1) {
    CMailEntry* mail = settings.GetMailEntry();
    const wchar_t* text = index < 0 ? mail->GetString(key) : mail->GetString(key, index);
    return text != nullptr ? text : L"";
}

// m_settings is the copy the page edits. Reload builds a fresh CIniControl on the same account and
// loads it, which is how the tests tell what reached the store from what is only held in memory.
class MailPage : public ::testing::Test {
  protected:
    // The settings as another program reads them from the store.
    std::unique_ptr<CIniControl> Reload() {
        auto settings = std::make_unique<CIniControl>(&m_account);
        // A Load result of 0 is success; on failure the settings are still returned after the
        // expectation reports it.
        EXPECT_EQ(settings->Load(0), 0);
        return settings;
    }
    std::unique_ptr<CPageMail> Open(CIniControl* settings) {
        auto page = std::make_unique<CPageMail>(settings, nullptr);
        // The page is shown so its labels can report isVisible, which the stored-fault test relies
        // on.
        page->show();
        return page;
    }
    // Fills every field with acceptable values.
    static void FillIn(CPageMail& page) {
        // Sending goes on first; with it off, the reopened page in the switch-off test has the
        // server field and the add button disabled.
        page.m_send->setChecked(true);
        test::Type(page.m_server, "smtp.example.org");
        test::Type(page.m_port, "587");
        test::Type(page.m_subject, "日次レポート");
        test::Type(page.m_from, "sorvane@example.org");
        // Chooses the time-of-day mode before the time is typed into m_time.
        page.m_atTime->click();
        test::Type(page.m_time, "7:30");
        (void)test::AnswerDialog([&] { page.m_add->click(); },
                                 [](QDialog* dialog, int) {
                                     // The add button opens a CMailAddress dialog. The handler
                                     // fills in a name and an address and accepts, which is stored
                                     // as the name followed by the address in angle brackets.
                                     auto* address = static_cast<CMailAddress*>(dialog);
                                     address->m_name->setText(QStringLiteral("管理者"));
                                     address->m_address->setText(QStringLiteral("a@example.org"));
                                     address->accept();
                                 });
        // The second recipient is added directly as a bare address, without the dialog.
        page.AddRecipient(L"b@example.org");
    }

    // Members are built in declaration order: m_root before m_account, and m_account before
    // m_settings, which takes its address.
    TempRoot m_root;
    CAccountInfo m_account;
    CIniControl m_settings{&m_account};
};

// The save of entries gives a stored file to apply over. Port 587 comes back as an integer, and
// mailreplyto equals the sender although no field sets it. "7:30" becomes "0 30 7 * * *", which is
// seconds 0, minute 30, hour 7 and three wildcards.
TEST_F(MailPage, EveryKeyIsStoredAndReadBack) {
    ASSERT_EQ(m_settings.Save(CIniControl::SAVE_ENTRIES), 0);  // a user who saved once
    auto page = Open(&m_settings);
    FillIn(*page);
    // Filling marks the page modified; a successful Apply clears the mark.
    EXPECT_TRUE(page->IsModified());
    ASSERT_TRUE(page->Apply());
    EXPECT_FALSE(page->IsModified());

    auto stored = Reload();
    EXPECT_EQ(Key(*stored, L"server"), L"smtp.example.org");
    EXPECT_EQ(stored->GetMailEntry()->GetInt(L"portnum"), 587);
    EXPECT_EQ(Key(*stored, L"subject"), L"日次レポート");
    EXPECT_EQ(Key(*stored, L"mailfromaddress"), L"sorvane@example.org");
    EXPECT_EQ(Key(*stored, L"mailreplyto"), L"sorvane@example.org");
    ASSERT_EQ(stored->GetMailEntry()->GetCount(L"mailto"), 2);
    EXPECT_EQ(Key(*stored, L"mailto", 0), L"管理者<a@example.org>");
    EXPECT_EQ(Key(*stored, L"mailto", 1), L"b@example.org");
    EXPECT_EQ(Key(*stored, L"time"), L"7:30");
    EXPECT_EQ(Key(*stored, L"sendtime"), L"0 30 7 * * *");

    // Reopened on what was stored: the same fields.
    auto again = Open(stored.get());
    // Reopening on the reloaded settings shows that each stored key fills its control again.
    EXPECT_TRUE(again->m_send->isChecked());
    EXPECT_EQ(again->m_port->text(), "587");
    EXPECT_TRUE(again->m_atTime->isChecked());
    EXPECT_EQ(again->m_time->text(), "7:30");
    EXPECT_EQ(again->m_recipients->count(), 2);
}

// Choosing hourly clears and disables the time field and enables the minute field. The minute
// alone is stored under time ("15"), and sendtime leaves the hour as a wildcard: "0 15 * * * *".
TEST_F(MailPage, HourlySendingReplacesTheTimeOfDay) {
    ASSERT_EQ(m_settings.Save(CIniControl::SAVE_ENTRIES), 0);
    auto page = Open(&m_settings);
    FillIn(*page);
    test::Type(page->m_time, "07:30");
    page->m_hourly->click();
    EXPECT_EQ(page->m_time->text(), "");
    EXPECT_FALSE(page->m_time->isEnabled());
    EXPECT_TRUE(page->m_minute->isEnabled());
    test::Type(page->m_minute, "15");
    ASSERT_TRUE(page->Apply());
    auto stored = Reload();
    EXPECT_EQ(Key(*stored, L"time"), L"15");
    EXPECT_EQ(Key(*stored, L"sendtime"), L"0 15 * * * *");
    auto again = Open(stored.get());
    EXPECT_TRUE(again->m_hourly->isChecked());
    EXPECT_EQ(again->m_minute->text(), "15");
}

// Applying with sending off removes the stored keys: server reads back empty and mailto has no
// items. The reopened page shows port 25 and disabled fields.
TEST_F(MailPage, SwitchedOffRemovesTheStoredSettings) {
    ASSERT_EQ(m_settings.Save(CIniControl::SAVE_ENTRIES), 0);
    auto page = Open(&m_settings);
    FillIn(*page);
    ASSERT_TRUE(page->Apply());
    page->m_send->setChecked(false);
    ASSERT_TRUE(page->Apply());
    auto stored = Reload();
    EXPECT_EQ(Key(*stored, L"server"), L"");
    EXPECT_EQ(stored->GetMailEntry()->GetCount(L"mailto"), 0);
    auto again = Open(stored.get());
    EXPECT_FALSE(again->m_send->isChecked());
    EXPECT_EQ(again->m_port->text(), "25");
    EXPECT_FALSE(again->m_server->isEnabled());
    EXPECT_FALSE(again->m_add->isEnabled());
}

// Each case loads fresh settings, fills valid values, spoils one field and expects Apply to refuse
// with one critical box and leave the page modified. Only entries were ever saved, so a server
// that still reloads empty proves nothing was written.
TEST_F(MailPage, ApplyRefusesTheFirstBadFieldAndStoresNothing) {
    ASSERT_EQ(m_settings.Save(CIniControl::SAVE_ENTRIES), 0);
    struct SCase {
        const char* what;
        std::function<void(CPageMail&)> spoil;
        const char* message;
        QWidget* CPageMail::*field;
    };
    const SCase cases[] = {
        {"server", [](CPageMail& p) { test::Type(p.m_server, " "); },
         "SMTPサーバは必ず入力して下さい。", nullptr},
        {"port letters", [](CPageMail& p) { test::Type(p.m_port, "2x"); },
         "ポート番号は0から65535までの数値で入力して下さい。", nullptr},
        {"port too large", [](CPageMail& p) { test::Type(p.m_port, "70000"); },
         "ポート番号は数値が大きすぎます。65535以下の数値で入力して下さい。", nullptr},
        {"subject", [](CPageMail& p) { p.m_subject->clear(); },
         "メールタイトルは必ず入力して下さい。", nullptr},
        {"sender", [](CPageMail& p) { p.m_from->clear(); }, "送信元アドレスは必ず入力して下さい。",
         nullptr},
        {"recipients",
         [](CPageMail& p) {
             // Index 0 twice removes both recipients that FillIn added.
             p.DeleteRecipient(0);
             p.DeleteRecipient(0);
         },
         "送信先アドレスは少なくとも１つ必要です。", nullptr},
        {"time", [](CPageMail& p) { test::Type(p.m_time, "24:00"); },
         "２４時以上は入力出来ません。正しく入力して下さい。", nullptr},
        {"time empty", [](CPageMail& p) { p.m_time->clear(); }, "送信時刻は必ず入力して下さい。",
         nullptr},
        {"minute",
         [](CPageMail& p) {
             // The minute field is enabled only in hourly mode, so it is chosen before typing. 60
             // exceeds the limit of 59.
             p.m_hourly->click();
             test::Type(p.m_minute, "60");
         },
         "送信時刻は数値が大きすぎます。59以下の数値で入力して下さい。", nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from what the store holds, not from m_settings.
        CIniControl settings(&m_account);
        ASSERT_EQ(settings.Load(0), 0);
        auto page = Open(&settings);
        FillIn(*page);
        c.spoil(*page);
        bool applied = true;
        const auto boxes = test::AnswerBoxes([&] { applied = page->Apply(); });
        EXPECT_FALSE(applied);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes[0].Icon, QMessageBox::Critical);
        EXPECT_TRUE(page->IsModified());
        EXPECT_EQ(Key(*Reload(), L"server"), L"");
    }
}

// The handler accepts the empty address dialog on attempt 0, which gives the required-address box,
// and rejects it on attempt 1. Exactly one box is shown and no recipient is added.
TEST_F(MailPage, RecipientsAreAskedForAndDeletedOnlyAfterYes) {
    auto page = Open(&m_settings);
    page->m_send->setChecked(true);
    // With no recipient, remove is disabled.
    EXPECT_FALSE(page->m_remove->isEnabled());
    const auto refused = test::AnswerDialog([&] { page->m_add->click(); },
                                            [](QDialog* dialog, int attempt) {
                                                if (attempt == 0)
                                                    dialog->accept();  // no address
                                                else
                                                    dialog->reject();
                                            });
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Text, "アドレスは必ず入力して下さい。");
    EXPECT_EQ(page->m_recipients->count(), 0);

    // Filling the list up to kMaxRecipients disables add; deleting one enables it again.
    for (int i = 0; i < CMailEntry::kMaxRecipients; ++i)
        page->AddRecipient(L"r" + std::to_wstring(i) + L"@example.org");
    EXPECT_FALSE(page->m_add->isEnabled());
    page->m_recipients->setCurrentRow(3);
    // Answering No to the confirmation keeps every recipient.
    auto boxes = test::AnswerBoxes([&] { page->m_remove->click(); }, QMessageBox::No);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "削除します。よろしいですか？");
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Warning);
    EXPECT_EQ(page->m_recipients->count(), CMailEntry::kMaxRecipients);
    page->m_recipients->setCurrentRow(3);
    boxes = test::AnswerBoxes([&] { page->m_remove->click(); }, QMessageBox::Yes);
    EXPECT_EQ(page->m_recipients->count(), CMailEntry::kMaxRecipients - 1);
    // Deleting row 3 of r0..r(max-1) shifts the later entries down in m_settings at once, without
    // Apply, so index 3 now holds r4.
    EXPECT_EQ(Key(m_settings, L"mailto", 3), L"r4@example.org");
    EXPECT_TRUE(page->m_add->isEnabled());
}

// A stored time of 25:99 is shown as stored, with the over-24 message in a visible label, and is
// not reset. The page is not modified, so Apply succeeds without writing and the value survives a
// reload.
TEST_F(MailPage, StoredFaultIsMarkedNotReset) {
    CMailEntry* mail = m_settings.GetMailEntry();
    mail->SetString(L"server", L"smtp.example.org");
    mail->SetString(L"subject", L"s");
    mail->SetString(L"mailfromaddress", L"f@example.org");
    mail->SetString(L"mailto", 0, L"t@example.org");
    mail->SetString(L"time", L"25:99");
    mail->SetString(L"sendtime", L"0 99 25 * * *");
    // SAVE_MAIL is added here so the mail keys reach the store; the other tests save entries only.
    ASSERT_EQ(m_settings.Save(CIniControl::SAVE_ENTRIES | CIniControl::SAVE_MAIL), 0);
    auto stored = Reload();
    auto page = Open(stored.get());
    EXPECT_EQ(page->m_time->text(), "25:99");
    const auto labels = page->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->isVisible() &&
               label->text() == "２４時以上は入力出来ません。正しく入力して下さい。";
    }));
    EXPECT_FALSE(page->IsModified());
    EXPECT_TRUE(page->Apply());  // nothing changed: nothing written
    EXPECT_EQ(Key(*Reload(), L"time"), L"25:99");
}

}  // namespace
