/*
 * Checks named locks, shared memory sections and single-instance detection across processes and
 * threads, plus the CThreading loop and CSLock nesting. Cross-process cases start
 * named_object_peer to hold a named mutex, then kill it to show the abandoned mutex is taken over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "CDuplex.h"
#include "CLock.h"
#include "CSharedMemory.h"
#include "CThreading.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "environment.h"
#include "process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(CLockAcrossProcesses, WaitsOutAHolderAndTakesOverWhenItDies) {
    TempRoot root;
    std::string marker = root.File("held");
    platform::ChildProcess holder;
    ASSERT_EQ(holder.Start(test::PeerProgram("named_object_peer"),
                           {"hold", "Global\\SV-Mutex-S-1-22-1-7-IniAccess", marker}),
              0);
    // The checks below need the peer's hold in place, so the test waits for the marker file before
    // running them.
    ASSERT_TRUE(test::Eventually([&] { return fs::exists(marker); }));

    CLock lock(L"S-1-22-1-7", L"-IniAccess");
    EXPECT_EQ(lock.Create(), 0);  // opened, not created
    EXPECT_EQ(lock.UnLock(), -1);
    EXPECT_EQ(lock.Lock(), -1);  // three waits of a second each
    holder.Kill();
    // Killing the holder abandons the mutex; Lock then takes it over and returns 0 instead of
    // failing.
    EXPECT_EQ(lock.Lock(), 0);
    EXPECT_EQ(lock.UnLock(), 0);
    EXPECT_EQ(lock.UnLock(), -1);

    CLock fresh(L"never-made");
    EXPECT_EQ(fresh.Open(), static_cast<int>(ERROR_FILE_NOT_FOUND));
    // Create returns ERROR_FILE_NOT_FOUND when it makes a new object and 0 when one already
    // existed, as the held IniAccess mutex did.
    EXPECT_EQ(fresh.Create(), static_cast<int>(ERROR_FILE_NOT_FOUND));  // created
}

TEST(CSharedMemorySection, SharesTheMutexOfTheLockOfTheSameName) {
    TempRoot root;
    CSharedMemory row(L"row", 1968);
    ASSERT_EQ(row.Create(), 0);
    auto* bytes = static_cast<unsigned char*>(row.Lock());
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 3;
    CLock sameMutex(L"row");
    ASSERT_EQ(sameMutex.Open(), 0);
    // Tried from another thread so the -1 shows the section's Lock holds the mutex named like the
    // CLock.
    std::thread other([&] { EXPECT_EQ(sameMutex.Lock(), -1); });
    other.join();
    EXPECT_EQ(row.UnLock(), 0);

    CSharedMemory again(L"row", 1968);
    ASSERT_EQ(again.Open(), 0);
    // A second section opened by name sees the byte written through the first, read via GetAddress
    // without locking.
    EXPECT_EQ(static_cast<unsigned char*>(again.GetAddress())[0], 3);
}

TEST(CSharedMemorySection, AHolderKilledWithTheMutexDoesNotBlockTheOthers) {
    TempRoot root;
    std::string marker = root.File("held");
    CSharedMemory row(L"row", 1968);
    ASSERT_EQ(row.Create(), 0);
    platform::ChildProcess holder;
    ASSERT_EQ(holder.Start(test::PeerProgram("named_object_peer"),
                           {"hold", "Global\\SV-Mutex-row", marker}),
              0);
    ASSERT_TRUE(test::Eventually([&] { return fs::exists(marker); }));
    holder.Kill();
    EXPECT_NE(row.Lock(), nullptr);
    EXPECT_EQ(row.UnLock(), 0);
}

TEST(CDuplexInstances, ASecondInstanceActivatesTheFirstAndQuits) {
    TempRoot root;
    const wchar_t* section = L"Sorvane Runtime Mapping-S-1-22-1-7";
    const wchar_t* mutex = L"Sorvane Mutex Object-S-1-22-1-7";
    auto firstWindow = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
    CDuplex first;
    ASSERT_EQ(first.Create(&firstWindow, section, mutex), 0);

    DWORD activated = 0;
    HWND secondWindow = nullptr;
    // The callback receives the window stored by the first instance; Create returns -1 for the
    // second after calling it.
    CDuplex second([&](DWORD window) { activated = window; });
    EXPECT_EQ(second.Create(&secondWindow, section, mutex), -1);
    EXPECT_EQ(activated, 0x1234u);

    // Once the first instance is gone, the next one is first again.
    EXPECT_EQ(first.Release(), 0);
    CDuplex third;
    EXPECT_EQ(third.Create(&secondWindow, section, mutex), 0);
}

class Sleeper : public CThreading {
  public:
    std::atomic<int> wakeups{0};

  protected:
    void run() override {
        // WaitTrigger returns true after each StartTriggerProc and false once End asks the thread
        // to stop, ending run.
        while (WaitTrigger())
            ++wakeups;
    }
};

TEST(CThreadingWorker, TriggerWakesItAndEndStopsIt) {
    Sleeper worker;
    ASSERT_EQ(worker.Start(), 0);
    EXPECT_EQ(worker.IsThreadRunning(), 1);
    worker.StartTriggerProc();
    EXPECT_TRUE(test::Eventually([&] { return worker.wakeups == 1; }));
    worker.End();
    EXPECT_EQ(worker.IsThreadRunning(), 0);
    // End leaves the thread stopped and the end flag cleared, which is what lets the later Start
    // run the loop again.
    EXPECT_EQ(worker.GetEndFlag(), 0);
    // A second start after an end runs again.
    ASSERT_EQ(worker.Start(), 0);
    worker.StartTriggerProc();
    EXPECT_TRUE(test::Eventually([&] { return worker.wakeups == 2; }));
}

TEST(CSLockNesting, NestedUnlockKeepsTheLockHeld) {
    CSLock lock;
    lock.Lock();
    lock.Lock();
    // Two Locks need two UnLocks: after this one the lock is still held, so the other thread must
    // wait.
    lock.UnLock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        lock.Lock();
        entered = true;
        lock.UnLock();
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered);  // still held by the outer Lock
    lock.UnLock();
    other.join();
    EXPECT_TRUE(entered);
}

}  // namespace
