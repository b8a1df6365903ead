/*
 * Checks that EngineMutex is recursive for its owner and exclusive between threads. One test
 * counts holds and probes from a second thread; the other has four threads update a plain counter
 * under the scoped lock.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Threads/EngineMutex.h"

namespace
{
bool TryLockFromAnotherThread(EngineMutex& mutex)
{
    bool acquired = false;
    // The probe needs its own thread, since a try by the owner would succeed recursively. It
    // unlocks there too, and join makes the result ready to read.
    std::thread other([&] {
        acquired = mutex.TryLock();
        if (acquired)
            mutex.Unlock();
    });
    other.join();
    return acquired;
}
}

TEST(EngineMutex, TheOwnerMayLockAgainWhileOtherThreadsAreKeptOutUntilTheLastUnlock)
{
    EngineMutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock()); // recursive
    {
        // A third hold, dropped at the end of the scope, which leaves two explicit unlocks to do.
        EngineMutex::AutoLock lock(mutex);
        EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    }
    mutex.Unlock();
    EXPECT_FALSE(TryLockFromAnotherThread(mutex)); // still held once
    mutex.Unlock();
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(EngineMutex, AutoLockKeepsConcurrentUpdatesWhole)
{
    const int kThreads = 4;
    const int kIncrements = 50000;
    EngineMutex mutex;
    long counter = 0; // plain on purpose: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i)
            {
                EngineMutex::AutoLock lock(mutex);
                counter = counter + 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(static_cast<long>(kThreads) * kIncrements, counter);
}
