// CNTFSUserAuth: the network logon of a folder tracker whose root lies on a share. A network
// path begins with two separators: "//server/share/dir/...". This platform reaches a share
// where it is mounted, and the OS resolves "//server/share" to that place ("/server/share"):
// "connecting" means checking that the share's directory is there (the mount is present and
// readable by this process). The configured account is not handed to anybody: the mount holds
// the credentials. So a share is "connected" when its directory exists and fails with
// ERROR_BAD_NETPATH otherwise; no connection is made or cancelled, and a refused password
// (which only a real logon could tell) never occurs here.
// Ownership: holds copies of its texts. Threads: the entry's worker only.
//
//   CNTFSUserAuth auth(L"//nas/backup/daily");
//   if (auth.UserAuth(L"OFFICE", L"alice", L"secret") != 0) EndRun();   // event written
#pragma once

#include <string>

class CNTFSUserAuth {
  public:
    CNTFSUserAuth() = default;
    explicit CNTFSUserAuth(const std::wstring& path);
    CNTFSUserAuth(const CNTFSUserAuth&) = delete;
    CNTFSUserAuth& operator=(const CNTFSUserAuth&) = delete;
    virtual ~CNTFSUserAuth();

    // A new logon path; an earlier connection is forgotten.
    void SetAuthPath(const std::wstring& path);
    // 0 for a path that is not a network path, or when its share is reachable; otherwise -1
    // after error event 0xC000025B with the share's name and the system text. The account
    // (`domain` may be null) is the mount's business and is not used.
    int UserAuth(const wchar_t* domain, const wchar_t* user, const wchar_t* password);

    // Whether `path` begins with two separators.
    static bool IsNetworkPath(const std::wstring& path);

    [[nodiscard]] const std::wstring& GetRemoteName() const { return m_remoteName; }
    [[nodiscard]] int IsConnected() const { return m_connected; }

  private:
    std::wstring m_authPath;
    int m_connected = 0;
    std::wstring m_remoteName;  // "//server/share" once connected
};
