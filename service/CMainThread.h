// CMainThread: the engine launcher. Once a second it reads the registered users (the subkeys of
// "SOFTWARE\Ravendel\Sorvane\Users", one per user SID) and lines its engines up with them: a new
// user with an entry gets an engine started as that user, a user whose key is gone has it
// stopped, and every known user's engine is watched (CProcessInfo::Watch). A service that does
// not run as root serves its own user alone.
// Ownership: owns every known user's account and engine. Threads: the service's main loop only.
//
//   CMainThread launcher;
//   if (launcher.Start() == 0) { while (running) { launcher.Rescan(); Sleep(); } }
//   launcher.Stop();                      // every engine, in order, each waited for
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CAccountInfo.h"
#include "CMapCompare.h"
#include "COrderingMap.h"
#include "CProcessInfo.h"

class CMainThread : public CMapCompare {
  public:
    CMainThread();
    ~CMainThread() override;
    CMainThread(const CMainThread&) = delete;
    CMainThread& operator=(const CMainThread&) = delete;

    // One scan; 0. (The privileges the service needs are those of root, which it has or not.)
    int Start();
    void Rescan();
    // Stops every engine in the order the users were found, each waited for.
    void Stop();
    // Reads the users key (created when missing) into `map` (values: CAccountInfo, owned by
    // `owned`): 0 or the registry's code. A subkey that names no user of this machine is
    // skipped after event 0xC0000069; one that cannot be opened silently.
    int EnumerateUsers(COrderingMap& map, std::vector<std::unique_ptr<CAccountInfo>>& owned);

    // The engine of a known user; null when the user is unknown.
    [[nodiscard]] CProcessInfo* Engine(const std::wstring& sid) const;

    int Same(void* current, void* incoming) override;
    int Insert(void* incoming) override;
    int Delete(void* current) override;
    int Purge(void* incoming) override;

  private:
    struct SUser {
        std::unique_ptr<CAccountInfo> Account;
        std::unique_ptr<CProcessInfo> Process;  // uses Account: declared after it
    };

    COrderingMap m_running;  // SID -> SUser*, in the order users were found
    std::map<std::wstring, std::unique_ptr<SUser>> m_users;
    // Users whose settings were refused (planted, damaged) and when: not read again, with its
    // event, on every scan.
    std::map<std::wstring, std::chrono::steady_clock::time_point> m_refused;
};
