/*
 * Keeps the file list in one file of fixed-size blocks: block 0 holds the header (magic, version,
 * block count, the first name and the head of the free chain), and every later block holds items.
 * Each remembered relative path is stored as UTF-16 in a run of pieces that all carry its length,
 * the last one marked ITEM_LAST_PIECE. Names are chained through the last piece's Next and the
 * first piece's Prev, and unused items form the free chain. Blocks go through CListCaches, and
 * block 0 stays pinned as m_header from Open to Close. GetNext walks the chain with a cursor
 * (m_current, m_previous); Add writes a name into the free chain's head and Remove marks the
 * current name, but only Commit splices the change in, while RollBack clears what Add wrote.
 */
#include "CListFile.h"

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "file_reader.h"
#include "file_system.h"
#include "text.h"

using listfile::ITEM_FREE;
using listfile::ITEM_LAST_PIECE;
using listfile::ITEM_PIECE;
using listfile::kBlockBytes;
using listfile::kItemsPerBlock;
using listfile::kMostPieces;
using listfile::kUnitsPerItem;
using listfile::SListHeader;

namespace {

// Retries ReCreate makes on a sharing violation, 10 ms apart, which gives another process holding
// the file about a second to let go.
constexpr int kShareRetries = 100;

// Logs an exception caught in the named method; the callers then return their own failure code
// instead of rethrowing.
void ReportException(const wchar_t* where) {
    LogErrorEvent(EVENT_OPERATION_FAILED, where, nullptr);
}

// Every structural inconsistency (bad magic, header, position, piece chain or loop) is reported as
// a read failure with the ERROR_INVALID_DATA text.
void ReportCorrupt(const wchar_t* where) {
    LogErrorEvent(EVENT_LIST_READ_FAILED, where, CSVJournal::GetMessageW(ERROR_INVALID_DATA));
}

// Block 0 is the header, so item block n starts at n * kBlockBytes; the product is taken in 64
// bits so large block numbers cannot overflow.
std::uint64_t OffsetOf(std::int32_t block) {
    return static_cast<std::uint64_t>(block) * kBlockBytes;
}

}  // namespace

// A null path becomes empty. When the cache cannot be allocated the failure is only logged and
// m_cache stays null, which makes every Open return -5.
CListFile::CListFile(const wchar_t* path, int recreate) : m_recreate(recreate) {
    m_path = path != nullptr ? path : L"";
    try {
        m_cache = std::make_unique<CListCaches>(CListCaches::kDefaultCount);
    } catch (...) {
        ReportException(L"ListCaches::ListCaches");
    }
}

// Writes back cached blocks before closing, so changes buffered since the last flush reach the
// disk; nothing is thrown from the destructor.
CListFile::~CListFile() {
    try {
        if (m_file.IsOpen() && m_cache)
            (void)m_cache->Flush(&m_file);
        m_file.Close();
    } catch (...) {
        ReportException(L"CListFile::~CListFile");
    }
}

