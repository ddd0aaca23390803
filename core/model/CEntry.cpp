/*
 * Wraps one mirroring entry stored through CEntryAccess in the entry table, together with a GUID
 * that identifies it and the src/dst/dic values last loaded or saved. GetEntry reads the keys and
 * rewrites older values. It then decrypts the credentials blobs into plain keys, clears the file
 * list if a rebuild is pending, remembers src/dst/dic and reads or creates the GUID. SetEntry
 * writes the keys, encrypts credentials only for network paths, remembers src/dst/dic and stores
 * the GUID. CheckDicFile compares the remembered values with the current ones to decide whether
 * the list must be rebuilt.
 */
#include "CEntry.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "CCrypt.h"
#include "CEntryItemTable.h"
#include "file_system.h"
#include "last_error.h"
#include "sqlite_setup.h"
#include "text.h"
#include "uuid.h"

namespace {

// Registry value that holds the entry's GUID as 16 binary bytes.
constexpr wchar_t kObjectIdValue[] = L"object-id";
// Largest credentials value a read takes.
constexpr DWORD kAuthBuffer = 8192;
// src, dst and dic compare over at most this many characters.
constexpr std::size_t kPathCompare = 4096;
// Each sharing violation costs one attempt and a 1 ms wait; each missing directory costs one
// attempt and a directory creation.
constexpr int kClearAttempts = 10;

// A null current path compares as empty. Only the first 4096 characters count, so paths that
// differ only beyond that compare equal.
bool SamePath(const wchar_t* current, const std::wstring& stored) {
    std::wstring_view a = current != nullptr ? current : L"";
    std::wstring_view b = stored;
    return a.substr(0, std::min(a.size(), kPathCompare)) ==
           b.substr(0, std::min(b.size(), kPathCompare));
}

// A path counts as network only when it starts with two path separators.
bool IsNetworkPath(const wchar_t* path) {
    return path != nullptr && path[0] == platform::kPathSeparator &&
           path[1] == platform::kPathSeparator;
}

bool IsNil(const GUID& id) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&id);
    return std::all_of(bytes, bytes + sizeof(GUID), [](BYTE b) { return b == 0; });
}

// Copies at most capacity−1 characters and always terminates the result; with capacity 4, "abcdef"
// becomes "abc". The capacity must be at least 1.
void CopyPart(std::wstring_view part, wchar_t* out, int capacity) {
    const std::size_t n = std::min(part.size(), static_cast<std::size_t>(capacity - 1));
    std::wmemcpy(out, part.data(), n);
    out[n] = 0;
}

}  // namespace

// A new entry has no GUID until AllocateUuid, ReadObjectId or a copy gives it one.
CEntry::CEntry() : CEntryAccess(CEntryItemTable::EntryTable) {}

// A null or unparsable text leaves the entry without a GUID.
CEntry::CEntry(const wchar_t* objectIdText) : CEntry() {
    GUID id{};
    if (objectIdText != nullptr && UuidFromString(objectIdText, &id) == 0)
        m_objectId = id;
}

// Copies keep the source's GUID, unlike CopyEntry, which keeps or creates the target's own GUID.
CEntry::CEntry(const CEntry& other) : CEntry() {
    CopyWithObjID(&other);
}

CEntry& CEntry::operator=(const CEntry& other) {
    CopyWithObjID(&other);
    return *this;
}

CEntry::~CEntry() = default;

// Identifier ----------------------------------------------------------------------------------

const wchar_t* CEntry::GetObjectID() const {
    // The text is rebuilt on each call, so the pointer stays valid only until the next call.
    if (!m_objectId)
        return nullptr;
    m_objectIdText = UuidToString(*m_objectId);
    return m_objectIdText.c_str();
}

// An existing GUID is kept. If UuidCreate fails, its code is returned and the entry stays without
// one.
int CEntry::AllocateUuid() {
    if (m_objectId)
        return 0;
    GUID id{};
    const DWORD r = UuidCreate(&id);
    if (r != 0)
        return static_cast<int>(r);
    m_objectId = id;
    return 0;
}

// Copies the keys and the remembered src/dst/dic, but never the GUID; callers decide on the GUID.
void CEntry::CopyObject(const CEntry* from) {
    CEntryAccess::CopyObject(from);
    m_iniSrc = from->m_iniSrc;
    m_iniDst = from->m_iniDst;
    m_iniDic = from->m_iniDic;
}

CEntry* CEntry::CopyEntry(const CEntry* from) {
    if (from == nullptr || from == this)
        return this;
    AllocateUuid();
    CopyObject(from);
    return this;
}

