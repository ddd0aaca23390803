// CIniControl: all settings of one user, loaded from and saved to the user's registry key
// "SOFTWARE\Ravendel\Sorvane\Users\<SID>" as a whole: the stored password, the mirroring
// entries (subkeys "Mirror1" … in list order), the report mail ("Mail1"), the entry list's seven
// columns and window rectangle, and the "lastsetting" stamp by which a running engine notices a
// save (written last, so a reader that sees a new stamp sees every entry of that save).
// Ownership: owns its entries (the map holds them in list order, keyed by object identifier),
// the mail settings and, when it made it, the account.
// Threads: the constructor with an account uses a locked map, so single map operations are
// atomic; everything else is one thread at a time. Processes share only the registry.
//
//   CIniControl ini;                       // the engine: the user who runs the process
//   if (ini.Load(0) == 0) for (int i = 0; i < ini.GetEntryCount(); ++i) Use(ini.GetEntryAt(i));
//   ini.AddEntry(new CEntry(...));  ini.Save(CIniControl::SAVE_ENTRIES);
//   if (ini.CompLastSetting() != 0) Reload();
#pragma once

#include <array>
#include <memory>
#include <string>

#include "CAccountInfo.h"
#include "CColumnSetting.h"
#include "CEntry.h"
#include "CMailEntry.h"
#include "registry.h"

class COrderingMap;

class CIniControl {
  public:
    enum SAVE_FLAGS { SAVE_COLUMNS = 1, SAVE_ENTRIES = 2, SAVE_MAIL = 4 };
    static constexpr int kColumnCount = 7;
    // Entry subkeys that Save manages; Load reads no more.
    static constexpr int kMaxEntries = 256;
    // The stored form of the password ("authinfo", 256 bytes) holds this many UTF-16 units.
    static constexpr int kMaxPassword = 128;

    // The user who runs the process; map without lock. Throws as CAccountInfo() does.
    CIniControl();
    // The settings of `account` (not owned); map with lock.
    explicit CIniControl(CAccountInfo* account);
    ~CIniControl();
    CIniControl(const CIniControl&) = delete;
    CIniControl& operator=(const CIniControl&) = delete;

    // Reads everything. 0; -1 when the settings are not usable (no password or entry count
    // stored, the password cannot be decrypted); ERROR_TIMEOUT when a save of another process
    // kept the settings for more than about a minute; else the registry's code. The argument
    // has no effect. A load and a save never overlap, so a load sees whole saves only.
    int Load(unsigned long reserved);
    // Writes the password, the window rectangle and the parts in `flags`; with SAVE_ENTRIES or
    // SAVE_MAIL a new "lastsetting" last. 0 or the first failure's code (ERROR_TIMEOUT, nothing
    // written, when another process kept the settings for more than about a minute); with
    // SAVE_ENTRIES, ERROR_INVALID_DATA and the stored entries unchanged when an entry holds a value
    // a read could not take back (CEntryAccess::FindUnstorableKey).
    int Save(int flags);
    // Records in the stored entry `objectId` that its file list has been made anew ("recreate"
    // False), without a new "lastsetting": nothing needs to be read again for it. 0, or
    // ERROR_FILE_NOT_FOUND when no stored entry has that identifier, else a Windows code.
    int StoreListRebuilt(const wchar_t* objectId);
    // Non-zero (once) when the stored "lastsetting" differs from the one in memory, which then
    // takes the stored one; 0 when equal; a registry code when the key cannot be read.
    int CompLastSetting();
    [[nodiscard]] const wchar_t* GetLastSetting() const { return m_lastSetting.c_str(); }

    [[nodiscard]] int GetEntryCount() const;
    // Null when out of range or absent.
    [[nodiscard]] CEntry* GetEntryAt(int index) const;
    [[nodiscard]] CEntry* GetEntryAt(const wchar_t* objectId) const;
    // Appends `entry` (owned from now on) under its identifier; an entry already there under that
    // identifier is replaced in its slot (and destroyed). The new count.
    int AddEntry(CEntry* entry);
    // Destroy the entry and drop it; the new count.
    int RemoveEntry(int index);
    int RemoveEntry(const wchar_t* objectId);
    int SwapEntry(int a, int b);
    int ClearEntry();

    // Column index+1 (0 … 6); null out of range.
    [[nodiscard]] const CColumnSetting* GetColumnAt(int index) const;
    // 0; -1 out of range.
    int SetColumnAt(int index, int visible, int position, int width);
    [[nodiscard]] const RECT* GetWindowRect() const { return &m_windowRect; }
    void SetWindowRect(const RECT* rect);

    [[nodiscard]] CMailEntry* GetMailEntry() const { return m_mail.get(); }
    [[nodiscard]] const wchar_t* GetPassword() const { return m_password.c_str(); }
    // 0; ERROR_INVALID_PARAMETER (the password unchanged) for more than kMaxPassword UTF-16
    // units, which the stored form cannot hold.
    int SetPassword(const wchar_t* password);
    [[nodiscard]] CAccountInfo* GetAccount() const { return m_account; }
    // How often Load and Save wait (about 3 s each) while another process loads or saves these
    // settings before they give up with ERROR_TIMEOUT.
    void SetStoreWaits(int waits) { m_storeWaits = waits; }

  protected:
    // The entry map (keys: object identifiers; values: the CEntry objects this object owns, or
    // null where a merge has taken one away).
    [[nodiscard]] COrderingMap* GetEntryMap() const { return m_entries.get(); }

  private:
    class CStore;

    // The user's key, created when missing; null with the code in the thread's last error.
    static platform::UniqueRegKey GetRootRegistry(const wchar_t* machineName,
                                                  CAccountInfo* account);
    CEntry* Entry(void* value) const { return static_cast<CEntry*>(value); }
    void LoadColumns(HKEY key);
    int LoadEntries(HKEY key, int count);
    int SaveEntries(HKEY key);
    int WriteLastSetting(HKEY key);

    std::unique_ptr<COrderingMap> m_entries;
    std::array<CColumnSetting, kColumnCount> m_columns{};
    RECT m_windowRect{};
    std::unique_ptr<CAccountInfo> m_ownedAccount;
    CAccountInfo* m_account;
    std::unique_ptr<CMailEntry> m_mail;
    std::wstring m_lastSetting;
    std::wstring m_password;
    // A save of many entries on a busy disk takes seconds: about a minute unless set.
    int m_storeWaits = 20;
};