// Returns 0, or -1 when opening failed, -2 when the first read failed, -3 when formatting failed,
// -4 when the header block is unavailable, -5 without a cache or on an exception, -6 when the file
// is not a valid list. A file already open is closed first, which commits its cached blocks.
int CListFile::Open() {
    try {
        if (!m_cache)
            return -5;
        (void)Close();
        // The rebuild request is used once: after a successful truncation it is cleared, so a
        // later reopen keeps the data.
        if (m_recreate != 0) {
            if (int r = ReCreate(); r != 0)
                return r;
            m_recreate = 0;
        }
        if (DWORD r = m_file.Open(m_path); r != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_LIST_OPEN_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
            return -1;
        }
        std::array<std::uint8_t, 2> magic{};
        std::size_t got = 0;
        if (DWORD r = m_file.ReadAt(0, magic.data(), magic.size(), &got); r != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_LIST_READ_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
            m_file.Close();
            return -2;
        }
        std::uint64_t size = 0;
        (void)m_file.Size(&size);
        if (size == 0) {
            // Only a new (empty) file is formatted: anything else may be someone's data.
            if (InitHeader() != 0) {
                m_file.Close();
                return -3;
            }
        } else if (got < magic.size() || magic[0] != 'S' || magic[1] != 'V' ||
                   size < 2 * kBlockBytes) {
            // A non-empty file must start with 'S','V' and hold at least the header block and one
            // item block.
            ReportCorrupt(m_path.c_str());
            m_file.Close();
            return -6;
        }
        // The header block is fetched without a release and stays pinned in the cache as m_header
        // until Close or a failed check releases it; Header and SetHeader work on it directly.
        m_header = m_cache->Get(&m_file, 0);
        if (m_header == nullptr) {
            m_file.Close();
            return -4;
        }
        // On a bad header the pinned block is released and the file's cached blocks are dropped
        // before the file closes.
        if (CheckHeader() != 0) {
            (void)m_cache->ReleaseBuff(&m_file, 0);
            m_cache->Drop(&m_file);
            m_header = nullptr;
            m_file.Close();
            return -6;
        }
        // A fresh open starts before the first name with no pending change.
        m_current = {};
        m_previous = {};
        m_pending = PENDING_NONE;
        m_delivered = 0;
        return 0;
    } catch (...) {
        ReportException(L"CListFile::Open");
        return -5;
    }
}

int CListFile::CheckHeader() {
    const SListHeader h = Header();
    std::uint64_t size = 0;
    if (DWORD r = m_file.Size(&size); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_READ_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
        return -1;
    }
    // Every block the header counts must be in the file: a count beyond it would make the next
    // new block land far out (a huge sparse file) and every position check meaningless.
    const bool fits = h.BlockCount >= 1 && OffsetOf(h.BlockCount) + kBlockBytes <= size;
    // Example: BlockCount 3 needs a file of at least 4 * kBlockBytes, blocks 0 to 3. Top and Free
    // may be null (no names, no free items) but otherwise must point inside those blocks.
    if (h.Version != listfile::kVersion || !fits || (!h.Top.IsNull() && !IsValid(h.Top)) ||
        (!h.Free.IsNull() && !IsValid(h.Free))) {
        ReportCorrupt(m_path.c_str());
        return -1;
    }
    return 0;
}

