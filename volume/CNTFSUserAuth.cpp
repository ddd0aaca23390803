#include "CNTFSUserAuth.h"

#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "file_system.h"
#include "last_error.h"

namespace {

constexpr wchar_t kSeparator = platform::kPathSeparator;

}  // namespace

CNTFSUserAuth::CNTFSUserAuth(const std::wstring& path) : m_authPath(path) {}

// Nothing to cancel: the share stays mounted for whoever mounted it.
CNTFSUserAuth::~CNTFSUserAuth() = default;

void CNTFSUserAuth::SetAuthPath(const std::wstring& path) {
    m_authPath = path;
    m_connected = 0;
}

int CNTFSUserAuth::UserAuth(const wchar_t*, const wchar_t*, const wchar_t*) {
    if (!IsNetworkPath(m_authPath))
        return 0;
    // "//server/share..." : server and share are the first two components after the prefix.
    std::size_t serverEnd = m_authPath.find(kSeparator, 2);
    std::size_t shareEnd = serverEnd == std::wstring::npos
                               ? std::wstring::npos
                               : m_authPath.find(kSeparator, serverEnd + 1);
    bool hasShare = serverEnd != std::wstring::npos && serverEnd > 2 &&
                    serverEnd + 1 < m_authPath.size() && shareEnd != serverEnd + 1;
    // Without a share there is nothing to reach: the run must not walk the server's folder.
    std::wstring remote = hasShare ? m_authPath.substr(0, shareEnd) : m_authPath;
    bool isDirectory = false;
    if (hasShare && platform::PathExists(remote, &isDirectory) && isDirectory) {
        m_remoteName = remote;
        m_connected = 1;
        return 0;
    }
    SetLastError(ERROR_BAD_NETPATH);
    LogErrorEvent(EVENT_NETWORK_FAILED, remote.c_str(), CSVJournal::GetMessageW(ERROR_BAD_NETPATH));
    return -1;
}

bool CNTFSUserAuth::IsNetworkPath(const std::wstring& path) {
    return path.size() >= 2 && path[0] == kSeparator && path[1] == kSeparator;
}
