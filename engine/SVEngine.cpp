// SVEngine: the mirroring engine of one user. Runs every mirroring entry of the user who runs it
// on a worker of its own, follows every saved change of the user's settings within about a
// second, and ends when told to through the user's status-board header.
//
// What a launcher relies on:
//   Command line: SVEngine, without arguments (any given are ignored). It runs as the user
//     whose entries it mirrors, with SORVANE_ROOT (if any) naming the machine root.
//   Stop handshake: the header is the shared section named by the user's SID text
//     ("S-1-22-1-<uid>"), 1032 bytes, CPubAccount layout. The launcher creates it (owned by
//     the user) with command 0 before it starts the engine and keeps it open; the engine opens
//     it, or makes it (zeroed) when it is missing. To stop the engine the launcher writes
//     command 1 under the section's lock. Within about 100 ms the engine writes status 1
//     (without the lock), then stops every worker (a file being copied is finished first) and
//     exits. SIGTERM or SIGINT stop it the same way; the command stays as it was, so a
//     launcher can tell an engine it told to stop (command 1) from one that ended otherwise.
//   Settings: a user without stored settings (none saved yet) gets an event and an engine that
//     exits at once; start one only for a user with an entry.
//   Exit code: always 0 (failures are written as events).
#include <clocale>
#include <exception>
#include <locale>

#include "CMirroringControl.h"
#include "CSVJournal.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "last_error.h"
#include "stop_signal.h"

namespace {

void UseUserLocale() {
    (void)std::setlocale(LC_CTYPE, "");  // unknown names keep the C locale
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        // A locale name the system lacks: the classic locale stays.
    }
}

}  // namespace

int main() {
    CPutDebugLog(__FILE__, __LINE__)(L"SVEngine Start\n");
    UseUserLocale();
    try {
        CMirroringControl control;
        // Made before any other thread, so that the requests reach its watcher alone; ends
        // before the controller it stops.
        platform::StopSignals signals;
        (void)signals.Start([&control](int) { control.RequestStop(); });  // the header suffices
        (void)control.StartMirror();  // a failed first load is read again by the loop
        (void)control.WatchSettings();
        (void)control.EndMirror();
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"WinMain", CSVJournal::GetMessageW(GetLastError()));
    }
    return 0;
}
