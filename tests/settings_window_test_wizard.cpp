// The entry wizard: a new entry made page by page and an entry edited in tabs, each read back
// from the store as another program reads it; a cancelled wizard changes nothing stored.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cstdlib>

#include "CDirectoryOption.h"
#include "CExceptOption.h"
#include "CPageSetting.h"
#include "CScheduleDayMode.h"
#include "CSettingWizard.h"
#include "CSettingWizardConfirm.h"
#include "CSettingWizardDirectory.h"
#include "CSettingWizardExcept.h"
#include "CSettingWizardMirroring.h"
#include "CSettingWizardName.h"
#include "CSettingWizardSchedule.h"
#include "EntryNames.h"
#include "settings_test_support.h"
#include "settings_window_fixture.h"

namespace {

using namespace window_test;

// What typing leaves in the field (key clicks carry no Japanese).
void Type(QLineEdit* edit, const QString& text) {
    // QLineEdit::setText emits textChanged but not textEdited, so a handler tied only to
    // textEdited does not run for text put in this way.
    edit->setText(text);
}

// Looks up a wizard page by index and casts it to the expected page class; a page of another class
// records a failure naming the index and yields null.
template <typename T>
T* PageOf(CSettingWizard& wizard, int page) {
    auto* typed = dynamic_cast<T*>(wizard.Page(page));
    EXPECT_NE(typed, nullptr) << page;
    return typed;
}

// Fixture over Window, whose settings object, root directory and the two directories one and two
// the tests below use.
class Wizard : public Window {
  protected:
    // Runs `drive` on a wizard shown (not modal) for the entry; the wizard's result.
    std::unique_ptr<CPageSetting> PageDriving(std::function<void(CSettingWizard&)> drive) {
        // The page works on the fixture's settings object, so an entry it adds or edits is seen
        // through settings before Apply and through Reload after it.
        auto page = std::make_unique<CPageSetting>(*settings, nullptr);
        // The runner takes the place of the page's own way of running the wizard: it gets the
        // entry and the add-or-edit mode, and its return value is what the page acts on. drive is
        // copied into the runner, while the test lambdas capture locals by reference, so AddEntry
        // or EditEntry must run while those locals live.
        page->SetWizardRunner([this, drive](CEntry& entry, int mode) {
            CSettingWizard wizard(*settings, entry, nullptr);
            wizard.SetMode(mode);
            // show() rather than exec(), so drive runs at once on the same thread and no event
            // loop blocks the test.
            wizard.show();
            // The wizard and its pages are destroyed when the runner returns, so page pointers
            // taken inside drive must not be kept past it. An ASSERT that fails inside drive
            // returns from drive only, leaving the wizard unaccepted.
            drive(wizard);
            // Only an accepted wizard counts as done; a drive that rejects, or just returns
            // without finishing, gives kCancelled.
            const int result =
                wizard.result() == QDialog::Accepted ? 0 : CSettingWizard::kCancelled;
            wizard.hide();
            return result;
        });
        return page;
    }
};

TEST_F(Wizard, ANewEntryIsMadePageByPageAndStoredWhole) {
    const std::string log = root.File("logs/mirror.log");
    std::vector<test::SBox> messages;
    auto page = PageDriving([&](CSettingWizard& wizard) {
        // On the first page of a new entry there is nothing to go back to, and the button reads
        // "Next" with N as its accelerator.
        EXPECT_FALSE(wizard.BackButton()->isEnabled());
        EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("次へ(&N)>"));
        auto* name = PageOf<CSettingWizardName>(wizard, CSettingWizard::PAGE_NAME);
        // A fresh entry is offered a numbered default name and starts one-way, with two-way still
        // selectable.
        EXPECT_EQ(name->m_name->text(), QStringLiteral("設定1"));
        EXPECT_TRUE(name->m_oneWay->isChecked());
        EXPECT_TRUE(name->m_bothWays->isEnabled());
        Type(name->m_name, QStringLiteral("写真"));
        // click() fires the button's clicked handlers as a user's click would; setChecked, used
        // elsewhere, only changes the checked state.
        name->m_bothWays->click();
        wizard.Next();

        // A two-way entry gets a file list; an empty directory 1 is refused.
        auto* dirs = PageOf<CSettingWizardDirectory>(wizard, CSettingWizard::PAGE_DIRECTORY);
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_DIRECTORY);
        // Choosing two-way on the name page has already filled the list field with the name
        // ListFileName builds from 1.
        EXPECT_EQ(dirs->m_list->text(), QString::fromStdWString(ListFileName(1)));
        EXPECT_TRUE(dirs->m_list->isEnabled());
        // AnswerBoxes runs Next, answers each message box it raises and returns them; the box kept
        // here is checked after AddEntry, and the page stays because directory 1 is still empty.
        messages = test::AnswerBoxes([&] { wizard.Next(); });
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_DIRECTORY);
        Type(dirs->m_src, QString::fromStdString(one));
        Type(dirs->m_dst, QString::fromStdString(two));
        // Turning logging on is what enables the log file field.
        dirs->m_logOn->click();
        EXPECT_TRUE(dirs->m_log->isEnabled());
        Type(dirs->m_log, QString::fromStdString(log));
        // Unicode off and errors only show on the confirm page as "SJIS,エラーのみ" and are stored as
        // loglocale SJIS and the log level checked at the end.
        dirs->m_unicode->setChecked(false);
        dirs->m_errorsOnly->setChecked(true);
        Type(dirs->m_list, QString::fromStdString(root.File("lists/photos.lst")));
        wizard.Next();

