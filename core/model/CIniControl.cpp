/*
 * Loads and saves one user's settings under a per-user registry key: an encrypted password, seven
 * column settings, the window rectangle, numbered entry subkeys, a mail subkey and a "lastsetting"
 * time stamp. Load, Save and StoreListRebuilt each run inside a CStore, which holds a named lock
 * for that user and the opened key for the whole operation; CompLastSetting reads the stamp
 * without taking that lock. Entries sit in the ordering map as raw CEntry pointers that this
 * object deletes itself. Compound map changes go through CMapGuard, which locks only a
 * COrderingMapLock. Save writes the stamp last, after waiting until the clock text differs from
 * the stored one.
 */
#include "CIniControl.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "CCrypt.h"
#include "CLock.h"
#include "COrderingMapLock.h"
#include "DebugTrace.h"
#include "Security.h"
#include "TimeText.h"
#include "last_error.h"
#include "secret.h"
#include "text.h"

namespace {

constexpr const wchar_t* kUsersKey = L"SOFTWARE\\Ravendel\\Sorvane\\Users";
// Each row is {visible, position, width}; every column starts visible except the seventh.
constexpr CColumnSetting kDefaultColumns[CIniControl::kColumnCount] = {
    {true, 0, 100}, {true, 0, 173}, {true, 0, 173}, {true, 0, 120},
    {true, 0, 120}, {true, 0, 120}, {false, 0, 300}};

// A value of at most `capacity` bytes (ERROR_MORE_DATA when larger).
LONG ReadValue(HKEY key, const wchar_t* name, DWORD capacity, std::vector<BYTE>& data) {
    // Zero-filled to `capacity` so the query has a buffer to fill; on any failure, ERROR_MORE_DATA
    // included, the result is left empty.
    data.assign(capacity, 0);
    DWORD type = REG_NONE;
    DWORD size = capacity;
    const LONG r = RegQueryValueExW(key, name, &type, data.data(), &size);
    data.resize(r == ERROR_SUCCESS ? size : 0);
    return r;
}

// A REG_SZ value without its terminator.
LONG ReadText(HKEY key, const wchar_t* name, DWORD capacity, std::wstring& text) {
    std::vector<BYTE> data;
    const LONG r = ReadValue(key, name, capacity, data);
    // The bytes are read as UTF-16LE, and everything from the first NUL on is dropped, whether or
    // not the stored value carries a terminator.
    text = platform::FromUtf16Le(data.data(), data.size());
    if (const auto end = text.find(L'\0'); end != std::wstring::npos)
        text.resize(end);
    return r;
}

// A REG_SZ value with its terminator.
LONG WriteText(HKEY key, const wchar_t* name, std::wstring_view text) {
    std::string bytes = platform::ToUtf16Le(text);
    // Two zero bytes form one UTF-16 NUL, so the stored size includes the terminator.
    bytes.append(2, '\0');
    return RegSetValueExW(key, name, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

std::wstring Now() {
    wchar_t text[20];
    LocalGetSystemTime(text, 20);
    return text;
}

std::wstring Numbered(const wchar_t* prefix, int number) {
    return prefix + std::to_wstring(number);
}

// Deletes the subkeys "Mirror1" … "Mirror256" that exist (asking for each of the 256 would cost a
// store transaction apiece).
LONG DeleteEntryKeys(HKEY key) {
    // Names are collected first and deleted afterwards, because deleting a subkey during
    // RegEnumKeyExW would shift the indices still to be enumerated.
    std::vector<std::wstring> doomed;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        const LONG r = RegEnumKeyExW(key, index, name, &length);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS)
            return r;
        for (int i = 1; i <= CIniControl::kMaxEntries; ++i) {
            // The match ignores case, so a subkey named "mirror3" is also removed; other subkeys,
            // "Mail1" included, are kept.
            if (platform::CompareNoCase(name, Numbered(L"Mirror", i)) == 0) {
                doomed.emplace_back(name);
                break;
            }
        }
    }
    for (const std::wstring& name : doomed) {
        const LONG r = RegDeleteTreeW(key, name.c_str());
        // A subkey that is already gone counts as deleted.
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
            return r;
    }
    return ERROR_SUCCESS;
}

// The time text for a new "lastsetting". The stamp has whole seconds: a second save within the
// same second would leave it unchanged and a running engine would miss that save, so this waits
// for the clock to move past the stored stamp (at most ~1 s).
std::wstring NewStamp(HKEY key) {
    std::wstring stored;
    (void)ReadText(key, L"lastsetting", 40, stored);
    std::wstring now = Now();
    // The loop ends as soon as the clock text changes; the 40 polls only put a limit on how long
    // it can wait.
    for (int i = 0; i < 40 && now == stored; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = Now();
    }
    return now;
}

// Holds the locked map's lock for a compound operation; nothing for a map without lock.
class CMapGuard {
  public:
    // The engine's default constructor uses a plain COrderingMap, so the cast yields null there
    // and the guard does nothing.
    explicit CMapGuard(COrderingMap* map) : m_map(dynamic_cast<COrderingMapLock*>(map)) {
        if (m_map)
            m_map->Lock();
    }
    ~CMapGuard() {
        if (m_map)
            m_map->Unlock();
    }
    CMapGuard(const CMapGuard&) = delete;
    CMapGuard& operator=(const CMapGuard&) = delete;

