// The schedule editor: what each tab stores, how it reads the stored forms back (older forms
// included), and the page's rules for choosing, adding, renaming, deleting and checking.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <string>

#include "CEntry.h"
#include "CScheduleDayMode.h"
#include "CScheduleFulltimeMode.h"
#include "CScheduleHourMode.h"
#include "CScheduleMonthMode.h"
#include "CScheduleName.h"
#include "CScheduleWeekMode.h"
#include "CSettingWizardSchedule.h"
#include "settings_test_support.h"

namespace {

// The four strings of one schedule slot as stored in the entry. The defaulted == compares all
// four, so EXPECT_EQ reports whole slots.
struct SSlotText {
    std::wstring name, timer, interval, input;
    bool operator==(const SSlotText&) const = default;
};

// Reads slot i from the lists schedulename, timer, interval and input. A missing value reads as
// empty, so a slot that is short in some list compares with empty strings.
SSlotText Slot(CEntry& entry, int i) {
    auto text = [&](const wchar_t* key) {
        const wchar_t* value = entry.GetString(key, i);
        return std::wstring(value != nullptr ? value : L"");
    };
    return {text(L"schedulename"), text(L"timer"), text(L"interval"), text(L"input")};
}

// SetTimerAt takes name, timer, input, interval, while SSlotText holds interval before input, so
// the arguments are reordered here. A null return fails the test.
void PutSlot(CEntry& entry, int i, const SSlotText& slot) {
    ASSERT_NE(entry.SetTimerAt(i, slot.name.c_str(), slot.timer.c_str(), slot.input.c_str(),
                               slot.interval.c_str()),
              nullptr);
}

// A page over an entry, shown the way the wizard shows it.
class SchedulePage : public ::testing::Test {
  protected:
    // The page gets no CIniControl here; only the entry is edited.
    void Show() {
        m_page.SetEntry(nullptr, &m_entry);
        m_page.show();
    }
    // Casts the shown tab to the expected class. A different tab, or none, gives null, fails the
    // expectation, and null is still returned.
    template <class Tab>
    Tab* Shown() {
        auto* tab = dynamic_cast<Tab*>(m_page.ShownTab());
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // m_entry is declared before m_page, so it is built first and destroyed after the page that
    // points to it.
    CEntry m_entry;
    CSettingWizardSchedule m_page{nullptr};
};

// Each kind and choice: the strings a tab stores, and the same controls again when read back.
TEST_F(SchedulePage, EachKindStoresItsFormsAndReadsThemBack) {
    // Slot 0 starts as a new daily schedule: empty timer and input, interval "2". Across the cases
    // the interval is the tab index: 0 monthly, 1 weekly, 2 daily, 3 hourly, 4 the start/never
    // tab.
    PutSlot(m_entry, 0, {L"s", L"", L"2", L""});
    Show();
    struct SCase {
        const char* what;
        int kind;
        std::function<void(CScheduleTab*)> fill;
        SSlotText stored;
    };
    const SCase cases[] = {
        {"daily",
         2,
         [](CScheduleTab* t) { test::Type(static_cast<CScheduleDayMode*>(t)->m_time, "9:05"); },
         {L"s", L"0 5 9 * * *", L"2", L"9:05"}},
        {"daily, unreadable time",
         2,
         [](CScheduleTab* t) { test::Type(static_cast<CScheduleDayMode*>(t)->m_time, "9:5"); },
         {L"s", L"0 * * * * *", L"2", L"9:5"}},
        {"weekly",
         1,
         [](CScheduleTab* t) {
             auto* week = static_cast<CScheduleWeekMode*>(t);
             // Input stores the time, then one 0, then one flag per checkbox in order. Boxes 1 and
             // 5 set the third and seventh fields, and the timer's last field becomes "1,5".
             for (int i = 0; i < 7; ++i)
                 week->m_weekdays[i]->setChecked(i == 1 || i == 5);
             test::Type(week->m_time, "22:30");
         },
         {L"s", L"0 30 22 * * 1,5", L"1", L"22:30\t0\t0\t1\t0\t0\t0\t1\t0"}},
        {"weekly, no day",
         1,
         [](CScheduleTab* t) {
             auto* week = static_cast<CScheduleWeekMode*>(t);
             for (QCheckBox* box : week->m_weekdays)
                 box->setChecked(false);
             // With no day checked, the timer ends in an empty field ("0 0 1 * * "); Validate
             // later refuses such a slot.
             test::Type(week->m_time, "1:00");
         },
         {L"s", L"0 0 1 * * ", L"1", L"1:00\t0\t0\t0\t0\t0\t0\t0\t0"}},
        {"monthly",
         0,
         [](CScheduleTab* t) {
             auto* month = static_cast<CScheduleMonthMode*>(t);
             // Boxes 0 and 6 give months "1,7", counted from 1. Input prefixes that list with M.
             for (int i = 0; i < 12; ++i)
                 month->m_months[i]->setChecked(i == 0 || i == 6);
             test::Type(month->m_days, "5,10,25-31");
             test::Type(month->m_time, "3:00");
         },
         {L"s", L"0 0 3 5,10,25-31 1,7 *", L"0", L"M1,7\t5,10,25-31\t3:00"}},
        {"every minute",
         3,
         [](CScheduleTab* t) { static_cast<CScheduleHourMode*>(t)->m_everyMinute->click(); },
         {L"s", L"0 * * * * *", L"3", L"0\t0\t"}},
        {"every 20 minutes",
         3,
         [](CScheduleTab* t) {
             auto* hour = static_cast<CScheduleHourMode*>(t);
             hour->m_everyN->click();
             // N=20 expands to minutes 0,20,40 in the timer; input stores choice 1 and "T20".
             test::Type(hour->m_n, "20");
         },
         {L"s", L"0 0,20,40 * * * *", L"3", L"1\tT20\t"}},
        {"given minutes",
         3,
         [](CScheduleTab* t) {
             auto* hour = static_cast<CScheduleHourMode*>(t);
             hour->m_given->click();
             // Given minutes store choice 2 and the list as typed in the third input field.
             test::Type(hour->m_minutes, "5,35");
         },
         {L"s", L"0 5,35 * * * *", L"3", L"2\t0\t5,35"}},
        {"at start",
         4,
         [](CScheduleTab* t) { static_cast<CScheduleFulltimeMode*>(t)->m_atStart->click(); },
         {L"s", L"S", L"4", L"S"}},
        {"never",
         4,
         [](CScheduleTab* t) { static_cast<CScheduleFulltimeMode*>(t)->m_never->click(); },
         {L"s", L"N", L"4", L"N"}},
    };
    // All cases reuse slot 0, each starting from what the previous case stored.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_page.SelectTab(c.kind);
        CScheduleTab* tab = m_page.ShownTab();
        // Tab(kind) is the page's own tab for that index, so the shown tab must be that exact
        // object.
        ASSERT_EQ(tab, m_page.Tab(c.kind));
        c.fill(tab);
        m_page.SelectSchedule(0);  // stores the shown tab, then shows the slot again
        EXPECT_EQ(Slot(m_entry, 0), c.stored);
        ASSERT_EQ(m_page.ShownTab(), m_page.Tab(c.kind));
        EXPECT_EQ(m_page.m_tabs->currentIndex(), c.kind);
        // Read back into the controls: storing them again gives the same strings.
        SScheduleSlot again = m_page.ShownTab()->MakeSlot();
        // Storing again from the read-back controls gives the same strings. Even the unreadable
        // "9:5" keeps its input and its "0 * * * * *" timer.
        EXPECT_EQ(again.timer, c.stored.timer);
        EXPECT_EQ(again.input, c.stored.input);
    }
}

// Older inputs: monthly "1,15\t08:00" has no M part and reads as all twelve months. For hourly
// "1\tN", the N shown follows the step of the timer's minute list (0,30 gives 30, and 0,2,4 gives
// 2), not the input's second field.
TEST_F(SchedulePage, OlderFormsReadBack) {
    PutSlot(m_entry, 0, {L"month", L"0 0 8 1,15 * *", L"0", L"1,15\t08:00"});
    PutSlot(m_entry, 1, {L"hour", L"0 0,30 * * * *", L"3", L"1\t3"});
    PutSlot(m_entry, 2, {L"hour 2", L"0 0,2,4 * * * *", L"3", L"1\t0"});
    Show();
    auto* month = Shown<CScheduleMonthMode>();
    for (QCheckBox* box : month->m_months)
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(month->m_days->text(), "1,15");
    EXPECT_EQ(month->m_time->text(), "08:00");

    m_page.SelectSchedule(1);
    auto* hour = Shown<CScheduleHourMode>();
    EXPECT_TRUE(hour->m_everyN->isChecked());
    EXPECT_EQ(hour->m_n->text(), "30");
    EXPECT_TRUE(hour->m_n->isEnabled());
    EXPECT_FALSE(hour->m_minutes->isEnabled());
    m_page.SelectSchedule(2);
    EXPECT_EQ(Shown<CScheduleHourMode>()->m_n->text(), "2");
    // Looked at, not changed: both stay exactly as stored.
    m_page.SelectSchedule(0);
    // Showing older forms and leaving them must not rewrite them.
    EXPECT_EQ(Slot(m_entry, 0), (SSlotText{L"month", L"0 0 8 1,15 * *", L"0", L"1,15\t08:00"}));
    EXPECT_EQ(Slot(m_entry, 1), (SSlotText{L"hour", L"0 0,30 * * * *", L"3", L"1\t3"}));
}

// An empty timer opens on the daily tab (index 2) with an empty time. Validate returns -1 after
// one required-time box.
TEST_F(SchedulePage, NewEntryOpensOnTheDailyTabAndRequiresTheTime) {
    PutSlot(m_entry, 0, {L"スケジュール１", L"", L"2", L""});
    Show();
    EXPECT_EQ(m_page.m_names->currentText(), "スケジュール１");
    EXPECT_EQ(m_page.m_tabs->currentIndex(), 2);
    EXPECT_EQ(Shown<CScheduleDayMode>()->m_time->text(), "");
    int result = 0;
    const auto boxes = test::AnswerBoxes([&] { result = m_page.Validate(); });
    EXPECT_EQ(result, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "時刻は必ず入力して下さい。");
}

// SelectTab shows the weekly defaults, 00:00 with every day, and writes nothing. Leaving the slot
// stores the weekly form, with all days as "0,1,2,3,4,5,6".
TEST_F(SchedulePage, AnotherTabShowsItsDefaultsAndStoresItsKind) {
    PutSlot(m_entry, 0, {L"a", L"0 5 9 * * *", L"2", L"9:05"});
    PutSlot(m_entry, 1, {L"b", L"S", L"4", L"S"});
    Show();
    m_page.SelectTab(1);
    auto* week = Shown<CScheduleWeekMode>();
    EXPECT_EQ(week->m_time->text(), "00:00");
    for (QCheckBox* box : week->m_weekdays)
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(Slot(m_entry, 0).interval, L"2");  // nothing stored yet
    m_page.SelectSchedule(1);
    EXPECT_EQ(Slot(m_entry, 0), (SSlotText{L"a", L"0 0 0 * * 0,1,2,3,4,5,6", L"1",
                                           L"00:00\t0\t1\t1\t1\t1\t1\t1\t1"}));
}

// Deleting the only slot does nothing. The new-name dialog refuses an empty name in a box with no
// icon, then opens again for attempt 1.
TEST_F(SchedulePage, AddRenameDelete) {
    PutSlot(m_entry, 0, {L"only", L"0 5 9 * * *", L"2", L"9:05"});
    Show();
    m_page.DeleteSchedule();  // the last one stays
    EXPECT_EQ(m_entry.GetCount(L"schedulename"), 1);

    // "新規": an empty name is refused without an icon, then a name is given.
    const auto boxes = test::AnswerDialog([&] { m_page.m_new->click(); },
                                          [](QDialog* dialog, int attempt) {
                                              auto* name = static_cast<CScheduleName*>(dialog);
                                              if (attempt == 0) {
                                                  name->accept();
                                                  return;
                                              }
                                              name->m_name->setText(QStringLiteral("夜"));
                                              name->accept();
                                          });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "スケジュール名は必ず入力して下さい。");
    EXPECT_EQ(boxes[0].Icon, QMessageBox::NoIcon);
    // The new slot is appended as index 1, daily with empty strings, and becomes current.
    ASSERT_EQ(m_entry.GetCount(L"schedulename"), 2);
    EXPECT_EQ(Slot(m_entry, 1), (SSlotText{L"夜", L"", L"2", L""}));
    EXPECT_EQ(m_page.m_names->currentIndex(), 1);
    EXPECT_EQ(m_page.Current(), 1);

