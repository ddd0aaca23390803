// CMTQueue: the bounded queue between one producer (a reader thread walking a tree or a list)
// and one consumer (the engine's worker). Push waits while the queue is full, Pop waits while it
// is empty; both wait in slices of at most a second and give up at once when the queue is
// closed, so Close from the consumer (or any third thread) wakes both sides. Reset makes a
// closed queue usable again, empty.
// CQueueItem: what travels through the queue: a kind and a record, copied by value.
// Ownership: the queue owns copies of the items pushed; Pop hands out a copy.
// Threads: one producer and one consumer at a time; Close from any thread, Reset from the
// consumer's. Memory holds at most twice the capacity: a full queue and a batch taken.
//
//   CMTQueue<CNTFSFileAttributes> queue(256);
//   producer: queue.Push(CQueueItem<CNTFSFileAttributes>(QUEUE_ITEM_RECORD, record));
//   consumer: CQueueItem<CNTFSFileAttributes> item = queue.Pop();   // kind 0: nothing yet
//   queue.Close();   // both sides return; later pushes are dropped
//   queue.Reset();   // open and empty for the next walk
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

enum QUEUE_ITEM_KIND {
    QUEUE_ITEM_NONE = 0,     // the queue was empty or closed
    QUEUE_ITEM_FAILED = 1,   // the source cannot be read: the sequence is over
    QUEUE_ITEM_RECORD = 2,   // a record, or the end record
    QUEUE_ITEM_RECORD2 = 3,  // handled like QUEUE_ITEM_RECORD
};

template <class T>
class CQueueItem {
  public:
    CQueueItem() = default;
    CQueueItem(int kind, const T& record) : Kind(kind) { Record = record; }
    CQueueItem(int kind, T&& record) : Kind(kind) { Record = std::move(record); }
    // Records are assigned, not copy-constructed: a record's copy constructor may leave out
    // data (the folder record drops its attributes) that assignment keeps.
    CQueueItem(const CQueueItem& other) : Kind(other.Kind) { Record = other.Record; }
    // A record without a move of its own is copied, which may fail for want of memory: then the
    // producer's handler reports it, rather than the process ending.
    CQueueItem(CQueueItem&& other) noexcept(std::is_nothrow_move_assignable_v<T>)
        : Kind(other.Kind) {
        Record = std::move(other.Record);
    }
    CQueueItem& operator=(const CQueueItem& other) = default;
    CQueueItem& operator=(CQueueItem&& other) noexcept(std::is_nothrow_move_assignable_v<T>) =
        default;
    ~CQueueItem() = default;

    int Kind = QUEUE_ITEM_NONE;
    T Record;
};

template <class T>
class CMTQueue {
  public:
    using Item = CQueueItem<T>;

    // `capacity` items at most (at least 1).
    explicit CMTQueue(int capacity)
        : m_capacity(capacity > 0 ? static_cast<std::size_t>(capacity) : 1) {}
    CMTQueue(const CMTQueue&) = delete;
    CMTQueue& operator=(const CMTQueue&) = delete;
    virtual ~CMTQueue() = default;

    // Appends a copy of `item`, waiting while the queue is full. A closed queue drops it: 0;
    // otherwise 1.
    int Push(const Item& item) { return Push(Item(item)); }
    int Push(Item&& item) {
        std::unique_lock lock(m_mutex);
        while (!m_closed && m_items.size() >= m_capacity)
            m_spaceAvailable.wait_for(lock, kWaitSlice);
        if (m_closed)
            return 0;
        m_items.push_back(std::move(item));
        // Items are handed over in batches: waking the consumer for every one costs two
        // context switches an item. The producer calls Flush before work that may take long.
        if (m_items.size() == std::min(kWakeBatch, m_capacity))
            m_itemAvailable.notify_one();
        return 1;
    }

    // The front item, waiting up to one slice for one; kind QUEUE_ITEM_NONE when the queue is
    // empty or closed. The consumer takes everything queued at once and serves it from its own
    // side, so the two threads meet on the lock once a batch, not once an item.
    Item Pop() {
        if (m_closed.load(std::memory_order_acquire)) {
            m_taken.clear();
            m_takenNext = 0;
            return Item();
        }
        if (m_takenNext == m_taken.size()) {
            // Cleared, the batch's storage goes back to the producer with the next swap: the
            // queue allocates only while it grows.
            m_taken.clear();
            m_takenNext = 0;
            std::unique_lock lock(m_mutex);
            if (m_items.empty())
                m_itemAvailable.wait_for(lock, kWaitSlice);
            if (m_closed || m_items.empty())
                return Item();
            const bool wasFull = m_items.size() >= m_capacity;
            m_taken.swap(m_items);
            if (wasFull)
                m_spaceAvailable.notify_one();
        }
        return std::move(m_taken[m_takenNext++]);
    }

    // Wakes a consumer waiting for items that are there: before the producer blocks on
    // something slow (a directory listing), and after its last item.
    void Flush() {
        std::lock_guard lock(m_mutex);
        if (!m_items.empty())
            m_itemAvailable.notify_one();
    }

    // Discards every item and wakes both sides; pushes are dropped until Reset.
    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_items.clear();
        m_spaceAvailable.notify_all();
        m_itemAvailable.notify_all();
    }

    // Open again, empty. On the consumer's thread (or while nobody pops).
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_closed = false;
        m_items.clear();
        m_taken.clear();
        m_takenNext = 0;
    }

    [[nodiscard]] bool IsClosed() {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    // Items waiting for the consumer to take them (not those it has taken already).
    [[nodiscard]] std::size_t GetCount() {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }
    [[nodiscard]] std::size_t GetCapacity() const { return m_capacity; }

  private:
    static constexpr std::chrono::milliseconds kWaitSlice{1000};
    static constexpr std::size_t kWakeBatch = 64;

    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_spaceAvailable;
    std::condition_variable m_itemAvailable;
    std::vector<Item> m_items;          // guarded by m_mutex
    std::atomic<bool> m_closed{false};  // written under m_mutex, read by Pop without it
    std::vector<Item> m_taken;          // the consumer's own: taken from m_items
    std::size_t m_takenNext = 0;        // the first of m_taken not yet popped
};