  private:
    COrderingMapLock* m_map;
};

}  // namespace

// m_ownedAccount is declared before m_account, so it already exists when m_account takes its
// pointer here; swapping the two declarations would leave m_account null.
CIniControl::CIniControl()
    : m_entries(std::make_unique<COrderingMap>()),
      m_ownedAccount(std::make_unique<CAccountInfo>()),
      m_account(m_ownedAccount.get()),
      m_mail(std::make_unique<CMailEntry>()) {}

CIniControl::CIniControl(CAccountInfo* account)
    : m_entries(std::make_unique<COrderingMapLock>()),
      m_account(account),
      m_mail(std::make_unique<CMailEntry>()) {}

CIniControl::~CIniControl() {
    // Entries are raw pointers in the map, so they have to be deleted here explicitly; the
    // password is wiped before its memory is freed.
    ClearEntry();
    platform::Wipe(m_password);
}

// Keeps other processes' loads and saves of one user's settings out while this one reads or
// writes them, and opens the user's key: a save rewrites every entry key one value at a time,
// and a load between those writes would see some entries missing (an engine would then stop
// their workers).
class CIniControl::CStore {
  public:
    CStore(CAccountInfo* account, int waits)
        : m_lock(account ? account->GetStringSID() : L"", L"-IniStore") {
        const int r =
            m_lock.Create(account ? std::optional<unsigned>(account->GetUserId()) : std::nullopt);
        // Only ERROR_FILE_NOT_FOUND from Create is treated as usable; any other failure ends the
        // construction without waiting.
        if (r != 0 && r != static_cast<int>(ERROR_FILE_NOT_FOUND)) {
            m_error = r;  // no lock to wait for (another user's planted object, say)
            return;
        }
        // Each Lock call is one bounded wait; after `waits` failed attempts the store reports
        // ERROR_TIMEOUT.
        for (int i = 0; i < waits && !m_held; ++i)
            m_held = m_lock.Lock() == 0;
        if (!m_held) {
            m_error = static_cast<int>(ERROR_TIMEOUT);
            return;
        }
        // The key is opened only once the lock is held, so every read and write through Key()
        // happens under the lock.
        m_key = GetRootRegistry(nullptr, account);
        if (!m_key)
            m_error = static_cast<int>(GetLastError());
    }
    ~CStore() {
        // The key is closed before the lock is released, so no handle from this operation outlives
        // it.
        m_key.reset();
        if (m_held)
            (void)m_lock.UnLock();  // the mutex goes with its handle anyway
    }
    CStore(const CStore&) = delete;
    CStore& operator=(const CStore&) = delete;

    // 0 once the settings are kept and the key is open; else ERROR_TIMEOUT or the key's code.
    [[nodiscard]] int Error() const { return m_error; }
    [[nodiscard]] HKEY Key() const { return m_key.get(); }

  private:
    CLock m_lock;
    bool m_held = false;
    platform::UniqueRegKey m_key;
    int m_error = 0;
};

platform::UniqueRegKey CIniControl::GetRootRegistry(const wchar_t* machineName,
                                                    CAccountInfo* account) {
    // Settings of other machines are not reachable here.
    if (machineName != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (account == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::wstring path = std::wstring(kUsersKey) + L"\\" + account->GetStringSID();
    HKEY key = nullptr;
    // RegCreateKeyExW creates the whole path when it is missing, so a user's first load gets an
    // empty key rather than a failure.
    const LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), &key);
    if (r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return nullptr;
    }
    return platform::UniqueRegKey(key);
}

