// Renders the main window, its dialogs and every page of the entry wizard into PNG files, one
// per scene, so a person can look at every text with the real fonts. Run through
// tools/screenshots.sh (under Xvfb, with a machine root of its own); the pictures are never part
// of the project.
//
//   settings_window_screenshots OUT_DIR        writes OUT_DIR/<scene>.png
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CAuthorization.h"
#include "CDirectoryOption.h"
#include "CDisplaySetting.h"
#include "CEntry.h"
#include "CExceptOption.h"
#include "CIniControl.h"
#include "CMainDialog.h"
#include "CPageService.h"
#include "CPageSetting.h"
#include "CPageVersion.h"
#include "CPubEntry.h"
#include "CSettingWizard.h"
#include "CSharedMemory.h"
#include "settings_screenshot_support.h"
#include "text.h"

namespace {

// What the scenes show: three entries, one of them running on a board row of its own.
struct SWorld {
    // The window whose settings every scene shares; its Load fills the settings the entries below
    // are added to, and the wizard and dialog scenes reach them through Settings().
    std::unique_ptr<CMainDialog> window = std::make_unique<CMainDialog>();
    // A copy of the first entry, object identifier included, made at the end of the constructor;
    // the wizard and directory-option scenes work on this copy, not on the stored entry.
    CEntry entry;
    // The running entry's board row, kept here so its shared memory lasts as long as the world
    // does, while every scene is drawn.
    std::unique_ptr<CSharedMemory> row;