// Empties or creates the file at m_path for exclusive use; returns 0, or -1 after logging.
int CListFile::ReCreate() {
    try {
        for (int attempt = 0;; ++attempt) {
            const DWORD r = platform::TruncateFileExclusive(m_path);
            if (r == ERROR_SUCCESS)
                return 0;
            if (r == ERROR_SHARING_VIOLATION && attempt < kShareRetries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // O_CREAT answers a missing folder above the file with "not found".
            if ((r == ERROR_PATH_NOT_FOUND || r == ERROR_FILE_NOT_FOUND) && attempt == 0) {
                // This happens only on the first attempt: the parent folders are created and the
                // truncation is tried again, and a second not-found ends the loop as an open
                // failure.
                if (DWORD c = platform::CreateDirectoryChain(platform::ParentPath(m_path));
                    c != ERROR_SUCCESS) {
                    LogErrorEvent(EVENT_LIST_CACHE_FAILED, m_path.c_str(),
                                  CSVJournal::GetMessageW(c));
                    return -1;
                }
                continue;
            }
            LogErrorEvent(EVENT_LIST_OPEN_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
            return -1;
        }
    } catch (...) {
        ReportException(L"CListFile::ReCreate");
        return -1;
    }
}

// Formats an empty file: the header records no names, a free chain starting at item 0 of block 1,
// and one item block, which NewBlock then writes. Returns -2 when writing the header fails and -3
// when the item block cannot be added.
int CListFile::InitHeader() {
    if (DWORD r = m_file.Truncate(0); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_TRUNCATE_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
        return -2;
    }
    // Block 0 is written through: the cache reads whole blocks only.
    std::vector<std::uint8_t> block(kBlockBytes);
    SListHeader h;
    h.Top = {};
    h.Free = {1, 0};
    h.BlockCount = 1;
    listfile::WriteHeader(block.data(), h);
    if (DWORD r = m_file.WriteAt(0, block.data(), kBlockBytes); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_WRITE_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
        return -2;
    }
    return NewBlock(1) == 0 ? 0 : -3;
}

// Writes block n, formatted as items by FormatItemBlock, straight to the file past the cache, then
// flushes it; the caller raises BlockCount afterwards. Returns 0, -3 or -4.
int CListFile::NewBlock(std::int32_t n) {
    std::vector<std::uint8_t> block(kBlockBytes);
    listfile::FormatItemBlock(block.data(), n);
    if (DWORD r = m_file.WriteAt(OffsetOf(n), block.data(), kBlockBytes); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_WRITE_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
        return -3;
    }
    if (DWORD r = m_file.Flush(); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_BLOCK_FLUSH_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
        return -4;
    }
    return 0;
}

SListHeader CListFile::Header() const {
    return listfile::ReadHeader(m_header);
}

// Marks block 0 dirty in the cache without releasing it, which keeps the pin taken at Open.
void CListFile::SetHeader(const SListHeader& header) {
    listfile::WriteHeader(m_header, header);
    (void)m_cache->SaveBuff(&m_file, 0);
}

// Accepts item blocks 1..BlockCount and items 0..kItemsPerBlock-1, so block 0 is never an item;
// false while no header is loaded.
bool CListFile::IsValid(const SListPosition& p) const {
    return m_header != nullptr && p.Block >= 1 && p.Block <= Header().BlockCount && p.Index >= 0 &&
           p.Index < kItemsPerBlock;
}

// Copies the item at p, taking and releasing its block. A null position yields an empty item and
// 1, which every caller treats as a failure unless it ruled null out first.
int CListFile::GetItemByPosition(SListItem* item, const SListPosition& p) {
    if (p.IsNull()) {
        *item = SListItem{};
        return 1;
    }
    if (!IsValid(p)) {
        ReportCorrupt(m_path.c_str());
        return -1;
    }
    const std::uint8_t* block = m_cache->Get(&m_file, p.Block);
    if (block == nullptr)
        return -1;
    *item = listfile::ReadItem(block, p.Index);
    return m_cache->ReleaseBuff(&m_file, p.Block);
}

// Writes the item into its cached block and saves the block dirty; the disk sees it only at a
// flush.
int CListFile::PutItem(const SListItem& item, const SListPosition& p) {
    if (!IsValid(p)) {
        ReportCorrupt(m_path.c_str());
        return -1;
    }
    std::uint8_t* block = m_cache->Get(&m_file, p.Block);
    if (block == nullptr)
        return -1;
    listfile::WriteItem(block, p.Index, item);
    return m_cache->SaveRelease(&m_file, p.Block);
}

// Makes b follow a (a.Next = b, b.Prev = a). Either side may be null, so LinkItem(x, {}) ends a
// chain at x and LinkItem({}, x) makes x a head.
int CListFile::LinkItem(const SListPosition& a, const SListPosition& b) {
    SListItem item;
    if (!a.IsNull()) {
        if (GetItemByPosition(&item, a) != 0)
            return -1;
        item.Next = b;
        if (PutItem(item, a) != 0)
            return -1;
    }
    if (!b.IsNull()) {
        if (GetItemByPosition(&item, b) != 0)
            return -1;
        item.Prev = a;
        if (PutItem(item, b) != 0)
            return -1;
    }
    return 0;
}

// Stores p in a header field (Top or Free), first clearing p's Prev because p becomes a chain
// head.
int CListFile::SetHeaderPosition(const SListPosition& p, SListPosition SListHeader::*field) {
    if (!p.IsNull() && LinkItem({}, p) != 0)
        return -1;
    SListHeader h = Header();
    h.*field = p;
    SetHeader(h);
    return 0;
}

int CListFile::SetTopItem(const SListPosition& p) {
    return SetHeaderPosition(p, &SListHeader::Top);
}

int CListFile::SetSpaceItem(const SListPosition& p) {
    return SetHeaderPosition(p, &SListHeader::Free);
}

// Finds the last piece of the name that starts at p by following Next; a piece of another kind, a
// dead end or more than kMostPieces steps is reported as damage.
int CListFile::GetEndOfName(SListPosition* out, const SListPosition& p) {
    SListPosition at = p;
    // A name has at most kMostPieces pieces: a longer run of pieces is a loop or damage.
    for (std::size_t steps = 0; steps < kMostPieces; ++steps) {
        SListItem item;
        if (GetItemByPosition(&item, at) != 0)
            break;
        if (item.Kind == ITEM_LAST_PIECE) {
            *out = at;
            return 0;
        }
        if (item.Kind != ITEM_PIECE || item.Next.IsNull())
            break;
        at = item.Next;
    }
    ReportCorrupt(m_path.c_str());
    return -1;
}

// Gives the first piece of the name after the one at p, which is the Next of p's last piece; the
// result is null when p is the last name.
int CListFile::GetNextName(SListPosition* out, const SListPosition& p) {
    SListPosition end;
    if (GetEndOfName(&end, p) != 0)
        return -1;
    SListItem item;
    if (GetItemByPosition(&item, end) != 0)
        return -1;
    *out = item.Next;
    return 0;
}

// Rebuilds a name from its pieces: each piece holds kUnitsPerItem UTF-16 units except the last,
// which holds the remainder.
int CListFile::GetName(std::wstring* name, const SListPosition& p) {
    SListItem first;
    if (GetItemByPosition(&first, p) != 0)
        return -1;
    const std::size_t length = first.Length;
    const std::size_t pieces = listfile::GetItemCount(length);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length * 2);
    SListPosition at = p;
    for (std::size_t i = 0; i < pieces; ++i) {
        SListItem item;
        if (i == 0)
            item = first;
        else if (GetItemByPosition(&item, at) != 0)
            return -1;
        const bool last = i + 1 == pieces;
        // Every piece repeats the length, and the kinds must end exactly where it says.
        if (item.Length != length || item.Kind != (last ? ITEM_LAST_PIECE : ITEM_PIECE)) {
            ReportCorrupt(m_path.c_str());
            return -1;
        }
        // Example: a length of exactly 2 * kUnitsPerItem leaves a remainder of 0, so the last
        // piece counts as full rather than empty.
        const std::size_t units =
            last ? (length % kUnitsPerItem == 0 ? kUnitsPerItem : length % kUnitsPerItem)
                 : kUnitsPerItem;
        // Units are split into little-endian byte pairs for FromUtf16Le.
        for (std::size_t u = 0; u < units; ++u) {
            bytes.push_back(static_cast<std::uint8_t>(item.Units[u]));
            bytes.push_back(static_cast<std::uint8_t>(item.Units[u] >> 8));
        }
        at = item.Next;
    }
    // A stored length that needs no pieces leaves nothing to read and is reported as damage.
    if (pieces == 0) {
        ReportCorrupt(m_path.c_str());
        return -1;
    }
    *name = platform::FromUtf16Le(bytes.data(), bytes.size());
    return 0;
}

// Commits cached blocks, writes and unpins the header, drops the file's cache entries and closes.
// Returns 0; -2 when a write-back failed but the file closed; -1 when closing failed; -4 on an
// exception. Open must be called again before any other use.
int CListFile::Close() {
    try {
        if (!m_file.IsOpen())
            return 0;
        int result = 0;
        if (CommitAll() != 0)
            result = -2;
        if (m_header != nullptr) {
            if (m_cache->SaveRelease(&m_file, 0) != 0 || m_cache->Flush(&m_file) != 0)
                result = -2;
        }
        m_cache->Drop(&m_file);
        m_header = nullptr;
        // PENDING_INITIAL marks a closed list; Open resets it to PENDING_NONE.
        m_pending = PENDING_INITIAL;
        if (DWORD r = m_file.Close(); r != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_LIST_CLOSE_FAILED, m_path.c_str(), CSVJournal::GetMessageW(r));
            return -1;
        }
        return result;
    } catch (...) {
        ReportException(L"CListFile::Close");
        return -4;
    }
}