int CIniControl::Load(unsigned long) {
    // Cleared first, so a load that fails anywhere leaves no entries in memory.
    ClearEntry();
    const CStore store(m_account, m_storeWaits);
    if (store.Error() != 0)
        return store.Error();
    HKEY key = store.Key();

    std::wstring stamp;
    LONG r = ReadText(key, L"lastsetting", 40, stamp);
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        return -1;
    if (stamp.empty()) {
        // A key with no stamp gets one now, so a later CompLastSetting has a value to compare
        // against.
        if (int w = WriteLastSetting(key); w != 0)
            return w;
    } else {
        m_lastSetting = stamp;
    }

    LoadColumns(key);

    std::vector<BYTE> data;
    m_windowRect = {};
    // Four little-endian 32-bit values in the order left, top, right, bottom; bytes 10 00 00 00 at
    // offset 0 give left = 16. Data shorter than 16 bytes leaves the rectangle all zero.
    if (ReadValue(key, L"windowposition", 256, data) == ERROR_SUCCESS && data.size() >= 16) {
        LONG* fields[] = {&m_windowRect.left, &m_windowRect.top, &m_windowRect.right,
                          &m_windowRect.bottom};
        for (int i = 0; i < 4; ++i)
            *fields[i] =
                static_cast<LONG>(DWORD{data[4 * i]} | DWORD{data[4 * i + 1]} << 8 |
                                  DWORD{data[4 * i + 2]} << 16 | DWORD{data[4 * i + 3]} << 24);
    }

    // Wiped before the read, so a missing or undecryptable password leaves it empty.
    platform::Wipe(m_password);
    if (ReadValue(key, L"authinfo", 256, data) != ERROR_SUCCESS)
        return -1;
    // The output buffer is one byte longer than the ciphertext; `length` goes in as the ciphertext
    // size and comes back as the plaintext size.
    std::vector<char> plain(data.size() + 1);
    unsigned length = static_cast<unsigned>(data.size());
    if (CCrypt().Decrypt(reinterpret_cast<const char*>(data.data()), plain.data(), &length) != 0) {
        platform::Wipe(plain);
        return -1;
    }
    m_password = platform::FromUtf16Le(plain.data(), length);
    platform::Wipe(plain);

    std::wstring count;
    r = ReadText(key, L"entry", 64, count);
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        return r;
    if (count.empty())
        return -1;
    // Text that is not a number parses as 0, which loads no entries and still succeeds.
    if (int e = LoadEntries(key, static_cast<int>(std::wcstol(count.c_str(), nullptr, 10))); e != 0)
        return e;

    HKEY raw = nullptr;
    // The mail subkey is created when missing, even though SetIni deletes it while no server is
    // set.
    if (r = RegCreateKeyExW(key, L"Mail1", &raw); r != ERROR_SUCCESS)
        return r;
    platform::UniqueRegKey mailKey(raw);
    if (int s = SetSecurity(mailKey.get(), SE_REGISTRY_KEY, m_account, 0); s != 0)
        return s;
    // A fresh object, so that keys removed since an earlier load do not linger.
    m_mail = std::make_unique<CMailEntry>();
    m_mail->GetIni(mailKey.get());
    return 0;
}

void CIniControl::LoadColumns(HKEY key) {
    for (int i = 0; i < kColumnCount; ++i) {
        std::wstring text;
        const LONG r = ReadText(key, Numbered(L"Column", i + 1).c_str(), 256, text);
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) {
            // An unreadable value resets visibility to the defaults (all but the last column)
            // while keeping the widths, and stops reading the remaining columns.
            for (int c = 0; c < kColumnCount; ++c)
                m_columns[c].visible = c < kColumnCount - 1;
            break;
        }
        if (text.empty()) {
            m_columns[i] = kDefaultColumns[i];
            continue;
        }
        wchar_t* end = nullptr;
        // For "1,173", wcstol reads 1 and stops at the comma; `end + 1` then parses 173 as the
        // width. For "0", only visibility is read.
        m_columns[i].visible = std::wcstol(text.c_str(), &end, 10) != 0;
        // Digits without a width keep the column's default width.
        m_columns[i].width = *end != 0 ? static_cast<int>(std::wcstol(end + 1, nullptr, 10))
                                       : kDefaultColumns[i].width;
    }
    // Positions are recomputed rather than stored: visible columns are numbered 0, 1, 2, … in
    // column order and hidden ones get 0. Visible, hidden, visible yields 0, 0, 1.
    int position = 0;
    for (CColumnSetting& column : m_columns)
        column.position = column.visible ? position++ : 0;
}