        auto* options = PageOf<CSettingWizardMirroring>(wizard, CSettingWizard::PAGE_MIRRORING);
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_MIRRORING);
        // Stop-at-empty is disabled for this two-way entry; the edit test below sees it enabled on
        // a one-way entry.
        EXPECT_FALSE(options->m_stopAtEmpty->isEnabled());  // two-way
        options->m_keep->click();
        options->m_tolerance->click();
        // The tolerance starts at 1 second; the 3 typed next is stored as differencetime 3.
        EXPECT_EQ(options->m_seconds->text(), QStringLiteral("1"));
        Type(options->m_seconds, QStringLiteral("3"));
        options->m_fast->setChecked(true);
        wizard.Next();

        // The new entry's only schedule opens on the daily tab with no time yet.
        auto* schedules = PageOf<CSettingWizardSchedule>(wizard, CSettingWizard::PAGE_SCHEDULE);
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_SCHEDULE);
        // ASSERT_NE ends drive on failure, and the wizard is then treated as cancelled.
        auto* day = dynamic_cast<CScheduleDayMode*>(schedules->ShownTab());
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->m_time->text(), QString());
        // A schedule with no time is refused with one box ("a time must be entered") and the page
        // does not move.
        const auto refused = test::AnswerBoxes([&] { wizard.Next(); });
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].Text, QStringLiteral("時刻は必ず入力して下さい。"));
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_SCHEDULE);
        Type(day->m_time, QStringLiteral("9:05"));
        wizard.Next();

        auto* except = PageOf<CSettingWizardExcept>(wizard, CSettingWizard::PAGE_EXCEPT);
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_EXCEPT);
        // The edit button starts disabled on the fresh exclusion page.
        EXPECT_FALSE(except->m_edit->isEnabled());
        // Index -1 appends; kind 1 is stored with the prefix "file" and kind 2 with "path", in the
        // order added, as the Item checks at the end show.
        except->PutItem(-1, 1, QStringLiteral("*.tmp"));
        except->PutItem(-1, 2, QStringLiteral("cache/old"));
        // Only hidden files are turned off; system files stay on and are stored as 1.
        except->m_hidden->setChecked(false);
        wizard.Next();

        auto* confirm = PageOf<CSettingWizardConfirm>(wizard, CSettingWizard::PAGE_CONFIRM);
        // On the last page the Next button becomes the finish button, with E as its accelerator.
        EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("完了(&E)"));
        const QString summary = confirm->m_text->toPlainText();
        // The labels are padded with full-width spaces so the colons line up; each expected line
        // must appear whole, newline included.
        for (const QString& line :
             {QStringLiteral("ミラーリング設定名：写真\n"),
              QStringLiteral("ミラーリング方向　：両方向\n"),
              QStringLiteral("ディレクトリ１　　：") + QString::fromStdString(one) + "\n",
              QStringLiteral("ログオプション　　：SJIS,エラーのみ\n"),
              QStringLiteral("スケジュール名　　：スケジュール１\n")})
            EXPECT_TRUE(summary.contains(line)) << line.toStdString() << "\n"
                                                << summary.toStdString();
        // Back without a check, then on again to the end.
        wizard.Back();
        // Back from the confirm page lands on the exclusions page without a box or refusal.
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_EXCEPT);
        // The first Next returns to the confirm page; the second, on that page, finishes and
        // accepts the wizard.
        wizard.Next();
        wizard.Next();
    });
    // AddEntry runs the runner above; the accepted wizard adds the entry to settings.
    page->AddEntry();
    // Only the empty-directory refusal was kept; the schedule refusal was checked inside drive.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, QStringLiteral("ディレクトリ１は必ず入力して下さい。"));
    ASSERT_EQ(settings->GetEntryCount(), 1);
    // Apply writes settings to the store; Reload reads it back anew, as another program would.
    ASSERT_TRUE(page->Apply());

    auto stored = Reload();
    ASSERT_EQ(stored->GetEntryCount(), 1);
    CEntry& entry = *stored->GetEntryAt(0);
    const struct {
        const wchar_t* key;
        std::wstring value;
    } texts[] = {
        {L"name", L"写真"},
        {L"direction", L"Both"},
        {L"src", W(one)},
        {L"dst", W(two)},
        {L"logfile", W(log)},
        {L"loglocale", L"SJIS"},
        {L"dic", W(root.File("lists/photos.lst"))},
        {L"trush", L"None"},
    };
    // Each failure names its key, converted to UTF-8 for the message.
    for (const auto& [key, value] : texts)
        EXPECT_EQ(Key(entry, key), value) << platform::ToUtf8(key);
    // fastcomp comes from m_fast and copyhiddenfile from m_hidden; these are read as numbers
    // rather than text.
    EXPECT_EQ(entry.GetInt(L"loglevel"), 4);
    EXPECT_EQ(entry.GetInt(L"differencetime"), 3);
    EXPECT_EQ(entry.GetBool(L"fastcomp"), 1);
    EXPECT_EQ(entry.GetBool(L"copyhiddenfile"), 0);
    EXPECT_EQ(entry.GetBool(L"copysystemfile"), 1);
    // Each exclusion is stored as its kind, a comma, then the pattern.
    EXPECT_EQ(Item(entry, L"except", 0), L"file,*.tmp");
    EXPECT_EQ(Item(entry, L"except", 1), L"path,cache/old");
    EXPECT_EQ(Item(entry, L"schedulename", 0), L"スケジュール１");
    EXPECT_EQ(Item(entry, L"interval", 0), L"2");
    EXPECT_EQ(Item(entry, L"input", 0), L"9:05");
    // The daily time 9:05 becomes this timer text: 0, then the minute 5, then the hour 9, then
    // three stars.
    EXPECT_EQ(Item(entry, L"timer", 0), L"0 5 9 * * *");
}