int CListFile::CommitAll() {
    return m_cache->Flush(&m_file);
}

// Restarts delivery before the first name; nothing is read until GetNext.
int CListFile::MoveFirst() {
    m_current = {};
    m_previous = {};
    m_delivered = 0;
    return 0;
}

// Gives the name that follows the cursor's gap: the current name if one is held, else the top when
// no name precedes, else the name after m_previous.
int CListFile::FollowingOfGap(SListPosition* out) {
    if (!m_current.IsNull()) {
        *out = m_current;
        return 0;
    }
    if (m_previous.IsNull()) {
        *out = Header().Top;
        return 0;
    }
    return GetNextName(out, m_previous);
}

// Drops the current name, so a later GetNext resumes from the gap after m_previous; the null
// result tells the caller the read failed.
CFileAttributes* CListFile::Fail() {
    m_current = {};
    return nullptr;
}

// From a delivered name it moves to the following one and keeps the delivered one as m_previous.
// After MoveFirst, Fail or a committed Remove it delivers the name that follows the gap. Returns
// null when closed or when a read fails.
CFileAttributes* CListFile::GetNext() {
    try {
        if (m_header == nullptr)
            return nullptr;
        SListPosition next;
        if (!m_current.IsNull()) {
            if (GetNextName(&next, m_current) != 0)
                return Fail();
            m_previous = m_current;
        } else if (FollowingOfGap(&next) != 0) {
            return Fail();
        }
        return Deliver(next);
    } catch (...) {
        ReportException(L"CListFile::GetNext");
        return nullptr;
    }
}

