#include "CForegroundRun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "CConsole.h"
#include "CDryRun.h"
#include "CLock.h"
#include "CMirroringEngine.h"
#include "CMirroringPublish.h"
#include "CProgressLine.h"
#include "CPubEntry.h"
#include "CSharedMemory.h"
#include "ExitCode.h"
#include "ScheduleText.h"
#include "TimeText.h"
#include "Translate.h"
#include "TranslateError.h"
#include "console.h"
#include "event_log.h"
#include "file_time.h"
#include "last_error.h"
#include "stop_signal.h"

namespace {

constexpr std::chrono::milliseconds kRedraw{200};
// The counter of items that failed.
constexpr int kErrors = 5;

std::wstring NowText() {
    wchar_t text[20];
    LocalGetSystemTime(text, 20);
    return text;
}

// Shows the error events of the run on the console while it lives; the events keep their
// Japanese details, the console shows them in the user's language.
class CEventEcho {
  public:
    CEventEcho() {
        platform::SetEventObserver([](DWORD, const wchar_t* where, const wchar_t* detail) {
            CConsole::Error(FormatMessage("エラー: %s: %s", where ? where : L"",
                                          TranslateErrorText(detail ? detail : L"").c_str()));
        });
    }
    ~CEventEcho() { platform::SetEventObserver({}); }
    CEventEcho(const CEventEcho&) = delete;
    CEventEcho& operator=(const CEventEcho&) = delete;
};

// A dry run's lines, as they come.
class CDryRunPrinter : public CDryRun {
  public:
    void Report(const SDryRunItem& item) override { CConsole::OutBytes(Line(item) + "\n"); }
};

}  // namespace

void CForegroundRun::SetDryRun(std::vector<std::wstring> planned) {
    m_dryRun = true;
    m_planned = std::move(planned);
}

CForegroundRun::CForegroundRun(const CEntry& entry, std::wstring what)
    : m_entry(entry), m_what(std::move(what)) {}

int CForegroundRun::Run() {
    const std::wstring id = m_entry.GetObjectID() ? m_entry.GetObjectID() : L"";
    if (!m_entry.GetBool(L"enable")) {
        CConsole::Error(Translate("エントリーの設定が無効なため、ミラーリングを開始できません"));
        return EXIT_FAILED;
    }
    // The look for a row and the making of this run's own are one step: two runs started at
    // once would both find none and then share the file list.
    CLock claim(id.c_str(), L"-Claim");
    (void)claim.Create();  // a failure shows in Lock
    if (claim.Lock() != 0) {
        CConsole::Error(FormatMessage("%sの準備が出来ませんでした。", m_what.c_str()));
        return EXIT_FAILED;
    }
    {
        // A row exists while a worker holds it: two workers of one entry would mirror the same
        // trees and share one file list at the same time.
        CSharedMemory row(id.c_str(), static_cast<long>(CPubEntry::kSize));
        if (row.Open() == 0) {
            CConsole::Error(FormatMessage(
                "%sは既に他のプロセス（Sorvaneのエンジンか、別のsorvane）が受け持っています。",
                m_what.c_str()));
            return EXIT_FAILED;
        }
    }

    // Destroyed in reverse: the signal watcher ends before the worker it stops goes.
    auto worker = std::make_unique<CMirroringEngine>(nullptr);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;         // guarded by mutex
    bool interrupted = false;  // guarded by mutex
    platform::StopSignals signals;
    const DWORD watching = signals.Start([&](int count) {
        if (count > 1) {
            CConsole::Error(Translate("強制終了します。"));
            std::_Exit(EXIT_INTERRUPTED);
        }
        std::lock_guard lock(mutex);
        if (!done) {
            interrupted = true;
            CConsole::Error(
                Translate("中断しています（処理中のファイルが終わるまでお待ち下さい。"
                          "もう一度押すと直ちに終了します）…"));
            worker->SetEndFlag(1);
        }
    });
    if (watching != 0)
        CConsole::Error(
            Translate("中断の要求を受け取れません。Ctrl-C ではプロセスが直ちに終了します。"));
    CEventEcho echo;
    CDryRunPrinter printer;
    if (m_dryRun) {
        for (const std::wstring& directory : m_planned) {
            printer.AddPlannedDirectory(directory);
            printer.Report({EDryRunAction::MKDIR, L'D', directory, {}});
        }
        worker->SetDryRun(&printer);
    }

    SYSTEMTIME time{};
    GetLocalTime(&time);
    SetLastError(ERROR_SUCCESS);
    if (worker->SetEntry(&m_entry) != 0 || worker->ReSetting(time) != 1 ||
        worker->GetPublish() == nullptr) {
        const DWORD error = GetLastError();
        std::wstring message = FormatMessage("%sの準備が出来ませんでした。", m_what.c_str());
        if (error != ERROR_SUCCESS)
            message += L"[" + TranslateError(error) + L"]";
        CConsole::Error(message);
        return EXIT_FAILED;
    }
    (void)claim.UnLock();  // the row is there now for anyone who looks
    CMirroringPublish& row = *worker->GetPublish();
    // What the worker's own thread does around a run.
    row.SetStatus(CPubEntry::STATUS_RUNNING);
    row.SetStartTime(NowText().c_str());

    const auto started = std::chrono::steady_clock::now();
    int result = -1;
    std::thread runner([&] {
        const int r = worker->TimerProc(time);
        std::lock_guard lock(mutex);
        result = r;
        done = true;
        finished.notify_all();
    });
    const bool live = CConsole::CanShowLive();
    {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, kRedraw, [&] { return done; })) {
            if (!live)
                continue;
            lock.unlock();
            CConsole::Live(
                CProgressLine::Live(*worker, row.GetAction(),
                                    platform::TerminalColumns(platform::ConsoleStream::Error)));
            lock.lock();
        }
    }
    runner.join();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    CConsole::EndLive();
    row.SetStatus(CPubEntry::STATUS_WAITING);
    row.SetEndTime(NowText().c_str());

    bool stopped = false;
    {
        std::lock_guard lock(mutex);
        // Ctrl-C here, or a stop request through the board (sorvane stop, the settings).
        stopped = interrupted || worker->WasStopped();
    }
    const std::uint64_t errors = worker->GetValue(kErrors);
    if (stopped)
        CConsole::Out(FormatMessage("%sを中断しました。\n", m_what.c_str()));
    else if (result != 0)
        CConsole::Out(FormatMessage("%sが失敗しました。\n", m_what.c_str()));
    else if (errors != 0)
        CConsole::Out(FormatMessage("%sは終わりましたが、エラーが%llu件ありました。\n",
                                    m_what.c_str(), static_cast<unsigned long long>(errors)));
    else
        CConsole::Out(FormatMessage("%sが完了しました。\n", m_what.c_str()));
    CConsole::Out(CProgressLine::Summary(*worker, elapsed));
    if (m_dryRun) {
        CConsole::Out(Translate("試行のため、何も変更していません。\n"));
    } else if (errors != 0 || result != 0) {
        const wchar_t* log = m_entry.GetString(L"logfile");
        CConsole::Error(
            log != nullptr && *log != 0
                ? FormatMessage("詳しくはログファイル[%s]を参照して下さい。", log)
                : Translate("--log FILE を指定すると、詳しい記録がログファイルに残ります。"));
    }
    if (stopped)
        return EXIT_INTERRUPTED;
    // A run that could not handle every item has not mirrored the trees.
    return result == 0 && errors == 0 ? EXIT_DONE : EXIT_FAILED;
}
