/*
 * Keeps one engine per registered user, building the user list from the users registry key and
 * lining it up with the running engines. Rescan builds a fresh scan map and hands it, together
 * with m_running, to Merge from CMapCompare. The overrides below each act on one entry: Same
 * watches a known engine, Insert reads and starts a new user, and Delete stops and forgets a user.
 * m_users owns every SUser, while m_running holds raw pointers to the same objects, keyed by SID.
 * Stop merges an empty map, so no running user is left with a match.
 */
#include "CMainThread.h"

#include "CSVJournal.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "ServiceNames.h"
#include "account.h"
#include "registry.h"

namespace {

// Size of the subkey name buffer in wide characters; it is also the length passed to
// RegEnumKeyExW.
constexpr DWORD kMaxKeyName = 256;
// How long Insert turns a refused user away before it reads that user's settings again.
constexpr auto kRefusedRetry = std::chrono::minutes(1);

}  // namespace

CMainThread::CMainThread() = default;

CMainThread::~CMainThread() {
    Stop();
}

int CMainThread::Start() {
    Rescan();
    return 0;
}

void CMainThread::Rescan() {
    // The scan's CAccountInfo objects live in `owned` and die when Rescan returns. Insert
    // therefore builds its own account from the SID instead of keeping the scan's pointer.
    COrderingMap scan;
    std::vector<std::unique_ptr<CAccountInfo>> owned;
    (void)EnumerateUsers(scan, owned);
    (void)Merge(&m_running, &scan);
}

void CMainThread::Stop() {
    CPutDebugLog(__FILE__, __LINE__)(L"CMainThread::Stop Start\n");
    CPutDebugLog(__FILE__, __LINE__)(L"StopMirror\n");
    COrderingMap none;
    (void)Merge(&m_running, &none);
    CPutDebugLog(__FILE__, __LINE__)(L"CMainThread::Stop Stop\n");
}

int CMainThread::EnumerateUsers(COrderingMap& map,
                                std::vector<std::unique_ptr<CAccountInfo>>& owned) {
    // The map may come in filled, so it is emptied before `owned` frees the accounts its values
    // point to.
    while (map.GetCount() > 0)
        map.RemoveAt(0);
    owned.clear();
    HKEY raw = nullptr;
    if (LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUsersKey, &raw); r != ERROR_SUCCESS)
        return r;
    platform::UniqueRegKey users(raw);
    DWORD count = 0;
    // A failed count query ends the scan with an empty map and 0.
    if (RegQueryInfoKeyW(users.get(), &count, nullptr) != ERROR_SUCCESS)
        return 0;
    const platform::UserId self = platform::CurrentUserId();
    for (DWORD index = 0;; ++index) {
        wchar_t name[kMaxKeyName];
        DWORD length = kMaxKeyName;
        const LONG r = RegEnumKeyExW(users.get(), index, name, &length);
        // Enumeration ends at ERROR_NO_MORE_ITEMS or at a failure past the count read earlier. A
        // failure within that count is logged and skipped. With count 3, a failure at index 1
        // continues, but a failure at index 3 stops.
        if (r == ERROR_NO_MORE_ITEMS || (r != ERROR_SUCCESS && index >= count))
            break;
        if (r != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_SETTINGS_UNREADABLE, CSVJournal::GetMessageW(r), nullptr);
            continue;
        }
        // The subkey is opened only to prove that it is readable and is closed at once. An
        // unreadable one is skipped without an event.
        HKEY rawSub = nullptr;
        if (RegOpenKeyExW(users.get(), name, &rawSub) != ERROR_SUCCESS)
            continue;
        RegCloseKey(rawSub);
        std::unique_ptr<CAccountInfo> account;
        int error = ERROR_SUCCESS;
        try {
            account = std::make_unique<CAccountInfo>(name);
        } catch (int code) {
            error = code;
        }
        // Another spelling of a SID would name another hive than the one the user's programs
        // use.
        if (account && std::wstring(account->GetStringSID()) != name)
            error = ERROR_INVALID_SID;
        if (error != ERROR_SUCCESS) {
            // One such subkey must not cost the users after it their engines.
            LogErrorEvent(EVENT_USER_KEY_UNREADABLE, name, CSVJournal::GetMessageW(error));
            continue;
        }
        // A service that does not run as root (self is not 0) keeps only the users whose id
        // matches its own.
        if (self != 0 && account->GetUserId() != self) {
            CPutDebugLog(__FILE__, __LINE__)(L"not served without root: [%s]\n", name);
            continue;
        }
        // The map keeps a raw pointer, which stays valid after the move into `owned` because
        // moving a unique_ptr leaves the object in place.
        map.Add(account->GetStringSID(), account.get());
        owned.push_back(std::move(account));
    }
    return 0;
}

CProcessInfo* CMainThread::Engine(const std::wstring& sid) const {
    auto it = m_users.find(sid);
    return it == m_users.end() ? nullptr : it->second->Process.get();
}

int CMainThread::Same(void* current, void*) {
    static_cast<SUser*>(current)->Process->Watch();
    return 0;
}

int CMainThread::Insert(void* incoming) {
    const std::wstring sid = static_cast<CAccountInfo*>(incoming)->GetStringSID();
    // A refused user costs the scan nothing until it is time to read them again.
    const auto now = std::chrono::steady_clock::now();
    // Example: a user refused at time t is answered ERROR_ACCESS_DENIED by scans at t+30s and is
    // read again from t+60s.
    if (auto refused = m_refused.find(sid);
        refused != m_refused.end() && now - refused->second < kRefusedRetry)
        return static_cast<int>(ERROR_ACCESS_DENIED);
    auto user = std::make_unique<SUser>();
    try {
        user->Account = std::make_unique<CAccountInfo>(sid.c_str());
    } catch (int code) {
        return code;
    }
    auto settings = std::make_unique<CIniControl>(user->Account.get());
    // A user who keeps their settings locked must not hold up the scan for every other user:
    // one short wait, and the next scan tries again.
    settings->SetStoreWaits(1);
    if (int r = settings->Load(0); r != 0) {
        // A timeout is not recorded as a refusal, so the very next scan tries that user again.
        if (r != static_cast<int>(ERROR_TIMEOUT))
            m_refused[sid] = now;
        return r;  // not known yet: a later scan tries again
    }
    m_refused.erase(sid);
    user->Process = std::make_unique<CProcessInfo>(std::move(settings));
    SUser* added = user.get();
    // The user is added to m_running before its engine starts. The start's result is ignored, so
    // the user stays known and Watch retries later.
    m_users[sid] = std::move(user);
    m_running.Add(sid.c_str(), added);
    (void)added->Process->StartEngine();
    return 0;
}

int CMainThread::Delete(void* current) {
    auto* user = static_cast<SUser*>(current);
    // The SID is copied because erasing from m_users destroys the SUser and the account it comes
    // from.
    const std::wstring sid = user->Account->GetStringSID();
    // The engine is stopped and waited for before its SUser is destroyed.
    user->Process->StopEngine();
    m_running.Remove(sid.c_str());
    m_users.erase(sid);
    return 0;
}

int CMainThread::Purge(void*) {
    return 0;  // the scan's accounts go with the scan
}