// The end of the chain gives the end record and leaves m_current null, so further calls keep
// returning the end record.
CFileAttributes* CListFile::Deliver(const SListPosition& p) {
    m_current = p;
    if (p.IsNull())
        return &m_end;
    // A chain that delivers more names than the file has items loops.
    const std::int64_t most = static_cast<std::int64_t>(Header().BlockCount) * kItemsPerBlock;
    // Example: 2 blocks allow at most 2 * kItemsPerBlock names since MoveFirst; one more means the
    // chain loops.
    if (++m_delivered > most) {
        ReportCorrupt(m_path.c_str());
        return Fail();
    }
    if (GetName(&m_name, p) != 0)
        return Fail();
    // The record is rebuilt on each call and returned by address, so it stays valid only until the
    // next GetNext.
    m_item = CFileAttributes();
    // A stored path too long for a record names nothing that can be delivered.
    if (m_item.SetNameBuff(L"", L"", m_name.c_str()) != 0) {
        ReportCorrupt(m_path.c_str());
        return Fail();
    }
    return &m_item;
}

// Changes are staged by Add and Remove and applied by Commit, so a transaction needs no start.
int CListFile::Begin() {
    return 0;
}

// Writes the record's relative path into the free chain's head without linking it among the names;
// Commit later splices it in before the current name. An end record or an empty path is a no-op.
// Returns -1 when closed, when the path exceeds 65535 UTF-16 units (Length is 16-bit) or when a
// block fails.
int CListFile::Add(CFileAttributes& record) {
    try {
        if (m_header == nullptr)
            return -1;
        const std::wstring path = record.GetEOF() ? std::wstring() : record.GetRelPath();
        if (path.empty())
            return 0;
        const std::string bytes = platform::ToUtf16Le(path);
        const std::size_t length = bytes.size() / 2;
        if (length > 0xFFFF)
            return -1;
        const std::size_t pieces = listfile::GetItemCount(length);
        SListHeader h = Header();
        SListPosition at = h.Free;
        SListPosition before;
        // Walks the free chain one item per piece, so the pieces end up linked in chain order.
        for (std::size_t i = 0; i < pieces; ++i) {
            if (at.IsNull()) {
                // The free chain ran out: a new block continues the run.
                if (h.BlockCount >= INT32_MAX / 2)
                    return -1;
                // The header takes the new count only after the block is written, and growth stops
                // at INT32_MAX / 2 blocks.
                if (NewBlock(h.BlockCount + 1) != 0)
                    return -1;
                ++h.BlockCount;
                at = {h.BlockCount, 0};
                // An empty free chain gets the new block as its head, so Commit and RollBack can
                // find the run.
                if (h.Free.IsNull())
                    h.Free = at;
                SetHeader(h);
                // Attaches the new block to the pieces already written in this run.
                if (!before.IsNull() && LinkItem(before, at) != 0)
                    return -1;
            }
            SListItem item;
            if (GetItemByPosition(&item, at) != 0)
                return -1;
            item.Kind = i + 1 == pieces ? ITEM_LAST_PIECE : ITEM_PIECE;
            item.Length = static_cast<std::uint16_t>(length);
            // Units are cleared first, so the unused slots of the last piece are zero.
            item.Units = {};
            // Piece i holds the units from i * kUnitsPerItem onward, and each unit joins two
            // little-endian bytes.
            for (std::size_t u = 0; u < kUnitsPerItem; ++u) {
                const std::size_t unit = i * kUnitsPerItem + u;
                if (unit >= length)
                    break;
                item.Units[u] =
                    static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * unit]) |
                                               static_cast<std::uint8_t>(bytes[2 * unit + 1]) << 8);
            }
            if (PutItem(item, at) != 0)
                return -1;
            before = at;
            at = item.Next;
        }
        // The header's Free is unchanged, so until Commit the run still sits at the head of the
        // free chain.
        m_pending = PENDING_ADD;
        return 0;
    } catch (...) {
        ReportException(L"CListFile::Add");
        return -1;
    }
}