// Two entries on one file list would take each other's items for deletions.
TEST_F(Wizard, AFileListAnotherEntryUsesIsRefused) {
    // The other entry is two-way and already uses the list path the new entry types below.
    CEntry* other = AddStored(L"他", L"Both");
    const std::string list = root.File("lists/shared.lst");
    other->SetString(L"dic", W(list).c_str());
    std::vector<test::SBox> refused;
    auto page = PageDriving([&](CSettingWizard& wizard) {
        PageOf<CSettingWizardName>(wizard, CSettingWizard::PAGE_NAME)->m_bothWays->click();
        wizard.Next();
        auto* dirs = PageOf<CSettingWizardDirectory>(wizard, CSettingWizard::PAGE_DIRECTORY);
        Type(dirs->m_src, QString::fromStdString(root.File("three")));
        Type(dirs->m_dst, QString::fromStdString(root.File("four")));
        // Both directories exist before Next runs, so the one box Next raises is about the list.
        fs::create_directories(root.File("three"));
        fs::create_directories(root.File("four"));
        Type(dirs->m_list, QString::fromStdString(list));
        refused = test::AnswerBoxes([&] { wizard.Next(); });
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_DIRECTORY);
        // Rejecting ends the wizard unaccepted, so the runner returns kCancelled.
        wizard.reject();
    });
    page->AddEntry();
    ASSERT_EQ(refused.size(), 1u);
    // The box names the entry that already uses the list ("used by entry [他]").
    EXPECT_TRUE(refused[0].Text.contains(QStringLiteral("エントリー[他]が使っています")))
        << refused[0].Text.toStdString();
    // The one entry left is the one added above; the cancelled new entry was not kept.
    EXPECT_EQ(settings->GetEntryCount(), 1);
}

