// CForegroundRun: one run of one entry now, in this process, through the entry worker the engine
// runs (CMirroringEngine: SetEntry, ReSetting, then TimerProc on a thread of its own), while the
// calling thread shows a live progress line on a terminal and the summary at the end. Ctrl-C or
// SIGTERM stops the run as a stop request does (the worker's stop flag); a second one ends the
// process at once (copies are put in place whole, so nothing half-written is left). Used by
// "run" and "mirror". The entry's board row is this process's while it runs, so "sorvane
// status" and "sorvane stop" see and reach it; an entry whose row exists already (an engine or
// another sorvane runs it) is refused. A dry run (SetDryRun) prints one line per item it would
// act on (CDryRun::Line) on standard output and changes nothing.
// Ownership: holds a copy of the entry. Threads: Run on the main thread, before any other
// thread of the process exists (signals are routed before the worker makes its threads).
//
//   CForegroundRun run(entry, L"ミラーリング");
//   return run.Run();          // an EXIT_CODE
#pragma once

#include <string>
#include <vector>

#include "CEntry.h"

class CForegroundRun {
  public:
    // `what` names the job in messages ("エントリー[名前]", say).
    CForegroundRun(const CEntry& entry, std::wstring what);

    // Makes the run dry; `planned`: the directories the command would have made before it.
    void SetDryRun(std::vector<std::wstring> planned);

    // EXIT_DONE when the run succeeded, EXIT_FAILED when it failed or was refused,
    // EXIT_INTERRUPTED when a signal stopped it.
    int Run();

  private:
    CEntry m_entry;
    std::wstring m_what;
    bool m_dryRun = false;
    std::vector<std::wstring> m_planned;
};