    SWorld() {
        (void)window->Load();  // nothing stored yet: the default columns
        CIniControl& settings = window->Settings();
        // Each row gives the fields of one entry; src and dst are joined to the machine root
        // below, while the name and direction are stored as they stand.
        const struct {
            const wchar_t* name;
            const wchar_t* src;
            const wchar_t* dst;
            const wchar_t* direction;
        } entries[] = {
            {L"写真のバックアップ", L"/home/taro/写真", L"/mnt/backup/写真", L"1to2"},
            {L"ノートPCと同期", L"/home/taro/文書", L"/media/taro/usb/文書", L"Both"},
            {L"設定3", L"/srv/share", L"/mnt/nas/share", L"1to2"},
        };
        // The directories exist (below the machine root), so the wizard's checks let it on.
        const char* rootFolder = std::getenv("SORVANE_ROOT");
        // Without a machine root in the environment the directories are made below /tmp, so base
        // is never built from a null pointer.
        const std::wstring base = platform::FromUtf8(rootFolder != nullptr ? rootFolder : "/tmp");
        for (const auto& e : entries) {
            auto made = std::make_unique<CEntry>();
            (void)made->AllocateUuid();
            const std::wstring src = base + e.src;
            const std::wstring dst = base + e.dst;
            // create_directories takes the UTF-8 form of the wide path and leaves an existing
            // folder as it is, so a second run finds the folders already there.
            std::filesystem::create_directories(platform::ToUtf8(src));
            std::filesystem::create_directories(platform::ToUtf8(dst));
            made->SetString(L"name", e.name);
            made->SetString(L"src", src.c_str());
            made->SetString(L"dst", dst.c_str());
            made->SetString(L"direction", e.direction);
            made->SetString(L"logfile", L"/home/taro/.local/state/sorvane/mirror.log");
            made->SetTimerAt(0, L"毎朝", L"0 5 9 * * *", L"9:05", L"2");
            // Two exclusion rules per entry, so the exclusion and confirmation pages have lines to
            // show.
            made->SetExceptAt(0, 1, L"*.tmp");
            made->SetExceptAt(1, 2, L"cache/thumbnails");
            settings.AddEntry(made.release());
        }
        (void)settings.SetColumnAt(6, 1, 6, 0);
        // The entries were added to the settings directly, so the entry page is rebuilt to list
        // them.
        window->EntryPage()->Rebuild(true);
        // Entry 1 is the second row of the table above; its object identifier names the board row,
        // which is how the list page finds it.
        CEntry* running = settings.GetEntryAt(1);
        row = std::make_unique<CSharedMemory>(running->GetObjectID(),
                                              static_cast<long>(CPubEntry::kSize));
        // Create returns 0 on success and Lock gives a null pointer on failure; either failure
        // leaves the scenes without a running row instead of ending the program.
        if (row->Create() == 0) {
            if (void* bytes = row->Lock()) {
                // CPubEntry writes its fields into the locked bytes, which is why every setter
                // runs before UnLock.
                CPubEntry fields(bytes);
                fields.SetEntryStatus(CPubEntry::STATUS_RUNNING);
                fields.SetScheduleTime(L"2026/12/13 09:05:00");
                fields.SetStartTime(L"2026/12/12 23:40:12");
                fields.SetEndTime(L"2026/12/12 09:06:40");
                fields.SetAction(L"/home/taro/文書/報告書/2026年度.odtを処理中・・・");
                row->UnLock();
            }
        }
        (void)settings.Save(CIniControl::SAVE_ENTRIES | CIniControl::SAVE_COLUMNS);
        entry.CopyWithObjID(settings.GetEntryAt(0));
    }
};

// Builds the wizard on the shared settings and the copied entry and brings it to `page`: in edit
// mode by choosing that tab directly, otherwise by pressing Next up to `page` times.
std::unique_ptr<QWidget> WizardAt(SWorld& world, int mode, int page) {
    auto wizard = std::make_unique<CSettingWizard>(world.window->Settings(), world.entry, nullptr);
    wizard->SetMode(mode);
    wizard->show();
    if (mode == CSettingWizard::MODE_EDIT) {
        (void)wizard->SelectTab(page);
    } else {
        // The pages before `page` are shown (and stored) on the way, as a user would.
        for (int i = 0; i < page; ++i) {
            const int before = wizard->Current();
            wizard->Next();
            // A page that refuses to go on leaves Current unchanged; the loop stops there, so the
            // picture shows the page that stopped it and Next is not pressed in vain.
            if (wizard->Current() == before)
                break;
        }
    }
    return wizard;
}

// One picture: `make` builds a fresh top-level widget from the shared world, and `name` becomes
// its file name.
struct SScene {
    const char* name;
    std::function<std::unique_ptr<QWidget>(SWorld&)> make;
};

const SScene kScenes[] = {
    {"main-window",
     [](SWorld&) -> std::unique_ptr<QWidget> {
         // A second window loads from the store the world saved, so it shows the three entries and
         // the column setup made there.
         auto window = std::make_unique<CMainDialog>();
         (void)window->Load();
         window->resize(900, 420);
         return window;
     }},
    {"wizard-new-name", [](SWorld& w) { return WizardAt(w, 1, CSettingWizard::PAGE_NAME); }},
    {"wizard-new-directory",
     [](SWorld& w) { return WizardAt(w, 1, CSettingWizard::PAGE_DIRECTORY); }},
    {"wizard-new-mirroring",
     [](SWorld& w) { return WizardAt(w, 1, CSettingWizard::PAGE_MIRRORING); }},
    {"wizard-new-schedule",
     [](SWorld& w) { return WizardAt(w, 1, CSettingWizard::PAGE_SCHEDULE); }},
    {"wizard-new-except", [](SWorld& w) { return WizardAt(w, 1, CSettingWizard::PAGE_EXCEPT); }},
    {"wizard-new-confirm", [](SWorld& w) { return WizardAt(w, 1, CSettingWizard::PAGE_CONFIRM); }},
    {"wizard-edit-name", [](SWorld& w) { return WizardAt(w, 2, CSettingWizard::PAGE_NAME); }},
    {"wizard-edit-directory",
     [](SWorld& w) { return WizardAt(w, 2, CSettingWizard::PAGE_DIRECTORY); }},
    {"wizard-edit-mirroring",
     [](SWorld& w) { return WizardAt(w, 2, CSettingWizard::PAGE_MIRRORING); }},
    {"wizard-edit-schedule",
     [](SWorld& w) { return WizardAt(w, 2, CSettingWizard::PAGE_SCHEDULE); }},
    {"wizard-edit-except", [](SWorld& w) { return WizardAt(w, 2, CSettingWizard::PAGE_EXCEPT); }},
    {"directory-option-2",
     [](SWorld& w) -> std::unique_ptr<QWidget> {
         return std::make_unique<CDirectoryOption>(w.entry, 2, nullptr);
     }},
    {"except-option",
     [](SWorld&) -> std::unique_ptr<QWidget> {
         auto dialog =
             std::make_unique<CExceptOption>(L"/home/taro/写真", L"/mnt/backup/写真", nullptr);
         dialog->SetValue(2, QStringLiteral("cache/thumbnails"));
         return dialog;
     }},
    {"column-dialog",
     [](SWorld& w) -> std::unique_ptr<QWidget> {
         return std::make_unique<CDisplaySetting>(w.window->Settings(), nullptr);
     }},
    {"password",
     [](SWorld& w) -> std::unique_ptr<QWidget> {
         return std::make_unique<CAuthorization>(w.window->Settings(), nullptr);
     }},
    {"version",
     [](SWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<CPageVersion>(nullptr); }},
    {"service-stopped",
     [](SWorld&) -> std::unique_ptr<QWidget> {
         // The state call returns 1, which the service page shows as stopped (see the service page
         // test); start and stop are left empty, since nothing clicks them here.
         auto page = std::make_unique<CPageService>(CPageService::SCalls{[] { return 1; }, {}, {}},
                                                    nullptr);
         page->resize(480, 300);
         return page;
     }},
    {"service-running",
     [](SWorld&) -> std::unique_ptr<QWidget> {
         // Returns 4, which the service page shows as running.
         auto page = std::make_unique<CPageService>(CPageService::SCalls{[] { return 4; }, {}, {}},
                                                    nullptr);
         page->resize(480, 300);
         return page;
     }},
};

}  // namespace

int main(int argc, char** argv) {
    // The user's data folder lies in the machine root the script made, like everything else.
    if (const char* rootFolder = std::getenv("SORVANE_ROOT"))
        setenv("XDG_CONFIG_HOME", (std::string(rootFolder) + "/config").c_str(), 1);
    return screenshots::RenderScenes<SWorld>(argc, argv, kScenes);
}
