// The entry list page: names of new entries and copies, the column dialog, the board columns,
// and "今すぐ実行"/"今すぐ停止" against a real worker's board row.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "CAuthorization.h"
#include "CDisplaySetting.h"
#include "CMainDialog.h"
#include "CMirroringEngine.h"
#include "CPageMail.h"
#include "CPageService.h"
#include "CPageSetting.h"
#include "CPubEntry.h"
#include "CSLock.h"
#include "CSettingPublish.h"
#include "CSettingWizard.h"
#include "CSharedMemory.h"
#include "EntryNames.h"
#include "TestSupport.h"
#include "settings_test_support.h"
#include "settings_window_fixture.h"

namespace {

using namespace window_test;

// Reads each column's header text in list order, so one comparison checks both which columns show
// and where.
QStringList Headers(const QTreeWidget* list) {
    QStringList titles;
    for (int i = 0; i < list->columnCount(); ++i)
        titles << list->headerItem()->text(i);
    return titles;
}

// Entry list tests with the wizard replaced, so a page's handling of a finished wizard is checked
// without a dialog opening.
class EntryList : public Window {
  protected:
    // A page whose wizard finishes at once, leaving the entry as the page made it.
    std::unique_ptr<CPageSetting> Page() {
        auto page = std::make_unique<CPageSetting>(*settings, nullptr);
        // The runner stands in for the wizard: it records the mode and the entry's name as the
        // page hands them over, and returning 0 tells the page the wizard finished.
        page->SetWizardRunner([this](CEntry& entry, int mode) {
            wizardModes.push_back(mode);
            wizardNames.push_back(Key(entry, L"name"));
            return 0;
        });
        page->Rebuild(true);
        return page;
    }
    // One mode per wizard run, in order; empty means no wizard ran.
    std::vector<int> wizardModes;
    std::vector<std::wstring> wizardNames;
};

TEST_F(EntryList, NewEntriesTakeTheFirstNameAndListThatNoEntryUses) {
    CEntry* first = AddStored(L"設定1");
    CEntry* other = AddStored(L"別の設定");
    // Set after AddStored saved, so only the settings in memory know this list file; the new entry
    // must still avoid it.
    other->SetString(L"dic", ListFileName(2).c_str());
    (void)first;
    auto page = Page();
    page->AddEntry();
    ASSERT_EQ(settings->GetEntryCount(), 3);
    CEntry* added = settings->GetEntryAt(2);
    // Two entries exist, so the new one is the third; neither 設定1 nor list 2 can be chosen, since
    // the first and the other entry hold them.
    EXPECT_EQ(Key(*added, L"name"), L"設定3");
    EXPECT_EQ(Key(*added, L"dic"), ListFileName(3));
    // A new entry comes with one schedule already: its name, an interval of 2 and an empty timer.
    EXPECT_EQ(Item(*added, L"schedulename", 0), L"スケジュール１");
    EXPECT_EQ(Item(*added, L"interval", 0), L"2");
    EXPECT_EQ(Item(*added, L"timer", 0), L"");
    EXPECT_NE(added->GetObjectID(), nullptr);
    EXPECT_EQ(wizardModes, std::vector<int>{CSettingWizard::MODE_NEW});
    // The new entry is selected and marks the page as changed.
    EXPECT_EQ(page->Selected(), 2);
    EXPECT_TRUE(page->IsModified());
    // Only an apply reaches the store.
    EXPECT_EQ(Reload()->GetEntryCount(), 2);
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(Reload()->GetEntryCount(), 3);
}

TEST_F(EntryList, CopiesAreNumberedAndGetTheirOwnIdentifierAndList) {
    struct Case {
        std::wstring source;
        std::wstring first, second;
    };
    // Longer than 110 characters, so a copy's name keeps only the first 110 before the suffix; a
    // short name such as Backup keeps all of it.
    const std::wstring longName(130, L'長');
    const Case cases[] = {
        {L"Backup", L"Backup コピー(1)", L"Backup コピー(2)"},
        {longName, longName.substr(0, 110) + L" コピー(1)",
         longName.substr(0, 110) + L" コピー(2)"},
    };
    for (const Case& c : cases) {
        // Each case starts again from one stored entry, while wizardModes keeps growing across the
        // cases.
        settings->ClearEntry();
        CEntry* source = AddStored(c.source);
        source->SetString(L"dic", ListFileName(1).c_str());
        auto page = Page();
        // Selecting the source before each copy makes both copies come from it; the second takes
        // the next number, (2), and the next free list file, 3.
        page->Select(0);
        page->CopyEntry();
        page->Select(0);
        page->CopyEntry();
        ASSERT_EQ(settings->GetEntryCount(), 3);
        EXPECT_EQ(Key(*settings->GetEntryAt(1), L"name"), c.first);
        EXPECT_EQ(Key(*settings->GetEntryAt(2), L"name"), c.second);
        EXPECT_EQ(Key(*settings->GetEntryAt(1), L"dic"), ListFileName(2));
        EXPECT_EQ(Key(*settings->GetEntryAt(2), L"dic"), ListFileName(3));
        // A copy gets its own object identifier but keeps the source's directories.
        EXPECT_NE(std::wstring(settings->GetEntryAt(1)->GetObjectID()), source->GetObjectID());
        EXPECT_EQ(Key(*settings->GetEntryAt(1), L"src"), W(one));
    }
    // Copies open the wizard in edit mode, unlike a new entry.
    EXPECT_EQ(wizardModes.back(), CSettingWizard::MODE_EDIT);
}

TEST_F(EntryList, AWizardThatIsCancelledAddsNothing) {
    AddStored(L"e");
    auto page = std::make_unique<CPageSetting>(*settings, nullptr);
    // A wizard that changes the name and then cancels; the name staying e shows the page throws
    // away what the wizard did to the entry.
    page->SetWizardRunner([](CEntry& entry, int) {
        entry.SetString(L"name", L"変更");
        return CSettingWizard::kCancelled;
    });
    page->AddEntry();
    page->Select(0);
    page->CopyEntry();
    // Add, copy and edit all run the cancelled wizard; none leaves an extra entry, a changed name
    // or a modified page.
    page->EditEntry();
    ASSERT_EQ(settings->GetEntryCount(), 1);
    EXPECT_EQ(Key(*settings->GetEntryAt(0), L"name"), L"e");
    EXPECT_FALSE(page->IsModified());
}

TEST_F(EntryList, MovingAndDeletingKeepTheSelectionAndTheButtonsFollow) {
    for (const wchar_t* name : {L"a", L"b", L"c"})
        AddStored(name);
    auto page = Page();
    EXPECT_EQ(page->Selected(), 0);
    EXPECT_FALSE(page->UpButton()->isEnabled());
    EXPECT_FALSE(page->Command(CPageSetting::CMD_UP)->isEnabled());
    EXPECT_TRUE(page->DownButton()->isEnabled());
    // Moving a down swaps it with b, and the selection moves with it to index 1.
    page->MoveDown();
    EXPECT_EQ(page->Selected(), 1);
    EXPECT_EQ(Key(*settings->GetEntryAt(1), L"name"), L"a");
    page->Select(2);
    // On the last entry the down button and its command are off together.
    EXPECT_FALSE(page->DownButton()->isEnabled());
    EXPECT_FALSE(page->Command(CPageSetting::CMD_DOWN)->isEnabled());
    // Yes deletes c at index 2; two entries remain and the selection falls to the new last one,
    // index 1.
    const auto boxes = test::AnswerBoxes([&] { page->DeleteEntry(); }, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("削除します。よろしいですか？"));
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Warning);
    ASSERT_EQ(settings->GetEntryCount(), 2);
    EXPECT_EQ(page->Selected(), 1);  // the last one
    // No: nothing goes.
    (void)test::AnswerBoxes([&] { page->DeleteEntry(); }, QMessageBox::No);
    EXPECT_EQ(settings->GetEntryCount(), 2);
    // One entry: neither up nor down.
    settings->RemoveEntry(0);
    page->Rebuild(false);
    EXPECT_FALSE(page->UpButton()->isEnabled());
    EXPECT_FALSE(page->DownButton()->isEnabled());
    EXPECT_TRUE(page->EditButton()->isEnabled());
    settings->RemoveEntry(0);
    page->Rebuild(false);
    // With no entries nothing can be edited, deleted or copied.
    EXPECT_FALSE(page->EditButton()->isEnabled());
    EXPECT_FALSE(page->DeleteButton()->isEnabled());
    EXPECT_FALSE(page->Command(CPageSetting::CMD_COPY)->isEnabled());
}