TEST_F(Wizard, EditingKeepsTheIdentifierAndDirectionAndATabStaysUntilItsValuesPass) {
    CEntry* stored = AddStored(L"元の名前");
    const std::wstring id = stored->GetObjectID();
    auto page = PageDriving([&](CSettingWizard& wizard) {
        // In edit mode the pages are five tabs; there is no Back, and Next is the finish button
        // from the start.
        EXPECT_FALSE(wizard.BackButton()->isVisible());
        EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("完了(&E)"));
        EXPECT_EQ(wizard.Tabs()->count(), 5);
        auto* name = PageOf<CSettingWizardName>(wizard, CSettingWizard::PAGE_NAME);
        // The object ID is shown inside braces and must survive the edit unchanged.
        EXPECT_EQ(name->m_objectId->text(),
                  QStringLiteral("{%1}").arg(QString::fromStdWString(id)));
        // The direction is fixed once an entry exists, so both direction buttons are disabled.
        EXPECT_FALSE(name->m_oneWay->isEnabled());
        EXPECT_FALSE(name->m_bothWays->isEnabled());
        Type(name->m_name, QStringLiteral("新しい名前"));
        // SelectTab first checks the values on the current tab; the new name passes, so it returns
        // true.
        ASSERT_TRUE(wizard.SelectTab(CSettingWizard::PAGE_MIRRORING));

        auto* options = PageOf<CSettingWizardMirroring>(wizard, CSettingWizard::PAGE_MIRRORING);
        EXPECT_TRUE(options->m_stopAtEmpty->isEnabled());  // one-way
        options->m_tolerance->click();
        Type(options->m_seconds, QStringLiteral("45"));
        // 45 seconds is refused: SelectTab returns false after one box whose text starts with the
        // tolerance label, and the mirroring tab stays current.
        const auto refused =
            test::AnswerBoxes([&] { EXPECT_FALSE(wizard.SelectTab(CSettingWizard::PAGE_EXCEPT)); });
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_TRUE(refused[0].Text.startsWith(QStringLiteral("許容する時間差")))
            << refused[0].Text.toStdString();
        EXPECT_EQ(wizard.Tabs()->currentIndex(), CSettingWizard::PAGE_MIRRORING);
        // 30 passes the same check, and Finish accepts.
        Type(options->m_seconds, QStringLiteral("30"));
        options->m_stopAtEmpty->setChecked(true);
        EXPECT_TRUE(wizard.Finish());
    });
    // EditEntry edits the selected row, so row 0, the stored entry, is selected first.
    page->Select(0);
    page->EditEntry();
    ASSERT_TRUE(page->Apply());
    auto reloaded = Reload();
    ASSERT_EQ(reloaded->GetEntryCount(), 1);
    CEntry& entry = *reloaded->GetEntryAt(0);
    // Editing keeps the entry's object ID and its one-way direction, and leaves src as it was.
    EXPECT_EQ(std::wstring(entry.GetObjectID()), id);
    EXPECT_EQ(Key(entry, L"name"), L"新しい名前");
    EXPECT_EQ(Key(entry, L"direction"), L"1to2");
    EXPECT_EQ(entry.GetInt(L"differencetime"), 30);
    // With stop-at-empty checked, copyatempty is stored as 0.
    EXPECT_EQ(entry.GetBool(L"copyatempty"), 0);
    EXPECT_EQ(Key(entry, L"src"), W(one));
}

