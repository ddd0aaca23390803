// CListCaches: the block cache of the older list file: a fixed number of 4096-byte buffers kept
// in most-recently-used order. A buffer handed out by Get stays pinned (never evicted) until it
// is released; a dirty buffer is written back before it is reused, and by Flush.
// Failures are events 0xC0000131 (a buffer or a block cannot be had or written back) and
// 0xC000012E (the file cannot be flushed).
// Ownership: owns its buffers; the files are the callers' and must outlive their buffers' use
// (Flush them before closing). Threads: one thread at a time.
//
//   CListCaches cache(256);
//   if (std::uint8_t* block = cache.Get(&file, 3)) { Change(block); cache.SaveRelease(&file, 3); }
//   if (cache.Flush(&file) != 0) Fail();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_file.h"

class CListCaches {
  public:
    static constexpr std::size_t kBlockBytes = 4096;
    static constexpr int kDefaultCount = 256;

    // A count below 1 gives kDefaultCount buffers.
    explicit CListCaches(int count = kDefaultCount);

    // The pinned buffer holding `block` of `file`, read in when it is not cached; null when
    // every buffer is pinned, a dirty one cannot be written back, or the block cannot be read
    // whole (a block beyond the end of the file does not exist).
    std::uint8_t* Get(platform::BlockFile* file, std::int32_t block);
    // Marks the buffer dirty and unpins it. 0, or -1 when the block is not cached.
    int SaveRelease(platform::BlockFile* file, std::int32_t block);
    // Marks the buffer dirty and keeps it pinned. 0 or -1.
    int SaveBuff(platform::BlockFile* file, std::int32_t block);
    // Unpins the buffer. 0 or -1.
    int ReleaseBuff(platform::BlockFile* file, std::int32_t block);
    // Writes back every dirty buffer of `file`, then flushes the file when any was written.
    // 0, or -1 when anything failed.
    int Flush(platform::BlockFile* file);
    // Forgets every buffer of `file` without writing it back (the file is gone or replaced).
    void Drop(platform::BlockFile* file);

  private:
    struct SBuffer {
        int Next = -1;
        int Prev = -1;
        platform::BlockFile* File = nullptr;
        std::int32_t Block = -1;
        bool Pinned = false;
        bool Dirty = false;
        std::array<std::uint8_t, kBlockBytes> Data{};
    };

    int Find(platform::BlockFile* file, std::int32_t block) const;
    // Sets the buffer's flags; -1 with event `failure` when the block is not cached.
    int Mark(platform::BlockFile* file, std::int32_t block, bool dirty, bool keepPinned,
             const wchar_t* failure);
    void MoveToHead(int index);
    int WriteBack(SBuffer& buffer);

    std::vector<SBuffer> m_buffers;
    int m_head = 0;
    int m_tail = 0;
    bool m_anyDirty = false;
};