    // "名前変更" keeps the schedule string, kind and state.
    m_page.SelectSchedule(0);
    m_page.m_names->setCurrentIndex(0);
    (void)test::AnswerDialog([&] { m_page.m_rename->click(); },
                             [](QDialog* dialog, int) {
                                 auto* name = static_cast<CScheduleName*>(dialog);
                                 // The rename dialog starts with the current name.
                                 EXPECT_EQ(name->m_name->text(), "only");
                                 name->m_name->setText(QStringLiteral("朝"));
                                 name->accept();
                             });
    EXPECT_EQ(Slot(m_entry, 0), (SSlotText{L"朝", L"0 5 9 * * *", L"2", L"9:05"}));
    EXPECT_EQ(m_page.m_names->itemText(0), "朝");

    // "削除" of the last item selects the one before it.
    m_page.m_names->setCurrentIndex(1);
    m_page.SelectSchedule(1);
    // Slot 1 is the last, so deleting it makes slot 0 current.
    m_page.m_delete->click();
    ASSERT_EQ(m_entry.GetCount(L"schedulename"), 1);
    EXPECT_EQ(Slot(m_entry, 0).name, L"朝");
    EXPECT_EQ(m_page.Current(), 0);
    EXPECT_EQ(m_page.m_names->count(), 1);
}