TEST_F(Wizard, ACancelledWizardChangesNothingStored) {
    // The stored name is checked after the cancel, both in memory and after Reload.
    AddStored(L"そのまま");
    auto page = PageDriving([&](CSettingWizard& wizard) {
        auto* name = PageOf<CSettingWizardName>(wizard, CSettingWizard::PAGE_NAME);
        Type(name->m_name, QStringLiteral("変えた"));
        // Switching tabs passes the name page's check, so the changed name has been validated
        // before the reject.
        ASSERT_TRUE(wizard.SelectTab(CSettingWizard::PAGE_DIRECTORY));
        wizard.reject();
    });
    page->Select(0);
    page->EditEntry();
    // A rejected wizard leaves the page unmodified and the in-memory name as it was, and Apply
    // then stores the old name.
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Key(*settings->GetEntryAt(0), L"name"), L"そのまま");
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(Key(*Reload()->GetEntryAt(0), L"name"), L"そのまま");
}

TEST_F(Wizard, SwitchingANewEntryBackToOneWayStoresNoFileList) {
    auto page = PageDriving([&](CSettingWizard& wizard) {
        auto* name = PageOf<CSettingWizardName>(wizard, CSettingWizard::PAGE_NAME);
        // Two-way first, so the directory page gets a file list name.
        name->m_bothWays->click();
        wizard.Next();
        auto* dirs = PageOf<CSettingWizardDirectory>(wizard, CSettingWizard::PAGE_DIRECTORY);
        EXPECT_FALSE(dirs->m_list->text().isEmpty());
        Type(dirs->m_src, QString::fromStdString(one));
        Type(dirs->m_dst, QString::fromStdString(two));
        // Back to the name page, then one-way; the next Next shows the directory page again with
        // the list cleared and disabled.
        wizard.Back();
        name->m_oneWay->click();
        wizard.Next();
        EXPECT_TRUE(dirs->m_list->text().isEmpty());
        EXPECT_FALSE(dirs->m_list->isEnabled());
        // The log box off: no log file, UNICODE, every line.
        dirs->m_logOn->click();
        Type(dirs->m_log, QString::fromStdString(root.File("x.log")));
        dirs->m_errorsOnly->setChecked(true);
        // The second click turns logging off, which clears the log file and goes back to Unicode
        // and every line, although errors only was checked while on.
        dirs->m_logOn->click();
        EXPECT_TRUE(dirs->m_log->text().isEmpty());
        EXPECT_TRUE(dirs->m_unicode->isChecked());
        EXPECT_FALSE(dirs->m_errorsOnly->isChecked());
        // From the directory page to mirroring, then on to the schedule page.
        wizard.Next();
        wizard.Next();
        auto* schedules = PageOf<CSettingWizardSchedule>(wizard, CSettingWizard::PAGE_SCHEDULE);
        auto* day = dynamic_cast<CScheduleDayMode*>(schedules->ShownTab());
        ASSERT_NE(day, nullptr);
        // A time is required before the schedule page lets Next through.
        Type(day->m_time, QStringLiteral("23:59"));
        // Schedule to exclusions, then exclusions to confirm.
        wizard.Next();
        wizard.Next();
        EXPECT_EQ(wizard.Current(), CSettingWizard::PAGE_CONFIRM);
        // Next on the confirm page finishes.
        wizard.Next();
    });
    page->AddEntry();
    ASSERT_EQ(settings->GetEntryCount(), 1);
    ASSERT_TRUE(page->Apply());
    auto stored = Reload();
    ASSERT_EQ(stored->GetEntryCount(), 1);
    CEntry& entry = *stored->GetEntryAt(0);
    EXPECT_EQ(Key(entry, L"direction"), L"1to2");
    // A one-way entry stores an empty list, and the log reset stores an empty file, UNICODE and
    // log level 7.
    EXPECT_EQ(Key(entry, L"dic"), L"");
    EXPECT_EQ(Key(entry, L"logfile"), L"");
    EXPECT_EQ(Key(entry, L"loglocale"), L"UNICODE");
    EXPECT_EQ(entry.GetInt(L"loglevel"), 7);
}

