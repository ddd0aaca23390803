/*
 * Tests a map from wide-string keys to untyped pointers that keeps its items in position order, a
 * locked variant that must behave identically, and a merge of two such maps driven by overridable
 * hooks. The typed tests run every case on both COrderingMap and COrderingMapLock, and a separate
 * test checks that the lock is reentrant and blocks other threads. CRecordingCompare logs each
 * hook call by the text its value points to, and it edits the current map on Insert and Delete.
 * Tests can therefore check both the order of hook calls and the keys left afterwards. Values are
 * compared by address only.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CMapCompare.h"
#include "COrderingMap.h"
#include "COrderingMapLock.h"

namespace {

// Only their addresses are stored, and tests compare returned pointers against them.
int v1 = 1, v2 = 2, v3 = 3;

// Keys in position order, from 0 to GetCount() - 1.
std::vector<std::wstring> Keys(const COrderingMap& map) {
    std::vector<std::wstring> keys;
    for (int i = 0; i < map.GetCount(); ++i)
        keys.emplace_back(map.GetKeyAt(i));
    return keys;
}

// The locked map must behave exactly like the plain one.
template <class T>
class OrderingMapTest : public ::testing::Test {
  protected:
    T items;
};
using MapTypes = ::testing::Types<COrderingMap, COrderingMapLock>;
TYPED_TEST_SUITE(OrderingMapTest, MapTypes);

// Insert at position 0 prepends. Inserting an existing key at another position returns 0, replaces
// its value and leaves the key where it was. Add on an existing key likewise only replaces the
// value, and a new key goes to the end.
TYPED_TEST(OrderingMapTest, InsertKeepsPositionOfExistingKey) {
    auto& map = this->items;
    map.Insert(0, L"b", &v2);
    map.Insert(0, L"a", &v1);
    EXPECT_EQ(Keys(map), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(map.Insert(1, L"a", &v3), 0);
    EXPECT_EQ(Keys(map), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(map.GetAt(0), &v3);

    EXPECT_EQ(map.Add(L"b", &v1), 0);
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetAt(L"b"), &v1);
    map.Add(L"c", &v3);
    EXPECT_EQ(Keys(map), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

// A position equal to the count is out of range: GetAt and GetKeyAt give null, and Swap gives -1
// in either argument order. Keys are case-sensitive. SetAt on a missing key fails rather than
// adding it, while Remove of a missing key returns 0. A null key finds nothing and cannot be
// inserted.
TYPED_TEST(OrderingMapTest, EndPositionAndMissingKeys) {
    auto& map = this->items;
    map.Add(L"a", &v1);
    map.Add(L"b", &v2);
    EXPECT_EQ(map.GetAt(map.GetCount()), nullptr);
    EXPECT_EQ(map.GetKeyAt(map.GetCount()), nullptr);
    EXPECT_EQ(map.Swap(0, map.GetCount()), -1);
    EXPECT_EQ(map.Swap(map.GetCount(), 0), -1);
    EXPECT_EQ(map.GetAt(L"A"), nullptr);
    EXPECT_FALSE(map.Contains(L"A"));
    EXPECT_EQ(map.SetAt(L"A", &v3), -1);
    EXPECT_EQ(map.Remove(L"A"), 0);
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetAt(nullptr), nullptr);
    EXPECT_EQ(map.Insert(0, nullptr, &v3), -1);
}

// Swap(0, 2) exchanges positions while lookup by key still finds each value. RemoveAt(1) then
// drops "b", and Remove drops "c" by key.
TYPED_TEST(OrderingMapTest, SwapRemoveAndNullValues) {
    auto& map = this->items;
    map.Add(L"a", &v1);
    map.Add(L"b", &v2);
    map.Add(L"c", &v3);
    EXPECT_EQ(map.Swap(0, 2), 0);
    EXPECT_EQ(Keys(map), (std::vector<std::wstring>{L"c", L"b", L"a"}));
    EXPECT_EQ(map.GetAt(L"a"), &v1);

    EXPECT_EQ(map.RemoveAt(1), 0);
    EXPECT_EQ(map.Remove(L"c"), 0);
    EXPECT_EQ(Keys(map), (std::vector<std::wstring>{L"a"}));

    // A null value is still an item.
    EXPECT_EQ(map.SetAt(L"a", nullptr), 0);
    EXPECT_TRUE(map.Contains(L"a"));
    EXPECT_EQ(map.GetCount(), 1);
}

// Lock returns nonzero on success. The same thread may Add while holding the lock, but the other
// thread's Add waits. The 50 ms sleep only gives that thread time to run, and after Unlock its Add
// completes and appends "b".
TEST(OrderingMapLock, LockIsReentrantAndHoldsOtherThreadsOff) {
    COrderingMapLock map;
    EXPECT_NE(map.Lock(), 0);
    map.Add(L"a", &v1);  // same thread, lock already held
    std::atomic<bool> added{false};
    std::thread other([&] {
        map.Add(L"b", &v2);
        added = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(added);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_NE(map.Unlock(), 0);
    other.join();
    EXPECT_EQ(Keys(map), (std::vector<std::wstring>{L"a", L"b"}));
}

// Records every hook call and behaves like the engine's controller: Insert adds to `current`,
// Delete removes from it.
class CRecordingCompare : public CMapCompare {
  public:
    // Every Purge returns purgeResult. sameResult and deleteResult are public so that a test can
    // set them before Merge.
    CRecordingCompare(COrderingMap& current, int purgeResult = 0)
        : m_current(current), m_purgeResult(purgeResult) {}

    std::vector<std::string> calls;
    int sameResult = 0;
    int deleteResult = 0;

    int Same(void* current, void* incoming) override {
        calls.push_back("Same " + Name(current) + " " + Name(incoming));
        return sameResult;
    }
    int Insert(void* incoming) override {
        calls.push_back("Insert " + Name(incoming));
        m_current.Add(KeyOf(incoming), incoming);
        return 0;
    }
    int Delete(void* current) override {
        calls.push_back("Delete " + Name(current));
        m_current.Remove(KeyOf(current));
        return deleteResult;
    }
    int Purge(void* incoming) override {
        calls.push_back("Purge " + Name(incoming));
        return m_purgeResult;
    }

  private:
    // The pointer must point to a NUL-terminated char text.
    static std::string Name(void* value) { return static_cast<const char*>(value); }
    // The values are texts like "cur-a" / "in-c"; the key is their last letter.
    static const wchar_t* KeyOf(void* value) {
        // Static literals, so each returned key outlives the call. The value's last letter must be
        // a, b or c.
        static const wchar_t* const kKeys[] = {L"a", L"b", L"c"};
        std::string name = Name(value);
        return kKeys[name.back() - 'a'];
    }

    COrderingMap& m_current;
    int m_purgeResult;
};

char curA[] = "cur-a", curB[] = "cur-b", inB[] = "in-b", inC[] = "in-c";

// current holds a and b, and incoming holds b and c. Key b is in both maps, so Same and then Purge
// run for it. Key a exists only in current and is deleted. Key c exists only in incoming and is
// inserted and then purged. Each incoming entry whose Purge returned 0 is then set to null.
TEST(MapCompare, MergeCallsHooksInOrder) {
    COrderingMap current, incoming;
    current.Add(L"a", curA);
    current.Add(L"b", curB);
    incoming.Add(L"b", inB);
    incoming.Add(L"c", inC);
    CRecordingCompare compare(current);
    EXPECT_EQ(compare.Merge(&current, &incoming), 0);
    EXPECT_EQ(compare.calls,
              (std::vector<std::string>{"Same cur-b in-b", "Purge in-b", "Delete cur-a",
                                        "Insert in-c", "Purge in-c"}));
    EXPECT_EQ(Keys(current), (std::vector<std::wstring>{L"b", L"c"}));
    // Purged values are no longer pointed to.
    EXPECT_EQ(incoming.GetAt(L"b"), nullptr);
    EXPECT_EQ(incoming.GetAt(L"c"), nullptr);
}

// With incoming empty, each current item is deleted in position order. With current empty, each
// incoming item is inserted and then purged.
TEST(MapCompare, MergeWithOneSideEmpty) {
    {
        COrderingMap current, incoming;
        current.Add(L"a", curA);
        current.Add(L"b", curB);
        CRecordingCompare compare(current);
        compare.Merge(&current, &incoming);
        EXPECT_EQ(compare.calls, (std::vector<std::string>{"Delete cur-a", "Delete cur-b"}));
        EXPECT_EQ(current.GetCount(), 0);
    }
    {
        COrderingMap current, incoming;
        incoming.Add(L"b", inB);
        incoming.Add(L"c", inC);
        CRecordingCompare compare(current);
        compare.Merge(&current, &incoming);
        EXPECT_EQ(compare.calls, (std::vector<std::string>{"Insert in-b", "Purge in-b",
                                                           "Insert in-c", "Purge in-c"}));
        EXPECT_EQ(Keys(current), (std::vector<std::wstring>{L"b", L"c"}));
    }
}

// Same returns 7, Purge returns 1 and Delete returns 9. Delete for key a runs after Same for key
// b, so Merge returns 9 rather than 7.
TEST(MapCompare, HookResultsAndKeptValues) {
    COrderingMap current, incoming;
    current.Add(L"a", curA);
    current.Add(L"b", curB);
    incoming.Add(L"b", inB);
    CRecordingCompare compare(current, /*purgeResult=*/1);
    compare.sameResult = 7;
    compare.deleteResult = 9;
    // The last non-zero hook result wins.
    EXPECT_EQ(compare.Merge(&current, &incoming), 9);
    // A value Purge did not take stays in `incoming`.
    EXPECT_EQ(incoming.GetAt(L"b"), inB);
}

}  // namespace
