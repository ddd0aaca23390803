// CFileAttributes: a file record (CFileNameInfo) with the file's attribute word, times and size.
// The trackers' records derive from it and answer the virtual questions from the file system or
// an archive; this class answers from the stored data only and has no times (GetLastWrite and
// GetCreation report -1 and leave the time untouched).
// Copying duplicates the names; the copy constructor leaves the attribute data zero, so a copied
// record of a class that reads its data lazily reads it again, while assignment copies the data.
// Ownership: as CFileNameInfo. Threads: one thread at a time.
//
//   CFileAttributes child = record.GetChildEntry(L"x");   // <record's path>/x, relative path "x"
//   int newer = a.CompFileAttribute(&b, toleranceSeconds); // 1 newer, -1 older, 0 same, -2
//   if (a.IsSameVersion(&b, toleranceSeconds)) Skip();     // type, size and time agree
//   if (!from->CopyTo(to->GetLongPath(), 0)) Log(GetLastError());
#pragma once

#include <cstdint>

#include "CFileNameInfo.h"
#include "win_types.h"

// What decides before times: an item of another kind is another item.
enum class EItemKind { NONE, REGULAR, DIRECTORY, LINK, SPECIAL };

class CFileAttributes : public CFileNameInfo {
  public:
    CFileAttributes() = default;
    CFileAttributes(const CFileAttributes& other);
    CFileAttributes& operator=(const CFileAttributes& other) = default;
    // Moves the names (the record moved from is an end marker) and copies the data.
    CFileAttributes& operator=(CFileAttributes&& other) noexcept = default;
    ~CFileAttributes() override;

    // "Virtual"; a folder tree's records answer "Folder".
    virtual const wchar_t* GetType();
    // A record named by this record's absolute path as base and `name` as relative path; names
    // only.
    virtual CFileAttributes GetChildEntry(const wchar_t* name);
    virtual DWORD GetAttribute();
    // 0, no effect.
    virtual int SetLastWrite(FILETIME* time);
    // 0.
    virtual int IsExists(unsigned char askFileSystem);
    // 0 with `*time` filled by records that have times; here 0xFFFFFFFF, `*time` untouched.
    virtual DWORD GetLastWrite(FILETIME* time);
    virtual DWORD GetCreation(FILETIME* time);
    // 0.
    virtual int Lock(DWORD shareMode);
    virtual int UnLock();
    // 1 when the directory bit (0x10) is set, else 0.
    virtual DWORD IsDirectory();
    // Sets the directory bit for a non-zero `flag`, clears it for 0.
    virtual void SetDirectory(int flag);
    // 1 when the hidden bit (0x2) is set, else 0.
    virtual int IsHiddenFile();
    // Sets the hidden bit for a non-zero `flag`, clears it for 0.
    virtual void SetHiddenFile(int flag);
    // 1 when the system bit (0x4) is set, else 0.
    virtual int IsSystemFile();
    // Sets the system bit for a non-zero `flag`, clears it for 0.
    virtual void SetSystemFile(int flag);
    // Copies the contents this record names to the file `target`, replacing it only when
    // complete: CW2000::CopyFileW of the long path here; records whose contents are no file of
    // their own (an archive member) bring them out themselves. 1, or 0 with the last error.
    virtual int CopyTo(const wchar_t* target, BOOL failIfExists);

    // Reads the data again from where the record comes from (after this process changed the
    // item); records without a source of their own keep theirs.
    virtual void Refresh();

    // Compares last-write times at the precision both keep (whole seconds when either has
    // none below the second): 0 when equal or at most `toleranceSeconds` apart, 1 when this
    // record is newer, -1 when older. Records without times (this class) compare as equal.
    int CompFileAttribute(CFileAttributes* other, int toleranceSeconds);
    int CompFileAttribute(CFileAttributes* other) { return CompFileAttribute(other, 0); }
    // The same comparison of two last-write times.
    static int CompareTimes(const FILETIME& mine, const FILETIME& theirs, int toleranceSeconds);
    // The quick check: 1 when both records hold the same kind of item, of the same size (files
    // and links), with last-write times equal as CompFileAttribute sees them; else 0.
    int IsSameVersion(CFileAttributes* other, int toleranceSeconds);

    [[nodiscard]] EItemKind GetKind();
    [[nodiscard]] static EItemKind KindOf(DWORD attributes);
    // The size the record holds.
    [[nodiscard]] std::uint64_t GetSize() const;

  protected:
    void SetAttributeBit(DWORD bit, int flag);

    WIN32_FILE_ATTRIBUTE_DATA m_data{};
};