TEST_F(Wizard, DirectoryOptionsStoreCredentialsRemovalAndHistory) {
    // A bare entry with only a direction is enough for the dialog; the 2 below selects directory
    // 2.
    CEntry entry;
    entry.SetString(L"direction", L"1to2");
    {
        // The block ends the dialog before its results are read from the entry.
        CDirectoryOption dialog(entry, 2, nullptr);
        // For directory 2 of a one-way entry the history box is enabled but off; the first format
        // is preselected and disabled while history is off.
        EXPECT_TRUE(dialog.m_history->isEnabled());
        EXPECT_FALSE(dialog.m_history->isChecked());
        EXPECT_TRUE(dialog.m_formats[0]->isChecked());
        EXPECT_FALSE(dialog.m_formats[0]->isEnabled());
        // Network on makes the user field required, so accept is refused with one box and the
        // dialog stays open.
        dialog.m_network->click();
        const auto refused = test::AnswerBoxes([&] { dialog.accept(); });
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].Text, QStringLiteral("ユーザーは必ず入力して下さい。"));
        Type(dialog.m_user, QStringLiteral("taro"));
        Type(dialog.m_password, QStringLiteral("secret"));
        dialog.m_ignoreRemovable->setChecked(true);
        // History on with the second format stores dsthistory "2" and dsthistformat
        // "%YYYY%%MM%%DD%".
        dialog.m_history->click();
        dialog.m_formats[1]->click();
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Key(entry, L"dstuser"), L"taro");
    EXPECT_EQ(Key(entry, L"dstpass"), L"secret");
    EXPECT_EQ(Key(entry, L"dstremoval"), L"Ignore");
    EXPECT_EQ(Key(entry, L"dsthistory"), L"2");
    EXPECT_EQ(Key(entry, L"dsthistformat"), L"%YYYY%%MM%%DD%");
    EXPECT_EQ(entry.GetInt(L"dsthistcount"), 0);  // left empty
    {
        // Reopening shows the stored history, format and user.
        CDirectoryOption dialog(entry, 2, nullptr);
        EXPECT_TRUE(dialog.m_history->isChecked());
        EXPECT_TRUE(dialog.m_formats[1]->isChecked());
        EXPECT_EQ(dialog.m_user->text(), QStringLiteral("taro"));
        // A count that is not a number is refused while history is on.
        Type(dialog.m_count, QStringLiteral("abc"));
        const auto refused = test::AnswerBoxes([&] { dialog.accept(); });
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_TRUE(refused[0].Text.startsWith(QStringLiteral("履歴保持個数")));
        // With history off the bad count is no longer checked, and accept passes.
        dialog.m_network->click();  // off: the credentials go
        dialog.m_history->click();  // off: no history
        dialog.accept();
    }
    EXPECT_EQ(Key(entry, L"dstuser"), L"");
    EXPECT_EQ(Key(entry, L"dsthistory"), L"None");
    // Directory 1 and two-way entries have no history.
    entry.SetString(L"direction", L"Both");
    // Directory 1 never has history, and a two-way entry has none on directory 2 either.
    CDirectoryOption side1(entry, 1, nullptr);
    EXPECT_FALSE(side1.m_history->isEnabled());
    CDirectoryOption bothWays(entry, 2, nullptr);
    EXPECT_FALSE(bothWays.m_history->isEnabled());
}