int CIniControl::LoadEntries(HKEY key, int count) {
    // A damaged count must not make thousands of keys; Save never writes more than this.
    if (count > kMaxEntries)
        count = kMaxEntries;
    for (int i = 1; i <= count; ++i) {
        const std::wstring name = Numbered(L"Mirror", i);
        HKEY raw = nullptr;
        // A subkey within the count is created when missing; one that yields no identifier is then
        // skipped rather than failing the load.
        if (LONG r = RegCreateKeyExW(key, name.c_str(), &raw); r != ERROR_SUCCESS)
            return r;
        platform::UniqueRegKey subkey(raw);
        (void)SetSecurity(subkey.get(), SE_REGISTRY_KEY, m_account, 0);
        auto entry = std::make_unique<CEntry>();
        if (entry->GetEntry(subkey.get(), name.c_str()) != 0 || entry->GetObjectID() == nullptr)
            continue;
        // Only the map operations run under the lock; the registry reads above do not.
        CMapGuard guard(m_entries.get());
        // Two subkeys with one identifier: the later one is the entry.
        if (CEntry* twin = GetEntryAt(entry->GetObjectID())) {
            // The old entry is deleted when `doomed` leaves the block, after SetAt has put the new
            // one in its slot, so the map never holds a deleted pointer.
            std::unique_ptr<CEntry> doomed(twin);
            m_entries->SetAt(entry->GetObjectID(), entry.get());
        } else {
            m_entries->Add(entry->GetObjectID(), entry.get());
        }
        // Ownership has moved to the map; releasing only here means a throwing Add or SetAt still
        // frees the entry.
        entry.release();
    }
    return 0;
}

int CIniControl::Save(int flags) {
    // Only saves that write a new stamp pay this wait.
    if (flags & (SAVE_ENTRIES | SAVE_MAIL)) {
        // The wait for a new stamp happens before the settings are kept from other processes,
        // so that they are kept for the writes alone (it is made again, mostly without waiting,
        // for the stamp written).
        if (platform::UniqueRegKey stamped = GetRootRegistry(nullptr, m_account))
            (void)NewStamp(stamped.get());
    }
    const CStore store(m_account, m_storeWaits);
    if (store.Error() != 0)
        return store.Error();
    HKEY key = store.Key();
    // Security is applied to the user's key on every save, before anything is written into it.
    if (int s = SetSecurity(key, SE_REGISTRY_KEY, m_account, 0); s != 0)
        return s;

    std::string plain = platform::ToUtf16Le(m_password);
    // One byte more than the plaintext; `length` goes in as the plaintext size and comes back as
    // the size written to "authinfo".
    std::vector<char> block(plain.size() + 1);
    int length = static_cast<int>(plain.size());
    const int encrypted = CCrypt().Encrypt(plain.data(), block.data(), &length);
    platform::Wipe(plain);
    if (encrypted != 0)
        return encrypted;
    // The password and, below, the window rectangle are written on every save, even when `flags`
    // is 0.
    if (LONG r =
            RegSetValueExW(key, L"authinfo", REG_BINARY,
                           reinterpret_cast<const BYTE*>(block.data()), static_cast<DWORD>(length));
        r != ERROR_SUCCESS)
        return r;

    if (flags & SAVE_COLUMNS) {
        for (int i = 0; i < kColumnCount; ++i) {
            const std::wstring text = std::to_wstring(m_columns[i].visible ? 1 : 0) + L"," +
                                      std::to_wstring(m_columns[i].width);
            (void)WriteText(key, Numbered(L"Column", i + 1).c_str(), text);
        }
    }

    BYTE rect[16];
    const LONG fields[] = {m_windowRect.left, m_windowRect.top, m_windowRect.right,
                           m_windowRect.bottom};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            rect[4 * i + b] = static_cast<BYTE>(static_cast<DWORD>(fields[i]) >> (8 * b));
    if (LONG r = RegSetValueExW(key, L"windowposition", REG_BINARY, rect, sizeof(rect));
        r != ERROR_SUCCESS)
        return r;

    if (flags & SAVE_ENTRIES) {
        if (int e = SaveEntries(key); e != 0)
            return e;
    }
    if (flags & SAVE_MAIL) {
        if (int e = m_mail->SetIni(key, m_account, L"Mail1"); e != 0)
            return e;
    }
    if (flags & (SAVE_ENTRIES | SAVE_MAIL))
        return WriteLastSetting(key);
    return 0;
}