// Marks the delivered name for removal; only the cursor is consulted, not the record. Returns -1
// when closed or when no name is current.
int CListFile::Remove(CFileAttributes& record) {
    (void)record;
    if (m_header == nullptr || m_current.IsNull())
        return -1;
    m_pending = PENDING_REMOVE;
    return 0;
}

// Applies the one staged change, clears it and marks the header block dirty; the blocks reach disk
// at Close or destruction. With nothing staged it only saves the header.
int CListFile::Commit() {
    try {
        if (m_header == nullptr)
            return -1;
        int result = 0;
        if (m_pending == PENDING_ADD)
            result = CommitAdd();
        else if (m_pending == PENDING_REMOVE)
            result = CommitRemove();
        m_pending = PENDING_NONE;
        if (m_cache->SaveBuff(&m_file, 0) != 0)
            result = -1;
        return result;
    } catch (...) {
        ReportException(L"CListFile::Commit");
        return -1;
    }
}

// Splices the run at the free chain's head between m_previous and the name after the gap. Example:
// with names A then B and A just delivered, the new name goes before A and becomes m_previous, and
// the next GetNext still delivers B.
int CListFile::CommitAdd() {
    const SListPosition first = Header().Free;
    SListPosition last;
    if (first.IsNull() || GetEndOfName(&last, first) != 0)
        return -1;
    SListItem lastItem;
    SListPosition following;
    if (GetItemByPosition(&lastItem, last) != 0 || FollowingOfGap(&following) != 0)
        return -1;
    // The run must not be the name it is linked in before: that would make a loop.
    if (following == first)
        return -1;
    // The free chain is moved past the run before the run is linked among the names.
    if (SetSpaceItem(lastItem.Next) != 0)
        return -1;
    if (m_previous.IsNull()) {
        if (SetTopItem(first) != 0)
            return -1;
    } else {
        SListPosition end;
        if (GetEndOfName(&end, m_previous) != 0 || LinkItem(end, first) != 0)
            return -1;
    }
    if (LinkItem(last, following) != 0)
        return -1;
    m_previous = first;
    return 0;
}

