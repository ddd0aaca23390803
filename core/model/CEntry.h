// CEntry: one mirroring entry: the 41 keys of the entry table, its object identifier (a GUID, the
// entry's key in the settings map, on the status board and on SVCmd's command line), its stored
// network credentials and the rule that decides when its file list must be rebuilt.
// Registry form: CEntryAccess's values plus "srcauth"/"dstauth" (credentials blobs, REG_BINARY,
// only for network paths) and "object-id" (the GUID's 16 bytes, REG_BINARY).
// Ownership: owns its keys and identifier; texts handed out point into the object.
// Threads: none of this locks; one thread at a time. Programs exchange entries only through
// the registry.
//   CEntry entry;
//   if (entry.GetEntry(mirrorKey, L"Mirror1") == 0) map.Add(entry.GetObjectID(), ...);
//   entry.SetTimerAt(entry.GetCount(L"timer"), L"daily", L"0 0 3 * * *", L"03:00", L"1");
//   entry.SetEntry(mirrorKey, L"Mirror1");
#pragma once

#include <optional>
#include <string>

#include "CEntryAccess.h"
#include "win_types.h"

class CEntry : public CEntryAccess {
  public:
    // Largest credentials text in UTF-16 units: a blob is at most one CCrypt block.
    static constexpr int kMaxAuthText = 2048;
    // Each credentials part, with its terminator.
    static constexpr int kAuthPartCapacity = 128;

    // All keys at their defaults, no identifier.
    CEntry();
    // The same, with the identifier parsed from its text form (none when the text is not one).
    explicit CEntry(const wchar_t* objectIdText);
    // Identifier, keys and the last stored src/dst/dic.
    CEntry(const CEntry& other);
    CEntry& operator=(const CEntry& other);
    ~CEntry() override;

    // Reads the entry from `key` (see the .cpp for the steps); `name` is the subkey's own name.
    // 0, the registry's code, or -1 for a value that cannot become its key's type.
    int GetEntry(HKEY key, const wchar_t* name);
    // Writes the entry, its credentials and its identifier (allocated first if need be) into
    // `key`. 0 or the first failure's code.
    int SetEntry(HKEY key, const wchar_t* name);

    // The identifier's 36-character text, remade on each call and valid until the next; null
    // while the entry has none.
    const wchar_t* GetObjectID() const;
    // A new random identifier if the entry has none. 0 or the platform's code.
    int AllocateUuid();
    // Keys and last stored src/dst/dic of `from`; keeps (allocating if need be) its own
    // identifier. Returns this.
    CEntry* CopyEntry(const CEntry* from);
    // The same, with `from`'s identifier. Returns this.
    CEntry* CopyWithObjID(const CEntry* from);

    // Item `index` of the four parallel schedule lists (index == count appends). The stored
    // schedule name, or null when any of the four could not be set.
    const wchar_t* SetTimerAt(int index, const wchar_t* scheduleName, const wchar_t* timer,
                              const wchar_t* input, const wchar_t* interval);
    // Removes item `index` from the four schedule lists; 0, or -1 when a list had no such item.
    int DeleteTimerAt(int index);

    // Whether the entry stored in `key` has the identifier `objectIdText`.
    static bool IsStoredAs(HKEY key, const wchar_t* objectIdText);
    // Stores "False" for the file list's rebuild ("recreate") in the entry's `key`: its list has
    // been made anew. 0 or the registry's code.
    static int StoreRebuildDone(HKEY key);
    // Item `index` of "except": "file," (kind 1) or "path," (any other kind) and the pattern.
    // The stored item, or null.
    const wchar_t* SetExceptAt(int index, int kind, const wchar_t* pattern);
    int DeleteExceptAt(int index);

    // The value of "recreate".
    int GetDicReBuild() const;
    // Raises "recreate" unless the entry was stored before with the same src, dst and dic and the
    // file list exists as a file. Always 0; the window is not used.
    int CheckDicFile(HWND window);
    // Empties the file list file, creating it and its missing directories; 0 or -1.
    int ClearDicFile();

    // The credentials blob of one side: "domain\user<TAB>password" (or "user<TAB>password"
    // without a domain) as UTF-16 units, encrypted; as long as the text's bytes. `blobOut` holds
    // 2 * kMaxAuthText bytes. 0, or ERROR_INVALID_PARAMETER (and *blobLength 0) for a text
    // longer than kMaxAuthText or a missing argument.
    static int MakeUserAuth(const wchar_t* domain, const wchar_t* user, const wchar_t* password,
                            char* blobOut, long* blobLength);
    // Splits a blob back. The outputs are emptied first and filled only when the text has a tab;
    // each gets at most capacity-1 characters. 0; -1 for a missing output or a capacity of 0;
    // the cipher's code when the blob cannot be decrypted.
    static int GetUserAuth(const char* blob, long blobLength, wchar_t* domain, int domainCapacity,
                           wchar_t* user, int userCapacity, wchar_t* password,
                           int passwordCapacity);

  private:
    static bool IsExistFile(const std::wstring& path, bool wantDirectory);
    void CopyObject(const CEntry* from);
    int ReadAuth(HKEY key, const wchar_t* valueName, const wchar_t* domainKey,
                 const wchar_t* userKey, const wchar_t* passKey);
    int WriteAuth(HKEY key, const wchar_t* valueName, const wchar_t* pathKey,
                  const wchar_t* domainKey, const wchar_t* userKey, const wchar_t* passKey);
    int ReadObjectId(HKEY key);
    void RememberStored();

    // src, dst and dic as last read from or written to the registry; empty if never stored.
    std::wstring m_iniSrc;
    std::wstring m_iniDst;
    std::wstring m_iniDic;
    std::optional<GUID> m_objectId;
    mutable std::wstring m_objectIdText;
};