// Validate walks the slots in order. Slot 0 passes and slot 1 has no interval, so it is skipped.
// Slot 2, weekly with no day, is refused, and the page moves to it. Slot 3's empty time is never
// reached, hence a single box.
TEST_F(SchedulePage, CheckStopsOnTheFirstRefusedSchedule) {
    PutSlot(m_entry, 0, {L"ok", L"0 5 9 * * *", L"2", L"9:05"});
    PutSlot(m_entry, 1, {L"raw", L"0 0 3 * * 1-5", L"", L""});
    PutSlot(m_entry, 2, {L"week", L"0 30 22 * * ", L"1", L"22:30\t0\t0\t0\t0\t0\t0\t0\t0"});
    PutSlot(m_entry, 3, {L"later", L"", L"2", L""});
    Show();
    int result = 0;
    const auto boxes = test::AnswerBoxes([&] { result = m_page.Validate(); });
    EXPECT_EQ(result, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "実行する曜日が指定されていません。");
    EXPECT_EQ(m_page.Current(), 2);
    EXPECT_EQ(m_page.m_names->currentIndex(), 2);
    EXPECT_EQ(m_page.ShownTab(), m_page.Tab(1));
}

// Values from a hand-edited or older settings file: shown with their message, kept as stored.
TEST_F(SchedulePage, StoredFaultsAreMarkedAndKept) {
    // Interval 9 and an empty interval have no tab. "7\tx" still opens the hourly tab.
    const SSlotText badTime{L"t", L"0 * * * * *", L"2", L"25:99"};
    const SSlotText badKind{L"k", L"0 0 3 * * *", L"9", L"3:00"};
    const SSlotText badHour{L"h", L"0 * * * * *", L"3", L"7\tx"};
    const SSlotText raw{L"r", L"0 0 3 * * 1-5", L"", L""};
    PutSlot(m_entry, 0, badTime);
    PutSlot(m_entry, 1, badKind);
    PutSlot(m_entry, 2, badHour);
    PutSlot(m_entry, 3, raw);
    Show();
    auto* day = Shown<CScheduleDayMode>();
    EXPECT_EQ(day->m_time->text(), "25:99");
    const auto labels = day->findChildren<QLabel*>();
    const bool marked = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->isVisible() &&
               label->text() == "２４時以上は入力出来ません。正しく入力して下さい。";
    });
    EXPECT_TRUE(marked);

    for (int i : {1, 2, 3, 0}) {
        m_page.SelectSchedule(i);
        EXPECT_EQ(m_page.ShownTab() == nullptr, i == 1 || i == 3) << i;
    }
    // Switching away after viewing every slot must leave all four exactly as stored.
    m_page.SelectSchedule(1);
    EXPECT_EQ(Slot(m_entry, 0), badTime);
    EXPECT_EQ(Slot(m_entry, 1), badKind);
    EXPECT_EQ(Slot(m_entry, 2), badHour);
    EXPECT_EQ(Slot(m_entry, 3), raw);

    // The check still refuses the bad time; the kinds no tab edits are passed over.
    int result = 0;
    // Validate begins at slot 0, refuses 25:99 there, and returns the page to it.
    const auto boxes = test::AnswerBoxes([&] { result = m_page.Validate(); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(m_page.Current(), 0);
}

// A hand-edited file whose lists of names and schedule strings differ in length: the names
// count; reading never lengthens a list.
TEST_F(SchedulePage, ListsOfDifferentLengthsAreReadWithoutGrowing) {
    // Slot 1 exists only in schedulename. The page counts slots by names and shows no tab for slot
    // 1. Neither reading nor Validate, which returns 0, appends to timer or interval.
    PutSlot(m_entry, 0, {L"a", L"0 5 9 * * *", L"2", L"9:05"});
    ASSERT_EQ(m_entry.SetString(L"schedulename", 1, L"b"), 0);
    Show();
    m_page.SelectSchedule(1);
    EXPECT_EQ(m_page.ShownTab(), nullptr);
    m_page.SelectSchedule(0);
    EXPECT_EQ(m_page.Validate(), 0);
    EXPECT_EQ(m_entry.GetCount(L"timer"), 1);
    EXPECT_EQ(m_entry.GetCount(L"interval"), 1);
    EXPECT_EQ(m_page.m_names->count(), 2);
}

// The wizard's back button hides the page without its check: the shown tab's edits stay.
TEST_F(SchedulePage, HidingThePageKeepsTheShownTabsEdits) {
    // Hiding stores the shown tab's edit into slot 1 without Validate. Showing again starts over
    // at slot 0 with its stored time.
    PutSlot(m_entry, 0, {L"a", L"0 5 9 * * *", L"2", L"9:05"});
    PutSlot(m_entry, 1, {L"b", L"0 0 1 * * *", L"2", L"1:00"});
    Show();
    m_page.SelectSchedule(1);
    test::Type(Shown<CScheduleDayMode>()->m_time, "23:45");
    m_page.hide();
    EXPECT_EQ(Slot(m_entry, 1), (SSlotText{L"b", L"0 45 23 * * *", L"2", L"23:45"}));
    m_page.show();
    EXPECT_EQ(m_page.Current(), 0);
    EXPECT_EQ(m_page.m_names->currentIndex(), 0);
    EXPECT_EQ(Shown<CScheduleDayMode>()->m_time->text(), "9:05");
}

}  // namespace