int CIniControl::SaveEntries(HKEY key) {
    // Refused before anything is deleted: the stored entries stay as they were.
    for (int i = 0; i < GetEntryCount(); ++i) {
        if (int index = 0; GetEntryAt(i)->FindUnstorableKey(&index) != nullptr)
            return static_cast<int>(ERROR_INVALID_DATA);
    }
    // Until the final count is written below, the stored count is 0, so a save that stops early,
    // including at the returns inside the loop, leaves no count pointing at deleted or
    // half-written subkeys.
    if (LONG r = WriteText(key, L"entry", L"0"); r != ERROR_SUCCESS)
        return r;
    if (LONG r = DeleteEntryKeys(key); r != ERROR_SUCCESS)
        return r;
    CMapGuard guard(m_entries.get());
    const int count = m_entries->GetCount();
    // One entry that cannot be written keeps neither the others nor the count from being
    // written; its failure is the result.
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        // Subkeys are numbered by list position, so the order after SwapEntry is the order the
        // next Load sees.
        const std::wstring name = Numbered(L"Mirror", i + 1);
        HKEY raw = nullptr;
        if (LONG r = RegCreateKeyExW(key, name.c_str(), &raw); r != ERROR_SUCCESS)
            return r;
        platform::UniqueRegKey subkey(raw);
        if (int s = SetSecurity(subkey.get(), SE_REGISTRY_KEY, m_account, 0); s != 0)
            return s;
        // Only the first failure is kept; the loop goes on writing the remaining entries.
        if (int r = GetEntryAt(i)->SetEntry(subkey.get(), name.c_str()); r != 0 && failed == 0)
            failed = r;
    }
    if (LONG r = WriteText(key, L"entry", std::to_wstring(count)); r != ERROR_SUCCESS)
        return r;
    return failed;
}

int CIniControl::WriteLastSetting(HKEY key) {
    const std::wstring now = NewStamp(key);
    if (LONG r = WriteText(key, L"lastsetting", now); r != ERROR_SUCCESS)
        return r;
    // Updated only after a successful write, so this process's own save makes CompLastSetting
    // return 0.
    m_lastSetting = now;
    return 0;
}

int CIniControl::StoreListRebuilt(const wchar_t* objectId) {
    const CStore store(m_account, m_storeWaits);
    if (store.Error() != 0)
        return store.Error();
    HKEY key = store.Key();
    std::wstring count;
    if (LONG r = ReadText(key, L"entry", 64, count); r != ERROR_SUCCESS)
        return r;
    // Capped like in LoadEntries; a count that does not parse gives 0, and then no subkey is
    // searched.
    const int stored =
        std::min(static_cast<int>(std::wcstol(count.c_str(), nullptr, 10)), kMaxEntries);
    for (int i = 1; i <= stored; ++i) {
        HKEY raw = nullptr;
        // Opened, never created: a missing subkey is simply passed over.
        if (RegOpenKeyExW(key, Numbered(L"Mirror", i).c_str(), &raw) != ERROR_SUCCESS)
            continue;
        platform::UniqueRegKey subkey(raw);
        // The first matching subkey wins.
        if (CEntry::IsStoredAs(subkey.get(), objectId))
            return CEntry::StoreRebuildDone(subkey.get());
    }
    return static_cast<int>(ERROR_FILE_NOT_FOUND);
}

int CIniControl::CompLastSetting() {
    // No CStore here: only the stamp is read, so a save in progress does not block this poll.
    platform::UniqueRegKey key = GetRootRegistry(nullptr, m_account);
    if (!key)
        return static_cast<int>(GetLastError());
    std::wstring stored;
    const LONG r = ReadText(key.get(), L"lastsetting", 40, stored);
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        return r;
    if (stored.empty()) {
        // A key without a stamp gets the current time, which then differs from the one in memory
        // and is reported as a change.
        stored = Now();
        if (LONG w = WriteText(key.get(), L"lastsetting", stored); w != ERROR_SUCCESS)
            return w;
    }
    // The result is the sign of a lexical text comparison, positive when the stored stamp sorts
    // after the one in memory; since the stored one is then taken over, the next call returns 0
    // until another save.
    const int order = stored.compare(m_lastSetting);
    if (order == 0)
        return 0;
    CPutDebugMessage(__FILE__, __LINE__)(L"設定完了日時の更新が発生", "INFO");
    m_lastSetting = stored;
    return order;
}

