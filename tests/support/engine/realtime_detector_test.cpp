#include "support/engine/realtime_detector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
using morlane::test::WatchedRegion;

int* volatile sink = nullptr;

TEST(RealtimeDetector, CatchesADeliberateAllocationAndLockOnTheWatchedThreadOnly)
{
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: the sanitizer's own allocator and lock interceptors stand in the way";

    std::mutex mutex;
    morlane::test::RealtimeCounts atStart, afterNew, afterMalloc, afterLock;
    {
        // Counts are taken into locals: the test framework's own reporting may allocate.
        WatchedRegion region;
        atStart = region.counts();
        sink = new int(3);
        afterNew = region.counts();
        delete sink;
        void* volatile raw = std::malloc(16);
        std::free(raw);
        afterMalloc = region.counts();
        mutex.lock();
        mutex.unlock();
        afterLock = region.counts();
    }
    EXPECT_EQ(atStart.allocations, 0);
    EXPECT_EQ(atStart.locks, 0);
    EXPECT_EQ(afterNew.allocations, 1);
    EXPECT_EQ(afterMalloc.allocations, 4); // new, delete, malloc, free
    EXPECT_EQ(afterMalloc.locks, 0);
    EXPECT_EQ(afterLock.locks, 1);

    // Outside a region nothing is counted.
    WatchedRegion later;
    {
        // (a region only sees its own thread inside its own lifetime)
    }
    EXPECT_EQ(later.counts().allocations, 0);
}

TEST(RealtimeDetector, IgnoresOtherThreads)
{
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: detector compiled out";
    std::mutex mutex;
    std::thread other;
    {
        // Start the thread first: starting it allocates on this thread.
        std::atomic<bool> go{false}, done{false};
        other = std::thread(
            [&]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 100; ++i)
                {
                    sink = new int(i);
                    delete sink;
                    const std::lock_guard<std::mutex> lock(mutex);
                }
                done.store(true);
            });
        WatchedRegion region;
        go.store(true);
        while (!done.load())
            std::this_thread::yield();
        EXPECT_EQ(region.counts().allocations, 0);
        EXPECT_EQ(region.counts().locks, 0);
    }
    other.join();
}
// The split a plug-in host needs, shown with the test program as the watched
// module: what happens while the watched lock is held belongs to
// "underModuleLock"; the lock itself, other locks and calls outside it to "module".
TEST(RealtimeDetector, SplitsCallsMadeUnderTheWatchedModulesOwnLock)
{
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: detector compiled out";
    ASSERT_TRUE(morlane::test::watchModule("/proc/self/exe"));

    std::mutex listenerLock, callbackLock;
    morlane::test::watchModuleLock(callbackLock.native_handle());
    morlane::test::SplitCounts split;
    const void* taken[4] = {};
    int takenCount = 0;
    {
        WatchedRegion region;
        void* volatile before = std::malloc(8); // the framework's own, before the lock
        listenerLock.lock();                    // another lock of the framework's: what it holds stays the framework's
        std::free(std::malloc(4));
        listenerLock.unlock();
        callbackLock.lock();
        sink = new int(1); // the block callback's
        delete sink;
        callbackLock.unlock();
        std::free(before); // after the lock again
        split = region.splitCounts();
        takenCount = region.locksTakenByModule(taken, 4);
    }
    morlane::test::watchModuleLock(nullptr);
    EXPECT_EQ(split.underModuleLock.allocations, 2);
    EXPECT_EQ(split.underModuleLock.locks, 0);
    EXPECT_EQ(split.module.allocations, 4);
    EXPECT_EQ(split.module.locks, 2);
    ASSERT_EQ(takenCount, 2);
    EXPECT_EQ(taken[0], static_cast<const void*>(listenerLock.native_handle()));
    EXPECT_EQ(taken[1], static_cast<const void*>(callbackLock.native_handle()));
    EXPECT_EQ(split.elsewhere.allocations + split.elsewhere.locks, 0);
}
} // namespace
