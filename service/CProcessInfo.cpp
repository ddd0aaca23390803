#include "CProcessInfo.h"

#include <string>

#include "CPubAccount.h"
#include "CSVJournal.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "FolderPaths.h"
#include "ServiceNames.h"
#include "WideFormat.h"
#include "account.h"
#include "last_error.h"
#include "text.h"
#include "user_logon.h"

namespace {

constexpr std::size_t kMaxCommand = 260;

// What the engine keeps of the service's environment when it runs as another user: the machine
// root, traces, language and time zone, and the sanitizers' settings of a test build.
const std::vector<std::string> kKeptEnvironment = {
    "SORVANE_ROOT", "SORVANE_TRACE", "LANG",        "LANGUAGE",
    "LC_ALL",       "LC_CTYPE",      "LC_MESSAGES", "TZ",
    "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

}  // namespace

CProcessInfo::CProcessInfo(std::unique_ptr<CIniControl> settings)
    : m_settings(std::move(settings)) {}

CProcessInfo::~CProcessInfo() {
    if (m_process.IsRunning())
        StopEngine();
}

int CProcessInfo::StartEngine() {
    // The settings are read again below in any case: a user without an entry when last read
    // may have one now.
    CAccountInfo* account = m_settings->GetAccount();
    CPutDebugLog(__FILE__, __LINE__)(L"user=[%s]\n", account->GetAccountName());
    CPutDebugLog(__FILE__, __LINE__)(L"hostname=[%s]\n", account->GetDomainName());
    const int loaded = m_settings->Load(0);
    // Held by a save of the user's: the save that was seen is read on a later scan.
    m_loadPending = loaded == static_cast<int>(ERROR_TIMEOUT);
    if (loaded != 0 || m_settings->GetEntryCount() == 0)
        return 0;

    const wchar_t* base = GetCommandPath();
    const std::wstring command =
        base ? std::wstring(base) + platform::FromUtf8(kEngineProgram) : std::wstring();
    if (command.empty() || command.size() > kMaxCommand) {
        LogErrorEvent(EVENT_USER_START_FAILED, account->GetAccountName(),
                      CSVJournal::GetMessageW(ERROR_FILE_NOT_FOUND));
        return -1;
    }
    CPutDebugLog(__FILE__, __LINE__)(L"command=[%s]\n", command.c_str());

    // The service's own user needs no logon: the engine runs as the service does.
    const platform::UserId uid = account->GetUserId();
    if (uid != platform::CurrentUserId()) {
        const DWORD r =
            platform::CurrentUserId() != 0
                ? ERROR_ACCESS_DENIED
                : platform::CheckUserPassword(account->GetAccountName(), m_settings->GetPassword());
        if (r != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_USER_START_FAILED, account->GetAccountName(),
                          CSVJournal::GetMessageW(r));
            return -1;
        }
    }

    m_header = std::make_unique<CSharedMemory>(account->GetStringSID(),
                                               static_cast<long>(CPubAccount::kSectionSize));
    if (int r = m_header->Create(uid); r != 0)
        return r;
    if (void* bytes = m_header->Lock()) {
        CPubAccount(bytes).SetCommand(0);
        m_header->UnLock();
    }

    if (DWORD r = m_process.StartAsUser(platform::ToUtf8(command), uid, kKeptEnvironment);
        r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_USER_START_FAILED, account->GetAccountName(),
                      CSVJournal::GetMessageW(r));
        return -1;
    }
    CPutDebugLog(__FILE__, __LINE__)(L"Process Started=[%d]\n", m_process.Pid());
    m_endedOnRequest = false;
    return 0;
}

void CProcessInfo::StopEngine() {
    if (!m_process.IsRunning())
        return;
    if (void* bytes = m_header ? m_header->Lock() : nullptr) {
        CPubAccount(bytes).SetCommand(1);
        m_header->UnLock();
    }
    WaitForExit();
}

void CProcessInfo::WaitForExit() {
    if (!m_process.IsRunning())
        return;
    const std::optional<int> code = m_process.Wait(kStopBound);
    if (!code) {
        // An engine held up (stopped by its user, say) must not hold up every other user.
        LogErrorEvent(EVENT_USER_START_FAILED, m_settings->GetAccount()->GetAccountName(),
                      CSVJournal::GetMessageW(ERROR_TIMEOUT));
        m_process.Kill();
        return;
    }
    CPutDebugLog(__FILE__, __LINE__)(L"Process End=[%d]\n", *code);
}

bool CProcessInfo::StopCommanded() {
    void* bytes = m_header ? m_header->GetAddress() : nullptr;
    return bytes && CPubAccount(bytes).GetCommand() == 1;
}

void CProcessInfo::Watch() {
    if (m_process.IsRunning()) {
        const std::optional<int> code = m_process.Wait(std::chrono::milliseconds(0));
        if (!code)
            return;
        CPutDebugLog(__FILE__, __LINE__)(L"Process End=[%d]\n", *code);
        // Told to stop (by its user, through the header): it stays ended, as asked.
        m_endedOnRequest = StopCommanded();
        if (!m_endedOnRequest)
            Restart(*code);
        return;
    }
    if (m_endedOnRequest)
        return;
    if (m_restartPending) {
        Restart(-1);
        return;
    }
    // No engine yet: the settings held no entry, or the start failed. A save since may have
    // changed that.
    if (m_loadPending || m_settings->CompLastSetting() != 0)
        (void)StartEngine();
}

void CProcessInfo::Restart(int exitCode) {
    const auto now = std::chrono::steady_clock::now();
    while (!m_restarts.empty() && now - m_restarts.front() >= std::chrono::hours(1))
        m_restarts.pop_front();
    const wchar_t* name = m_settings->GetAccount()->GetAccountName();
    std::wstring text;
    if (static_cast<int>(m_restarts.size()) >= kRestartsPerHour) {
        if (!m_restartLimitReported &&
            FormatWide(text, L"SVEngineが1時間に%d回終了したため、しばらく起動しません。",
                       kRestartsPerHour))
            LogErrorEvent(EVENT_USER_START_FAILED, name, text.c_str());
        m_restartLimitReported = true;
        m_restartPending = true;
        return;
    }
    m_restartLimitReported = false;
    m_restartPending = false;
    if (exitCode >= 0 &&
        FormatWide(text, L"SVEngineが終了コード[%d]で終了したため、もう一度起動します。", exitCode))
        LogErrorEvent(EVENT_USER_START_FAILED, name, text.c_str());
    else if (exitCode < 0)
        LogErrorEvent(EVENT_USER_START_FAILED, name, L"SVEngineをもう一度起動します。");
    m_restarts.push_back(now);
    (void)StartEngine();
}
