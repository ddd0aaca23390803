// CMTQueue between a producer and a consumer thread: order, the capacity bound, and how Close
// and Reset end and restart both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "CMTQueue.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A record whose copy constructor leaves out data that assignment keeps, like a folder record.
struct SRecord {
    SRecord() = default;
    // Copy construction drops Data, so the Data check after each pop shows the queue carries
    // records without losing it.
    SRecord(const SRecord& other) : Number(other.Number) {}
    SRecord& operator=(const SRecord&) = default;
    int Number = 0;
    int Data = 0;
};

using Item = CQueueItem<SRecord>;

Item Make(int number) {
    SRecord r;
    r.Number = number;
    // Data is three times Number, e.g. record 7 carries 21, so a record that lost Data fails on
    // pop.
    r.Data = number * 3;
    return Item(QUEUE_ITEM_RECORD, r);
}

TEST(CMTQueue, DeliversEverythingInOrderWithinTheCapacity) {
    constexpr int kCount = 5000;
    CMTQueue<SRecord> queue(8);
    std::thread producer([&] {
        for (int i = 1; i <= kCount; ++i)
            ASSERT_EQ(queue.Push(Make(i)), 1);
    });
    // The producer runs into the bound and stays there.
    ASSERT_TRUE(test::Eventually([&] { return queue.GetCount() == 8; }));
    std::this_thread::sleep_for(100ms);
    // Still 8 after 100ms: Push blocks at the capacity instead of growing past it.
    EXPECT_EQ(queue.GetCount(), 8u);

    int expected = 1;
    std::size_t largest = 0;
    while (expected <= kCount) {
        largest = std::max(largest, queue.GetCount());
        Item item = queue.Pop();
        // Pop gives QUEUE_ITEM_NONE when its wait passes empty; the loop tries again without
        // advancing expected.
        if (item.Kind == QUEUE_ITEM_NONE)
            continue;
        ASSERT_EQ(item.Kind, QUEUE_ITEM_RECORD);
        ASSERT_EQ(item.Record.Number, expected);
        ASSERT_EQ(item.Record.Data, expected * 3);  // the record travelled whole
        ++expected;
    }
    producer.join();
    EXPECT_LE(largest, 8u);
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(CMTQueue, EmptyPopWaitsOneSliceAtMost) {
    CMTQueue<SRecord> queue(4);
    auto start = Clock::now();
    EXPECT_EQ(queue.Pop().Kind, QUEUE_ITEM_NONE);
    // An empty Pop returns NONE after one wait; 3s leaves room for a slow machine.
    EXPECT_LT(Clock::now() - start, 3s);
}

TEST(CMTQueue, CloseReleasesABlockedProducerAndAWaitingConsumer) {
    CMTQueue<SRecord> queue(2);
    ASSERT_EQ(queue.Push(Make(1)), 1);
    ASSERT_EQ(queue.Push(Make(2)), 1);
    std::atomic<int> pushed{-1};
    std::thread producer([&] { pushed = queue.Push(Make(3)); });
    std::this_thread::sleep_for(1500ms);  // past one wait: it keeps waiting while full
    EXPECT_EQ(pushed, -1);

    auto closedAt = Clock::now();
    queue.Close();
    producer.join();
    // Close wakes the producer blocked on the full queue in under a second, and its Push returns
    // 0.
    EXPECT_LT(Clock::now() - closedAt, 1000ms);
    EXPECT_EQ(pushed, 0);  // dropped
    // Close also discards the two items already queued.
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.Pop().Kind, QUEUE_ITEM_NONE);

    queue.Reset();
    std::atomic<int> kind{-1};
    std::thread consumer([&] { kind = queue.Pop().Kind; });
    std::this_thread::sleep_for(100ms);
    closedAt = Clock::now();
    queue.Close();
    consumer.join();
    // After Reset a consumer waiting in Pop is woken by Close early and gets NONE.
    EXPECT_LT(Clock::now() - closedAt, 900ms);
    EXPECT_EQ(kind, QUEUE_ITEM_NONE);
}

TEST(CMTQueue, ResetOpensAClosedQueueEmpty) {
    CMTQueue<SRecord> queue(4);
    ASSERT_EQ(queue.Push(Make(1)), 1);
    queue.Close();
    EXPECT_TRUE(queue.IsClosed());
    // A closed queue refuses Push with 0.
    EXPECT_EQ(queue.Push(Make(2)), 0);
    queue.Reset();
    EXPECT_FALSE(queue.IsClosed());
    // Reset reopens the queue and discards record 1, so the next pop yields record 3.
    EXPECT_EQ(queue.GetCount(), 0u);
    ASSERT_EQ(queue.Push(Make(3)), 1);
    Item item = queue.Pop();
    EXPECT_EQ(item.Kind, QUEUE_ITEM_RECORD);
    EXPECT_EQ(item.Record.Number, 3);
}

}  // namespace