CEntry* CEntry::CopyWithObjID(const CEntry* from) {
    if (from == nullptr || from == this)
        return this;
    m_objectId = from->m_objectId;
    CopyObject(from);
    return this;
}

// Schedules and exclusions --------------------------------------------------------------------

const wchar_t* CEntry::SetTimerAt(int index, const wchar_t* scheduleName, const wchar_t* timer,
                                  const wchar_t* input, const wchar_t* interval) {
    // The four keys are written in this order and writing stops at the first failure, so earlier
    // keys may already hold the new values when nullptr is returned.
    if (SetString(L"schedulename", index, scheduleName) != 0 ||
        SetString(L"timer", index, timer) != 0 || SetString(L"input", index, input) != 0 ||
        SetString(L"interval", index, interval) != 0) {
        return nullptr;
    }
    return GetString(L"schedulename", index);
}

int CEntry::DeleteTimerAt(int index) {
    int result = 0;
    // All four keys are tried even after a failure; the result is −1 when any removal failed.
    for (const wchar_t* key : {L"schedulename", L"timer", L"interval", L"input"}) {
        if (DeleteItem(key, index) != 0)
            result = -1;
    }
    return result;
}

const wchar_t* CEntry::SetExceptAt(int index, int kind, const wchar_t* pattern) {
    // Kind 1 gives "file,", any other kind gives "path,"; kind 1 with "*.tmp" stores "file,*.tmp".
    std::wstring item = kind == 1 ? L"file," : L"path,";
    if (pattern != nullptr)
        item += pattern;
    if (SetString(L"except", index, item.c_str()) != 0)
        return nullptr;
    return GetString(L"except", index);
}

int CEntry::DeleteExceptAt(int index) {
    return DeleteItem(L"except", index);
}

// File list -----------------------------------------------------------------------------------

int CEntry::GetDicReBuild() const {
    return GetBool(L"recreate");
}

bool CEntry::IsExistFile(const std::wstring& path, bool wantDirectory) {
    bool isDirectory = false;
    return platform::PathExists(path, &isDirectory) && isDirectory == wantDirectory;
}

int CEntry::CheckDicFile(HWND) {
    // An entry never loaded or saved has nothing remembered, so it always gets the rebuild flag.
    // Otherwise any change of src, dst or dic, or a missing or directory list file, sets the flag.
    // The result is always 0.
    const bool stored = !m_iniSrc.empty() || !m_iniDst.empty() || !m_iniDic.empty();
    const wchar_t* dic = GetString(L"dic");
    if (stored && SamePath(GetString(L"src"), m_iniSrc) && SamePath(GetString(L"dst"), m_iniDst) &&
        SamePath(dic, m_iniDic) && IsExistFile(dic, false)) {
        return 0;
    }
    SetBool(L"recreate", 1);
    return 0;
}

int CEntry::ClearDicFile() {
    const std::wstring dic = GetString(L"dic");
    // Each loop turns one failure into a cause that the next attempt no longer meets; after ten
    // attempts the call gives up with −1.
    for (int attempt = 0; attempt < kClearAttempts; ++attempt) {
        const DWORD r = platform::TruncateFileExclusive(dic);
        // What SQLite kept beside the old list belongs to it, not to the list made anew here.
        if (r == ERROR_SUCCESS)
            return platform::RemoveSqliteCompanions(dic) == ERROR_SUCCESS ? 0 : -1;
        if (r == ERROR_SHARING_VIOLATION) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Creating a file reports a missing directory as either code.
        if (r != ERROR_PATH_NOT_FOUND && r != ERROR_FILE_NOT_FOUND)
            return -1;
        // A list path with no parent cannot get its directory created, so it fails at once.
        const std::wstring directory = platform::ParentPath(dic);
        if (directory.empty() || platform::CreateDirectoryChain(directory) != ERROR_SUCCESS) {
            return -1;
        }
    }
    return -1;
}

// Credentials ---------------------------------------------------------------------------------

