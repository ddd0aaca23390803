// Renders the settings application's dialogs and pages into PNG files, one per scene, so a person
// can look at every text with the real fonts. Run through tools/screenshots.sh (under Xvfb, with
// a machine root of its own); the pictures are never part of the project.
//
//   settings_screenshots OUT_DIR        writes OUT_DIR/<scene>.png
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "CAccountInfo.h"
#include "CEntry.h"
#include "CIniControl.h"
#include "CMailAddress.h"
#include "CMailEntry.h"
#include "CPageMail.h"
#include "CScheduleHourMode.h"
#include "CScheduleName.h"
#include "CSettingWizardSchedule.h"
#include "settings_screenshot_support.h"

namespace {

// What the scenes edit: one user's settings and an entry with one schedule of each kind.
struct SWorld {
    CIniControl settings;
    CEntry entry;
    SWorld() {
        entry.SetTimerAt(0, L"月次", L"0 0 3 5,10,25-31 1,7 *", L"M1,7\t5,10,25-31\t3:00", L"0");
        entry.SetTimerAt(1, L"週次", L"0 30 22 * * 1,5", L"22:30\t0\t0\t1\t0\t0\t0\t1\t0", L"1");
        entry.SetTimerAt(2, L"スケジュール１", L"0 5 9 * * *", L"9:05", L"2");
        entry.SetTimerAt(3, L"二十分毎", L"0 0,20,40 * * * *", L"1\tT20\t", L"3");
        entry.SetTimerAt(4, L"起動時", L"S", L"S", L"4");
        entry.SetTimerAt(5, L"壊れた時刻", L"0 * * * * *", L"25:99", L"2");
        entry.SetTimerAt(6, L"平日", L"0 0 3 * * 1-5", L"", L"");
        entry.SetTimerAt(7, L"壊れた毎時", L"0 * * * * *", L"7\tx", L"3");
        CMailEntry* mail = settings.GetMailEntry();
        mail->SetString(L"server", L"smtp.example.org");
        mail->SetString(L"subject", L"Sorvane 日次レポート");
        mail->SetString(L"mailfromaddress", L"sorvane@example.org");
        mail->SetString(L"mailto", 0, L"管理者<admin@example.org>");
        mail->SetString(L"mailto", 1, L"backup@example.org");
        mail->SetString(L"time", L"07:30");
        mail->SetString(L"sendtime", L"0 30 7 * * *");
    }
};

struct SScene {
    const char* name;
    std::function<std::unique_ptr<QWidget>(SWorld&)> make;
};

std::unique_ptr<QWidget> SchedulePage(SWorld& world, int schedule) {
    auto page = std::make_unique<CSettingWizardSchedule>(nullptr);
    page->SetEntry(&world.settings, &world.entry);
    page->resize(420, 260);
    page->show();
    page->SelectSchedule(schedule);
    return page;
}

// The other pages of the application add their scenes here.
const SScene kScenes[] = {
    {"schedule-month", [](SWorld& w) { return SchedulePage(w, 0); }},
    {"schedule-week", [](SWorld& w) { return SchedulePage(w, 1); }},
    {"schedule-day", [](SWorld& w) { return SchedulePage(w, 2); }},
    {"schedule-hour", [](SWorld& w) { return SchedulePage(w, 3); }},
    {"schedule-hour-given",
     [](SWorld& w) {
         auto page = SchedulePage(w, 3);
         auto* hour = static_cast<CScheduleHourMode*>(
             static_cast<CSettingWizardSchedule*>(page.get())->ShownTab());
         hour->SetChoice(HOUR_GIVEN_MINUTES);
         hour->m_minutes->setText(QStringLiteral("0,15,30-35"));
         return page;
     }},
    {"schedule-other", [](SWorld& w) { return SchedulePage(w, 4); }},
    {"schedule-stored-fault", [](SWorld& w) { return SchedulePage(w, 5); }},
    {"schedule-no-tab", [](SWorld& w) { return SchedulePage(w, 6); }},
    {"schedule-unreadable", [](SWorld& w) { return SchedulePage(w, 7); }},
    {"schedule-name",
     [](SWorld&) -> std::unique_ptr<QWidget> {
         return std::make_unique<CScheduleName>(nullptr, L"スケジュール２");
     }},
    {"mail",
     [](SWorld& w) -> std::unique_ptr<QWidget> {
         auto page = std::make_unique<CPageMail>(&w.settings, nullptr);
         page->resize(520, 380);
         return page;
     }},
    {"mail-off",
     [](SWorld&) -> std::unique_ptr<QWidget> {
         static CIniControl empty;
         auto page = std::make_unique<CPageMail>(&empty, nullptr);
         page->resize(520, 380);
         return page;
     }},
    {"mail-address",
     [](SWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<CMailAddress>(nullptr); }},
};

}  // namespace

int main(int argc, char** argv) {
    return screenshots::RenderScenes<SWorld>(argc, argv, kScenes);
}