// A hand-edited history form that no control shows is not reset by a dialog the user only looked
// at; setting the history there replaces it.
TEST_F(Wizard, AStoredHistoryTheDialogCannotShowIsKeptUntilTheUserSetsIt) {
    // dsthistory "Date" matches no format button, so the dialog shows history unchecked.
    CEntry entry;
    entry.SetString(L"direction", L"1to2");
    entry.SetString(L"dsthistory", L"Date");
    entry.SetString(L"dsthistformat", L"%YYYY%");
    entry.SetInt(L"dsthistcount", 3);
    {
        CDirectoryOption dialog(entry, 2, nullptr);
        EXPECT_FALSE(dialog.m_history->isChecked());
        // Only the removal option changes; accepting keeps the three history keys as stored.
        dialog.m_ignoreRemovable->setChecked(true);
        dialog.accept();
    }
    EXPECT_EQ(Key(entry, L"dsthistory"), L"Date");
    EXPECT_EQ(Key(entry, L"dsthistformat"), L"%YYYY%");
    EXPECT_EQ(entry.GetInt(L"dsthistcount"), 3);
    EXPECT_EQ(Key(entry, L"dstremoval"), L"Ignore");
    {
        CDirectoryOption dialog(entry, 2, nullptr);
        // Turning history on and choosing the fourth format replaces the hand-written values.
        dialog.m_history->click();
        dialog.m_formats[3]->click();
        dialog.accept();
    }
    EXPECT_EQ(Key(entry, L"dsthistory"), L"4");
    EXPECT_EQ(Key(entry, L"dsthistformat"), L"%WEEK%");
}

TEST_F(Wizard, ExclusionsTakeAFileNameOrAPathBelowEitherDirectory) {
    const std::wstring src = W(one);
    // Chosen files are checked against directory 1 and directory 2, given here.
    CExceptOption dialog(src, W(two), nullptr);
    // By name, a chosen file under directory 1 gives just its last part.
    EXPECT_TRUE(dialog.TakeChosenFile(QString::fromStdString(one + "/Sub/a.txt")));
    EXPECT_EQ(dialog.Pattern(), QStringLiteral("a.txt"));
    dialog.m_byPath->click();
    // By path, the same file gives its path relative to directory 1.
    EXPECT_TRUE(dialog.TakeChosenFile(QString::fromStdString(one + "/Sub/a.txt")));
    EXPECT_EQ(dialog.Pattern(), QStringLiteral("Sub/a.txt"));
    // A file under neither directory is refused with one box, and the pattern keeps its last
    // value.
    const auto refused = test::AnswerBoxes(
        [&] { EXPECT_FALSE(dialog.TakeChosenFile(QStringLiteral("/elsewhere/b.txt"))); });
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Text,
              QStringLiteral("パス名は、ディレクトリ１、２の下を指定して下さい。"));
    EXPECT_EQ(dialog.Pattern(), QStringLiteral("Sub/a.txt"));
    // Back to a file name: the text is cut to its last part.
    dialog.m_byName->click();
    EXPECT_EQ(dialog.Pattern(), QStringLiteral("a.txt"));
    // An empty pattern is refused on accept with one box ("a file or path name must be entered").
    Type(dialog.m_pattern, QString());
    const auto empty = test::AnswerBoxes([&] { dialog.accept(); });
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].Text, QStringLiteral("ファイル／パス名は必ず入力して下さい。"));
}

}  // namespace