TEST_F(EntryList, AddingStopsAt256Entries) {
    // The settings are filled to the limit directly, past the page, with entries that have no
    // name.
    for (int i = 0; i < CIniControl::kMaxEntries; ++i) {
        auto entry = std::make_unique<CEntry>();
        ASSERT_EQ(entry->AllocateUuid(), 0);
        settings->AddEntry(entry.release());
    }
    auto page = Page();
    EXPECT_FALSE(page->AddButton()->isEnabled());
    EXPECT_FALSE(page->Command(CPageSetting::CMD_ADD)->isEnabled());
    EXPECT_FALSE(page->Command(CPageSetting::CMD_COPY)->isEnabled());
    // Calling the commands anyway adds nothing and never starts the wizard.
    page->AddEntry();
    page->CopyEntry();
    EXPECT_EQ(settings->GetEntryCount(), CIniControl::kMaxEntries);
    EXPECT_TRUE(wizardModes.empty());
}

TEST_F(EntryList, TheColumnDialogChoosesTheColumnsAndTheirPlaces) {
    AddStored(L"e");
    auto page = Page();
    QTreeWidget* list = page->List();
    EXPECT_EQ(Headers(list), (QStringList{"名称", "ディレクトリ１", "ディレクトリ２",
                                          "次回予定日時", "最終開始日時", "最終終了日時"}));
    // Widths are kept in the store's units; the list may show them wider for a wider font.
    EXPECT_EQ(settings->GetColumnAt(0)->width, 100);
    EXPECT_EQ(settings->GetColumnAt(2)->width, 173);
    EXPECT_GE(list->columnWidth(0), 100);
    // The two directory columns start equally wide, which the reset at the end is checked against.
    EXPECT_EQ(list->columnWidth(1), list->columnWidth(2));
    // Widened by 40 in the list only, before the dialog opens, to see whether that width stays
    // with its column.
    const int widened = list->columnWidth(2) + 40;
    list->setColumnWidth(2, widened);

    (void)test::AnswerDialog([&] { page->DisplaySettings(); },
                             [](QDialog* dialog, int) {
                                 // Box n stands for store column n-1: clearing box 2 hides ディレクトリ１
                                 // (column 1) and checking box 7 shows 処理状況 (column 6), as the
                                 // headers and the arrays below bear out.
                                 auto* columns = qobject_cast<CDisplaySetting*>(dialog);
                                 ASSERT_NE(columns, nullptr);
                                 EXPECT_TRUE(columns->Box(2)->isChecked());
                                 EXPECT_FALSE(columns->Box(7)->isChecked());
                                 columns->Box(2)->setChecked(false);
                                 columns->Box(7)->setChecked(true);
                                 columns->accept();
                             });
    EXPECT_EQ(Headers(list), (QStringList{"名称", "ディレクトリ２", "次回予定日時", "最終開始日時",
                                          "最終終了日時", "処理状況"}));
    // The width read before the dialog stays with its column; a new one gets its default.
    EXPECT_NEAR(list->columnWidth(1), widened, 1);
    EXPECT_GE(list->columnWidth(5), 300);
    // The hidden column 1 has position 0 and each later column moves up one: column 2 to 1, column
    // 3 to 2, and so on to column 6 at 5.
    const int positions[] = {0, 0, 1, 2, 3, 4, 5};
    const bool shown[] = {true, false, true, true, true, true, true};
    for (int c = 0; c < CIniControl::kColumnCount; ++c) {
        EXPECT_EQ(settings->GetColumnAt(c)->visible, shown[c]) << c;
        EXPECT_EQ(settings->GetColumnAt(c)->position, positions[c]) << c;
    }
    EXPECT_EQ(page->Selected(), 0);

    // Kept in the store with the window state (a hidden column without a width), and read
    // back by the next window.
    ASSERT_TRUE(page->SaveColumns());
    // The hidden column is stored with width 0.
    EXPECT_EQ(settings->GetColumnAt(1)->width, 0);
    auto stored = Reload();
    // A page built on the reloaded store shows the same columns, in the same order and width.
    CPageSetting next(*stored, nullptr);
    EXPECT_EQ(Headers(next.List()), Headers(list));
    EXPECT_NEAR(next.List()->columnWidth(1), widened, 1);

    // Back to the defaults after the question.
    const auto boxes = test::AnswerBoxes([&] { page->ResetDisplay(); }, QMessageBox::Ok);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("表示設定を初期値に戻します。よろしいですか？"));
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Question);
    EXPECT_EQ(Headers(list), (QStringList{"名称", "ディレクトリ１", "ディレクトリ２",
                                          "次回予定日時", "最終開始日時", "最終終了日時"}));
    EXPECT_EQ(list->columnWidth(1), list->columnWidth(2));
    EXPECT_LT(list->columnWidth(2), widened);
}