int CEntry::MakeUserAuth(const wchar_t* domain, const wchar_t* user, const wchar_t* password,
                         char* blobOut, long* blobLength) {
    // The output length is reset only after the arguments are checked, so a failed encryption
    // leaves it at 0.
    if (blobOut == nullptr || blobLength == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
    *blobLength = 0;
    std::wstring text;
    if (domain != nullptr && *domain != 0) {
        text = domain;
        // A separator inside the stored text, not a path: always a backslash.
        text += L'\\';
    }
    text += user != nullptr ? user : L"";
    text += L'\t';
    text += password != nullptr ? password : L"";
    const std::string bytes = platform::ToUtf16Le(text);
    // The limit applies to the UTF-16LE bytes before encryption.
    if (bytes.size() > CCrypt::kMaxBlock) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
    int length = static_cast<int>(bytes.size());
    // length goes in as the plaintext size and comes back as the size of the encrypted block.
    const int r = CCrypt().Encrypt(bytes.data(), blobOut, &length);
    if (r != 0)
        return r;
    *blobLength = length;
    return 0;
}

int CEntry::GetUserAuth(const char* blob, long blobLength, wchar_t* domain, int domainCapacity,
                        wchar_t* user, int userCapacity, wchar_t* password, int passwordCapacity) {
    // Unusable output buffers give −1 without setting the last error; after this check, every
    // result leaves all three outputs terminated.
    if (domain == nullptr || user == nullptr || password == nullptr || domainCapacity <= 0 ||
        userCapacity <= 0 || passwordCapacity <= 0) {
        return -1;
    }
    domain[0] = user[0] = password[0] = 0;
    // A missing or empty blob means no credentials and counts as success.
    if (blob == nullptr || blobLength <= 0)
        return 0;
    if (static_cast<unsigned long>(blobLength) > CCrypt::kMaxBlock) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
    std::array<char, CCrypt::kMaxBlock> plain{};
    auto length = static_cast<unsigned>(blobLength);
    const int r = CCrypt().Decrypt(blob, plain.data(), &length);
    if (r != 0)
        return r;
    const std::wstring text = platform::FromUtf16Le(plain.data(), length);

    // Text without a tab is treated as no credentials: all three parts stay empty and the call
    // succeeds.
    const auto tab = text.find(L'\t');
    if (tab == std::wstring::npos)
        return 0;
    const std::wstring_view who = std::wstring_view(text).substr(0, tab);
    // The password is everything after the first tab, tabs included. The first backslash before
    // that tab splits the domain from the user.
    CopyPart(std::wstring_view(text).substr(tab + 1), password, passwordCapacity);
    const auto slash = who.find(L'\\');
    if (slash == std::wstring_view::npos) {
        CopyPart(who, user, userCapacity);
    } else {
        CopyPart(who.substr(0, slash), domain, domainCapacity);
        CopyPart(who.substr(slash + 1), user, userCapacity);
    }
    return 0;
}

int CEntry::ReadAuth(HKEY key, const wchar_t* valueName, const wchar_t* domainKey,
                     const wchar_t* userKey, const wchar_t* passKey) {
    std::array<BYTE, kAuthBuffer> blob{};
    DWORD type = REG_NONE;
    DWORD size = kAuthBuffer;
    // A value larger than the 8192-byte buffer fails the read, and that code is returned like any
    // other read error.
    const LONG r = RegQueryValueExW(key, valueName, &type, blob.data(), &size);
    if (r == ERROR_FILE_NOT_FOUND)
        return 0;
    if (r != ERROR_SUCCESS)
        return r;
    wchar_t domain[kAuthPartCapacity];
    wchar_t user[kAuthPartCapacity];
    wchar_t pass[kAuthPartCapacity];
    // A blob that cannot be decrypted leaves the credentials empty.
    GetUserAuth(reinterpret_cast<const char*>(blob.data()), static_cast<long>(size), domain,
                kAuthPartCapacity, user, kAuthPartCapacity, pass, kAuthPartCapacity);
    // The three keys are always overwritten, with empty text when the blob held nothing usable.
    SetString(domainKey, domain);
    SetString(userKey, user);
    SetString(passKey, pass);
    return 0;
}

int CEntry::WriteAuth(HKEY key, const wchar_t* valueName, const wchar_t* pathKey,
                      const wchar_t* domainKey, const wchar_t* userKey, const wchar_t* passKey) {
    const wchar_t* user = GetString(userKey);
    // Credentials are kept only for a network path that has a user name; in every other case the
    // stored blob is deleted.
    if (user == nullptr || *user == 0 || !IsNetworkPath(GetString(pathKey))) {
        return DelRegistry(key, valueName, -1);
    }
    std::array<char, CCrypt::kMaxBlock> blob{};
    long length = 0;
    const int r =
        MakeUserAuth(GetString(domainKey), user, GetString(passKey), blob.data(), &length);
    if (r != 0)
        return r;
    return RegSetValueExW(key, valueName, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                          static_cast<DWORD>(length));
}

// Registry ------------------------------------------------------------------------------------

int CEntry::StoreRebuildDone(HKEY key) {
    // Written with its terminating NUL, unlike the values SetEntry writes.
    std::string bytes = platform::ToUtf16Le(L"False");
    // The terminator takes two bytes in UTF-16LE.
    bytes.append(2, '\0');
    return RegSetValueExW(key, L"recreate", REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// False when the text does not parse, or when the stored value is missing, of another size or a
// different GUID.
bool CEntry::IsStoredAs(HKEY key, const wchar_t* objectIdText) {
    GUID wanted{};
    if (objectIdText == nullptr || UuidFromString(objectIdText, &wanted) != 0)
        return false;
    GUID id{};
    DWORD type = REG_NONE;
    DWORD size = sizeof(id);
    return RegQueryValueExW(key, kObjectIdValue, &type, reinterpret_cast<BYTE*>(&id), &size) ==
               ERROR_SUCCESS &&
           size == sizeof(id) && std::memcmp(&id, &wanted, sizeof(id)) == 0;
}

int CEntry::ReadObjectId(HKEY key) {
    GUID id{};
    DWORD type = REG_NONE;
    DWORD size = sizeof(id);
    const LONG r =
        RegQueryValueExW(key, kObjectIdValue, &type, reinterpret_cast<BYTE*>(&id), &size);
    // Any read error other than a missing value is returned and leaves the current GUID untouched.
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        return r;
    // Any stored GUID counts, whatever its first byte; a short or nil one counts as absent.
    if (r == ERROR_SUCCESS && size == sizeof(id) && !IsNil(id)) {
        m_objectId = id;
        return 0;
    }
    // A missing, short or all-zero value gets a newly created GUID. SetEntry writes that GUID to
    // the registry later; this read does not.
    m_objectId.reset();
    return AllocateUuid();
}

// These copies are what CheckDicFile compares against, so they must be taken only after a load or
// a save.
void CEntry::RememberStored() {
    m_iniSrc = GetString(L"src");
    m_iniDst = GetString(L"dst");
    m_iniDic = GetString(L"dic");
}

// Steps: the keys; older values brought up to date; the credentials; a pending rebuild of the
// file list carried out; the stored src/dst/dic remembered; the identifier.
int CEntry::GetEntry(HKEY key, const wchar_t*) {
    int r = CEntryAccess::GetEntry(key);
    if (r != 0)
        return r;

    for (const wchar_t* removal : {L"srcremoval", L"dstremoval"}) {
        // Stored values with the older spellings are rewritten in memory; they reach the registry
        // only with the next SetEntry.
        if (std::wstring_view(GetString(removal)) == L"Egnore")
            SetString(removal, L"Ignore");
    }
    if (std::wstring_view(GetString(L"loglocale")) == L"UTF-8")
        SetString(L"loglocale", L"UNICODE");

    r = ReadAuth(key, L"srcauth", L"srcdomain", L"srcuser", L"srcpass");
    if (r != 0)
        return r;
    r = ReadAuth(key, L"dstauth", L"dstdomain", L"dstuser", L"dstpass");
    if (r != 0)
        return r;

    // When clearing fails, the flag stays set, so the next load tries again. The stored "recreate"
    // value is reset only after the list has been cleared.
    if (GetDicReBuild() && ClearDicFile() == 0) {
        SetBool(L"recreate", 0);
        if (r = StoreRebuildDone(key); r != 0)
            return r;
    }

    // Runs after the rewrites and the rebuild, so CheckDicFile compares against what was just
    // loaded.
    RememberStored();
    return ReadObjectId(key);
}

// Steps: the keys (the credentials keys' own values deleted); the credentials blobs; the stored
// src/dst/dic remembered; the identifier.
int CEntry::SetEntry(HKEY key, const wchar_t* name) {
    // The keys go first. The credentials blobs and the GUID are written after them, so a failure
    // there leaves the keys already stored.
    int r = CEntryAccess::SetEntry(key, name);
    if (r != 0)
        return r;
    r = WriteAuth(key, L"srcauth", L"src", L"srcdomain", L"srcuser", L"srcpass");
    if (r != 0)
        return r;
    r = WriteAuth(key, L"dstauth", L"dst", L"dstdomain", L"dstuser", L"dstpass");
    if (r != 0)
        return r;
    RememberStored();
    // An entry saved for the first time gets its GUID here; its 16 bytes are then written as the
    // object-id value.
    r = AllocateUuid();
    if (r != 0)
        return r;
    return RegSetValueExW(key, kObjectIdValue, REG_BINARY,
                          reinterpret_cast<const BYTE*>(&*m_objectId), sizeof(GUID));
}