// Unlinks the current name, then puts its pieces, cleared, at the head of the free chain so later
// Adds reuse them.
int CListFile::CommitRemove() {
    SListItem first;
    SListPosition last;
    if (m_current.IsNull() || GetItemByPosition(&first, m_current) != 0 ||
        GetEndOfName(&last, m_current) != 0)
        return -1;
    SListItem lastItem;
    if (GetItemByPosition(&lastItem, last) != 0)
        return -1;
    const SListPosition before = first.Prev;
    const SListPosition after = lastItem.Next;
    if (before.IsNull()) {
        if (SetTopItem(after) != 0)
            return -1;
    } else if (LinkItem(before, after) != 0) {
        return -1;
    }
    // The removed run becomes the head of the free chain, its pieces cleared.
    const SListPosition oldFree = Header().Free;
    SListPosition at = m_current;
    for (std::size_t steps = 0; steps < kMostPieces; ++steps) {
        SListItem item;
        if (GetItemByPosition(&item, at) != 0)
            return -1;
        const bool end = at == last;
        item.Kind = ITEM_FREE;
        item.Length = 0;
        item.Units = {};
        if (end)
            item.Next = oldFree;
        if (PutItem(item, at) != 0)
            return -1;
        if (end)
            break;
        at = item.Next;
    }
    if (!oldFree.IsNull() && LinkItem(last, oldFree) != 0)
        return -1;
    if (SetSpaceItem(m_current) != 0)
        return -1;
    // The gap is now where the name was: the next GetNext delivers the name that followed.
    m_current = {};
    return 0;
}

// Clears the pieces an uncommitted Add left at the free chain's head, stopping at the first item
// still free. The free chain itself was never moved, so nothing needs relinking, and a staged
// Remove is simply dropped.
int CListFile::RollBack() {
    try {
        if (m_header == nullptr)
            return -1;
        SListPosition at = Header().Free;
        for (std::size_t steps = 0; steps < kMostPieces && !at.IsNull(); ++steps) {
            SListItem item;
            if (GetItemByPosition(&item, at) != 0)
                return -1;
            if (item.Kind == ITEM_FREE)
                break;
            item.Kind = ITEM_FREE;
            item.Length = 0;
            item.Units = {};
            if (PutItem(item, at) != 0)
                return -1;
            at = item.Next;
        }
        m_pending = PENDING_NONE;
        return 0;
    } catch (...) {
        ReportException(L"CListFile::RollBack");
        return -1;
    }
}

// Checks whether the file at path starts with a full header block carrying the list's magic and
// version. Opening or reading failures are logged and thrown as the int error code, while a short
// file just gives false.
bool CListFile::IsFileList(const wchar_t* path) {
    const wchar_t* where = path != nullptr ? path : L"";
    platform::FileReader file;
    if (DWORD r = file.Open(where, true); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_OPEN_FAILED, where, CSVJournal::GetMessageW(r));
        throw static_cast<int>(r);
    }
    std::array<unsigned char, kBlockBytes> block{};
    std::size_t read = 0;
    if (DWORD r = file.Read(block.data(), block.size(), &read); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_READ_FAILED, where, CSVJournal::GetMessageW(r));
        throw static_cast<int>(r);
    }
    file.Close();
    const SListHeader h = listfile::ReadHeader(block.data());
    return read == kBlockBytes && h.Magic[0] == 'S' && h.Magic[1] == 'V' &&
           h.Version == listfile::kVersion;
}