int CIniControl::GetEntryCount() const {
    return m_entries->GetCount();
}

CEntry* CIniControl::GetEntryAt(int index) const {
    return Entry(m_entries->GetAt(index));
}

CEntry* CIniControl::GetEntryAt(const wchar_t* objectId) const {
    // A null identifier looks nothing up and yields null.
    return objectId ? Entry(m_entries->GetAt(objectId)) : nullptr;
}

int CIniControl::AddEntry(CEntry* entry) {
    if (entry == nullptr)
        return GetEntryCount();
    // Ownership is taken at this point, so an entry refused because it cannot get an identifier is
    // deleted on return.
    std::unique_ptr<CEntry> owned(entry);
    // An entry is known by its identifier; one without gets one.
    if (owned->GetObjectID() == nullptr && owned->AllocateUuid() != 0)
        return GetEntryCount();
    CMapGuard guard(m_entries.get());
    CEntry* previous = GetEntryAt(owned->GetObjectID());
    // The same object is already in the map under this identifier; releasing it keeps it from
    // being deleted while it is still stored.
    if (previous == entry)
        return owned.release(), GetEntryCount();
    if (previous != nullptr) {
        std::unique_ptr<CEntry> doomed(previous);
        // SetAt keeps the old entry's slot, so the list order stays the same; `doomed` deletes the
        // old entry after the swap.
        m_entries->SetAt(owned->GetObjectID(), owned.get());
    } else {
        m_entries->Add(owned->GetObjectID(), owned.get());
    }
    owned.release();
    return GetEntryCount();
}

int CIniControl::RemoveEntry(int index) {
    CMapGuard guard(m_entries.get());
    if (CEntry* entry = GetEntryAt(index)) {
        // Deleted once the block ends, after RemoveAt; an index out of range changes nothing and
        // returns the current count.
        std::unique_ptr<CEntry> doomed(entry);
        m_entries->RemoveAt(index);
    }
    return GetEntryCount();
}

int CIniControl::RemoveEntry(const wchar_t* objectId) {
    CMapGuard guard(m_entries.get());
    if (CEntry* entry = GetEntryAt(objectId)) {
        std::unique_ptr<CEntry> doomed(entry);
        m_entries->Remove(objectId);
    }
    return GetEntryCount();
}

int CIniControl::SwapEntry(int a, int b) {
    // The positions are passed to the map unchecked, and the result is 0 in every case.
    m_entries->Swap(a, b);
    return 0;
}

int CIniControl::ClearEntry() {
    CMapGuard guard(m_entries.get());
    while (m_entries->GetCount() > 0) {
        // Removing at the front until the map is empty deletes every entry exactly once, whatever
        // the count.
        std::unique_ptr<CEntry> doomed(GetEntryAt(0));
        m_entries->RemoveAt(0);
    }
    return 0;
}

const CColumnSetting* CIniControl::GetColumnAt(int index) const {
    return index >= 0 && index < kColumnCount ? &m_columns[index] : nullptr;
}

int CIniControl::SetColumnAt(int index, int visible, int position, int width) {
    if (index < 0 || index >= kColumnCount)
        return -1;
    // The position is kept only in memory; Save does not write it, and LoadColumns recomputes it.
    m_columns[index] = {visible != 0, position, width};
    return 0;
}

void CIniControl::SetWindowRect(const RECT* rect) {
    // A null rectangle stores all zeros.
    m_windowRect = rect ? *rect : RECT{};
}

int CIniControl::SetPassword(const wchar_t* password) {
    std::wstring text = password ? password : L"";
    // Counted in UTF-16 units, so a character outside the BMP counts as two; the rejected copy is
    // wiped before it is freed.
    if (platform::Utf16Length(text) > kMaxPassword) {
        platform::Wipe(text);
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
    platform::Wipe(m_password);
    m_password = std::move(text);
    return 0;
}