TEST_F(EntryList, AnEntryWithoutABoardRowShowsNoState) {
    AddStored(L"e");
    // The default headers cover columns 0 to 5; this turns on column 6 as well, so the item has a
    // column 6 to read below.
    for (int c : {1, 2, 3, 4, 5, 6})
        (void)settings->SetColumnAt(c, 1, c, 0);
    auto page = Page();
    page->show();
    page->Refresh();
    QTreeWidgetItem* item = page->List()->topLevelItem(0);
    // Columns 3 to 5 hold the three times; without a row each shows the placeholder, and the state
    // column stays empty.
    for (int column : {3, 4, 5})
        EXPECT_EQ(item->text(column), QStringLiteral("----/--/-- --:--:--")) << column;
    EXPECT_EQ(item->text(6), QString());
    EXPECT_FALSE(page->Command(CPageSetting::CMD_RUN)->isEnabled());
    EXPECT_FALSE(page->Command(CPageSetting::CMD_STOP)->isEnabled());
}

// A real worker serves the entry's row: a run is held inside its file list's opening (the
// process-wide lock every list takes), so the row stays "running" for as long as the test needs.
TEST_F(EntryList, RunAndStopFollowTheStateOfARealWorker) {
    // Both directions, a list file of its own in the temp root and one file in directory one, so a
    // run has something to do.
    CEntry* entry = AddStored(L"両方向", L"Both");
    entry->SetString(L"dic", W(root.File("list.db")).c_str());
    entry->SetBool(L"fastcomp", 1);
    test::WriteFile(fs::path(one) / "a.txt", "a");
    for (int c : {1, 2, 3, 4, 5, 6})
        (void)settings->SetColumnAt(c, 1, c, 0);
    auto page = Page();
    page->show();
    // Reads the entry's board row as another program would; -1 when no row can be opened.
    auto row = [&] {
        CSettingPublish publish(entry->GetObjectID());
        return publish.Open() == 0 ? publish.GetEntryStatus() : -1;
    };
    // Recomputes the buttons before reading one, since the row's state changes on the worker's
    // thread, not through the page.
    auto enabled = [&](CPageSetting::COMMAND command) {
        page->UpdateButtons();
        return page->Command(command)->isEnabled();
    };

    CMirroringEngine worker(entry->GetObjectID());
    ASSERT_EQ(worker.SetEntry(entry), 0);
    worker.Start();
    // Polls until the worker has published its row as waiting.
    ASSERT_TRUE(test::Eventually([&] { return row() == CPubEntry::STATUS_WAITING; }));
    EXPECT_TRUE(enabled(CPageSetting::CMD_RUN));
    EXPECT_FALSE(enabled(CPageSetting::CMD_STOP));

    CSLock* lists = CSingletonLock::getInstance();
    // Taken before RunNow, so the run blocks while opening its file list and the row stays running
    // until UnLock below.
    lists->Lock();
    page->RunNow();
    ASSERT_TRUE(test::Eventually([&] { return row() == CPubEntry::STATUS_RUNNING; }));
    EXPECT_FALSE(enabled(CPageSetting::CMD_RUN));
    EXPECT_TRUE(enabled(CPageSetting::CMD_STOP));
    page->Refresh();
    QTreeWidgetItem* item = page->List()->topLevelItem(0);
    // Column 4, the last start, now shows a time.
    EXPECT_NE(item->text(4), QStringLiteral("----/--/-- --:--:--"));

    // The stop is asked for while the run is still held; only then is the lock let go, so the run
    // can end and the row return to waiting.
    page->StopNow();
    lists->UnLock();
    ASSERT_TRUE(test::Eventually([&] { return row() == CPubEntry::STATUS_WAITING; }));
    EXPECT_TRUE(enabled(CPageSetting::CMD_RUN));
    EXPECT_FALSE(enabled(CPageSetting::CMD_STOP));
    page->Refresh();
    // Column 5, the last end, is filled once the run is over.
    EXPECT_NE(item->text(5), QStringLiteral("----/--/-- --:--:--"));

    // The end flag set before End makes the worker quit; its row then leaves the waiting state,
    // and both commands go off.
    worker.SetEndFlag(1);
    worker.End();
    ASSERT_TRUE(test::Eventually([&] { return row() != CPubEntry::STATUS_WAITING; }));
    EXPECT_FALSE(enabled(CPageSetting::CMD_RUN));
    EXPECT_FALSE(enabled(CPageSetting::CMD_STOP));
}

