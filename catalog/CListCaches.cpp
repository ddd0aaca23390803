/*
 * Keeps a fixed set of block buffers in an LRU list linked through Prev and Next indices, with the
 * most recently used at the head. Get returns a pinned buffer; on a miss it writes back the least
 * recently used unpinned buffer if dirty and reads the block into it. SaveBuff, SaveRelease and
 * ReleaseBuff then mark buffers dirty or unpin them. Flush writes one file's dirty buffers and
 * flushes that file, while Drop forgets a file's buffers without writing them.
 */
#include "CListCaches.h"

#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "WideFormat.h"

namespace {

void ReportIndexFailure(const wchar_t* format) {
    std::wstring text;
    // The %d is filled with -1, the value Find returned; if formatting fails, the format text
    // itself is logged.
    if (!FormatWide(text, format, -1))
        text = format;
    LogErrorEvent(EVENT_LIST_CACHE_FAILED, text.c_str(), nullptr);
}

std::uint64_t OffsetOf(std::int32_t block) {
    // Block n starts at n * kBlockBytes; widening first keeps large block numbers from
    // overflowing.
    return static_cast<std::uint64_t>(block) * CListCaches::kBlockBytes;
}

}  // namespace

CListCaches::CListCaches(int count) {
    // A count below 1 falls back to kDefaultCount, so the list is never empty.
    const int n = count < 1 ? kDefaultCount : count;
    m_buffers.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The initial order follows the index; with n = 3, Prev is -1, 0, 1 and Next is 1, 2, -1.
        m_buffers[static_cast<std::size_t>(i)].Prev = i - 1;
        m_buffers[static_cast<std::size_t>(i)].Next = i + 1 < n ? i + 1 : -1;
    }
    m_head = 0;
    m_tail = n - 1;
}

int CListCaches::Find(platform::BlockFile* file, std::int32_t block) const {
    int steps = 0;
    for (int i = m_head; i >= 0 && steps < static_cast<int>(m_buffers.size());
         i = m_buffers[static_cast<std::size_t>(i)].Next, ++steps) {
        const SBuffer& b = m_buffers[static_cast<std::size_t>(i)];
        if (b.File == file && b.Block == block)
            return i;
    }
    return -1;
}

void CListCaches::MoveToHead(int index) {
    if (index == m_head)
        return;
    SBuffer& b = m_buffers[static_cast<std::size_t>(index)];
    // When the tail moves to the front, its predecessor becomes the new tail.
    if (b.Prev >= 0)
        m_buffers[static_cast<std::size_t>(b.Prev)].Next = b.Next;
    if (b.Next >= 0)
        m_buffers[static_cast<std::size_t>(b.Next)].Prev = b.Prev;
    if (index == m_tail)
        m_tail = b.Prev;
    b.Prev = -1;
    b.Next = m_head;
    m_buffers[static_cast<std::size_t>(m_head)].Prev = index;
    m_head = index;
}

int CListCaches::WriteBack(SBuffer& buffer) {
    // Cleared whatever happens: a buffer that cannot be written must not block the cache.
    buffer.Dirty = false;
    if (DWORD r = buffer.File->WriteAt(OffsetOf(buffer.Block), buffer.Data.data(), kBlockBytes);
        r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_CACHE_FAILED, L"CListCaches::WriteBack",
                      CSVJournal::GetMessageW(r));
        return -2;
    }
    return 0;
}

std::uint8_t* CListCaches::Get(platform::BlockFile* file, std::int32_t block) {
    if (file == nullptr || block < 0)
        return nullptr;
    if (int i = Find(file, block); i >= 0) {
        // A hit pins the buffer again and moves it to the front, even if an earlier Get had
        // already pinned it.
        m_buffers[static_cast<std::size_t>(i)].Pinned = true;
        MoveToHead(i);
        return m_buffers[static_cast<std::size_t>(i)].Data.data();
    }
    int steps = 0;
    // The scan runs from the tail toward the head, so the least recently used unpinned buffer is
    // reused; when every buffer is pinned, null is returned.
    for (int i = m_tail; i >= 0 && steps < static_cast<int>(m_buffers.size());
         i = m_buffers[static_cast<std::size_t>(i)].Prev, ++steps) {
        SBuffer& b = m_buffers[static_cast<std::size_t>(i)];
        if (b.Pinned)
            continue;
        if (b.Dirty && b.File != nullptr && WriteBack(b) != 0)
            return nullptr;
        // The buffer is detached before the read, so a failed or short read leaves it free rather
        // than tagged with stale data.
        b.File = nullptr;
        b.Block = -1;
        std::size_t got = 0;
        const DWORD r = file->ReadAt(OffsetOf(block), b.Data.data(), kBlockBytes, &got);
        if (r != ERROR_SUCCESS || got != kBlockBytes) {
            LogErrorEvent(EVENT_LIST_CACHE_FAILED, L"CListCaches::Get",
                          CSVJournal::GetMessageW(r != ERROR_SUCCESS ? r : ERROR_HANDLE_EOF));
            return nullptr;
        }
        b.File = file;
        b.Block = block;
        b.Pinned = true;
        MoveToHead(i);
        return b.Data.data();
    }
    return nullptr;
}

int CListCaches::Mark(platform::BlockFile* file, std::int32_t block, bool dirty, bool keepPinned,
                      const wchar_t* failure) {
    const int i = Find(file, block);
    if (i < 0) {
        ReportIndexFailure(failure);
        return -1;
    }
    SBuffer& b = m_buffers[static_cast<std::size_t>(i)];
    // Passing keepPinned as false unpins the buffer; this function only ever sets dirtiness and
    // never clears it.
    b.Pinned = keepPinned;
    if (dirty) {
        b.Dirty = true;
        m_anyDirty = true;
    }
    return 0;
}

int CListCaches::SaveRelease(platform::BlockFile* file, std::int32_t block) {
    return Mark(file, block, true, false, L"SaveRelease index failed [%d]");
}

int CListCaches::SaveBuff(platform::BlockFile* file, std::int32_t block) {
    return Mark(file, block, true, true, L"SaveBuff index failed [%d]");
}

int CListCaches::ReleaseBuff(platform::BlockFile* file, std::int32_t block) {
    return Mark(file, block, false, false, L"ReleaseBuff index failed [%d]");
}

int CListCaches::Flush(platform::BlockFile* file) {
    if (!m_anyDirty)
        return 0;
    int result = 0;
    bool written = false;
    for (SBuffer& b : m_buffers) {
        if (b.File != file || !b.Dirty)
            continue;
        if (WriteBack(b) != 0)
            result = -1;
        written = true;
    }
    if (written) {
        if (DWORD r = file->Flush(); r != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_LIST_WRITE_FAILED, L"CListCaches::Flush",
                          CSVJournal::GetMessageW(r));
            result = -1;
        }
    }
    // Buffers of other files stay dirty and are written when they are evicted.
    m_anyDirty = false;
    // m_anyDirty is recomputed rather than simply cleared, so a later Flush still sees the
    // remaining dirty buffers.
    for (const SBuffer& b : m_buffers)
        m_anyDirty = m_anyDirty || b.Dirty;
    return result;
}

void CListCaches::Drop(platform::BlockFile* file) {
    for (SBuffer& b : m_buffers) {
        if (b.File != file)
            continue;
        // Dirty data is discarded without being written, and the buffers become free for any file
        // and block.
        b.File = nullptr;
        b.Block = -1;
        b.Pinned = false;
        b.Dirty = false;
    }
}