// A row whose lock another thread keeps (a hung engine) reads as no row; the window goes on.
TEST_F(EntryList, ARowWhoseLockStaysTakenShowsNoStateAndHaltsNothing) {
    CEntry* entry = AddStored(L"e");
    CSharedMemory row(entry->GetObjectID(), static_cast<long>(CPubEntry::kSize));
    ASSERT_EQ(row.Create(), 0);
    // A waiting row made directly, with no worker behind it; the run command follows this state
    // alone.
    CPubEntry(row.Lock()).SetEntryStatus(CPubEntry::STATUS_WAITING);
    row.UnLock();
    auto page = Page();
    EXPECT_TRUE(page->Command(CPageSetting::CMD_RUN)->isEnabled());

    std::atomic<bool> held = false, release = false;
    // A second handle to the same row locks it from another thread and holds it until `release` is
    // set.
    std::thread holder([&] {
        CSharedMemory other(entry->GetObjectID(), static_cast<long>(CPubEntry::kSize));
        ASSERT_EQ(other.Open(), 0);
        ASSERT_NE(other.Lock(), nullptr);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        other.UnLock();
    });
    ASSERT_TRUE(test::Eventually([&] { return held.load(); }));
    // With the lock held, UpdateButtons and Refresh still return and read the row as absent, so
    // run is off.
    page->UpdateButtons();
    page->Refresh();
    EXPECT_FALSE(page->Command(CPageSetting::CMD_RUN)->isEnabled());
    release = true;
    holder.join();
    page->UpdateButtons();
    // Once the lock is free again, the same waiting row enables run.
    EXPECT_TRUE(page->Command(CPageSetting::CMD_RUN)->isEnabled());
}

TEST_F(EntryList, ASecondWindowOfTheSameUserIsRefused) {
    CMainDialog first;
    // The first window holds its claim for as long as it lives, so a second one of the same user
    // is refused.
    ASSERT_TRUE(first.Claim());
    CMainDialog second;
    EXPECT_FALSE(second.Claim());
}

}  // namespace

namespace {

using namespace window_test;

// Main window tests use the window fixture unchanged.
class MainWindow : public Window {};

// Without a stored password the password dialog comes first; OK stores it, Cancel ends.
TEST_F(MainWindow, TheFirstStartAsksForThePasswordAndStoresIt) {
    {
        CMainDialog window;
        (void)window.Load();
        // Rejecting the password dialog makes FirstRun return false, and no message box appears.
        const auto boxes = test::AnswerDialog([&] { EXPECT_FALSE(window.FirstRun()); },
                                              [](QDialog* dialog, int) { dialog->reject(); });
        EXPECT_TRUE(boxes.empty());
    }
    CMainDialog window;
    (void)window.Load();
    (void)test::AnswerDialog([&] { EXPECT_TRUE(window.FirstRun()); },
                             [](QDialog* dialog, int) {
                                 auto* password = qobject_cast<CAuthorization*>(dialog);
                                 ASSERT_NE(password, nullptr);
                                 password->Password()->setText(QStringLiteral("秘密"));
                                 // OK stays off until the confirmation matches the password.
                                 EXPECT_FALSE(password->OkButton()->isEnabled());
                                 password->Confirmation()->setText(QStringLiteral("秘密"));
                                 EXPECT_TRUE(password->OkButton()->isEnabled());
                                 password->accept();
                             });
    // Only the password and the window state are stored yet (no entries: Load says -1).
    CIniControl stored(&account);
    (void)stored.Load(0);
    // The accepted password is in the store right after FirstRun, while the entry page still
    // counts as changed.
    EXPECT_EQ(std::wstring(stored.GetPassword()), L"秘密");
    EXPECT_TRUE(window.EntryPage()->IsModified());
    // Stored now: no question the next time.
    CMainDialog next;
    (void)next.Load();
    // No AnswerDialog here: a password dialog would block, so FirstRun returning shows that no
    // question was asked.
    EXPECT_TRUE(next.FirstRun());
}

// The service page follows the service's state; a start or stop runs off the window's thread.
TEST_F(MainWindow, TheServicePageShowsTheStateAndStartsAndStops) {
    std::atomic<int> state = 1;
    std::atomic<bool> offThread = false;
    const auto window = std::this_thread::get_id();
    // State, start and stop calls: the state is read from `state`; the start notes whether it ran
    // off the window's thread and sets 4, the running state; the stop fails with -1.
    CPageService page({[&] { return state.load(); },
                       [&] {
                           offThread = std::this_thread::get_id() != window;
                           state = 4;
                           return 0;
                       },
                       [&] { return -1; }},
                      nullptr);
    page.show();
    EXPECT_EQ(page.StateText()->text(), QStringLiteral("Sorvaneサービスは停止中です。"));
    EXPECT_EQ(page.StartButton()->text(), QStringLiteral("Sorvaneサービスを起動(&T)"));
    EXPECT_TRUE(page.StartButton()->isEnabled());
    EXPECT_FALSE(page.StopButton()->isEnabled());
    // The checks after click() rely on the start having finished and the page having updated by
    // the time click returns.
    page.StartButton()->click();
    EXPECT_TRUE(offThread);
    EXPECT_EQ(page.StateText()->text(), QStringLiteral("Sorvaneサービスは起動中です。"));
    EXPECT_FALSE(page.StartButton()->isEnabled());
    EXPECT_TRUE(page.StopButton()->isEnabled());
    // A failed stop leaves the page as it was.
    state = -1;
    page.StopButton()->click();
    EXPECT_TRUE(page.StopButton()->isEnabled());
}

TEST_F(MainWindow, ApplyIsOfferedWhileAPageHoldsChanges) {
    AddStored(L"e");
    CMainDialog window;
    (void)window.Load();
    EXPECT_FALSE(window.ApplyButton()->isEnabled());
    // One click on the send box is a change and turns Apply on.
    window.MailPage()->m_send->click();
    EXPECT_TRUE(window.ApplyButton()->isEnabled());
    window.MailPage()->m_send->click();
    window.MailPage()->Load();
    // After the second click and a reload, changing the subject is again a change that keeps Apply
    // on.
    window.MailPage()->m_subject->setText(QStringLiteral("件名"));
    EXPECT_TRUE(window.ApplyButton()->isEnabled());
    // The mail page refuses (no server): the apply stops there and shows that page.
    window.MailPage()->m_send->setChecked(true);
    (void)test::AnswerBoxes([&] { EXPECT_FALSE(window.Apply()); });
    // The refused apply makes the mail page current and leaves Apply on; AnswerBoxes answers the
    // box it shows.
    EXPECT_EQ(window.Tabs()->currentWidget(), window.MailPage());
    EXPECT_TRUE(window.ApplyButton()->isEnabled());
}

TEST_F(MainWindow, ACancelledPasswordDialogKeepsThePreviousPassword) {
    ASSERT_EQ(settings->SetPassword(L"old"), 0);
    CAuthorization dialog(*settings, nullptr);
    dialog.Password()->setText(QStringLiteral("new"));
    dialog.Confirmation()->setText(QStringLiteral("new"));
    // Rejecting leaves the stored password as it was.
    dialog.reject();
    EXPECT_EQ(std::wstring(settings->GetPassword()), L"old");
}

// Closing the window keeps its place and the columns, and no entry change that was not applied.
TEST_F(MainWindow, ClosingKeepsThePlaceButNoUnappliedEntry) {
    AddStored(L"e");
    QSize wanted;
    {
        CMainDialog window;
        (void)window.Load();
        window.RestorePlace();
        window.show();
        // A size above the minimum, so the window is not clamped and the stored width and height
        // can be compared exactly.
        wanted = window.minimumSize() + QSize(60, 40);
        window.setGeometry(QRect(QPoint(40, 50), wanted));
        // Changed in memory only; reject closes the window without applying it.
        window.Settings().GetEntryAt(0)->SetString(L"name", L"未適用");
        window.reject();
    }
    auto stored = Reload();
    // The stored place is a rectangle; its width is right minus left and its height bottom minus
    // top.
    const RECT* place = stored->GetWindowRect();
    EXPECT_EQ(place->right - place->left, wanted.width());
    EXPECT_EQ(place->bottom - place->top, wanted.height());
    EXPECT_EQ(Key(*stored->GetEntryAt(0), L"name"), L"e");
    CMainDialog next;
    (void)next.Load();
    // A new window restores the same size from the store.
    next.RestorePlace();
    EXPECT_EQ(next.geometry().size(), wanted);
}

}  // namespace
