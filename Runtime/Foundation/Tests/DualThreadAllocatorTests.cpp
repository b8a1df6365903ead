/*
 * Checks a front allocator that sends small blocks to a bucket allocator and the others to one of
 * two heaps, chosen by the calling thread. The test body acts as the main thread and OnWorker
 * supplies the other one. A main-heap block freed on a worker is only queued, and the main thread
 * releases it during a later allocation, maintenance or clean-up. The tests follow this through
 * the queue length and the allocation counts of each part.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include "Runtime/Foundation/Allocators/DualThreadAllocator.h"
#include "Runtime/Foundation/Allocators/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/SystemMemory.h"
#include "Runtime/Foundation/Tests/AllocatorTestSupport.h"

using AllocatorTests::kMB;

namespace
{
// A front with its own bucket allocator and heaps, as the memory manager builds them.
class DualThreadAllocatorTest : public testing::Test
{
protected:
    BucketAllocator bucket{"TEST_BUCKET", 16, 8, 4 * kMB, 1};
    DynamicHeapAllocator mainHeap{4 * kMB, 1024, false, nullptr, "TEST_MAIN"};
    DynamicHeapAllocator threadHeap{1 * kMB, 1024, true, nullptr, "TEST_THREAD"};
    // Declared last because it holds pointers to the three allocators above: members are destroyed
    // in reverse order, so the front goes before what it points to.
    DualThreadAllocator front{"TEST_DUAL", &bucket, &mainHeap, &threadHeap};

    // Joins before returning, so locals captured by reference stay alive and the worker's results
    // can be read without a lock.
    template<class Function> static void OnWorker(Function function)
    {
        std::thread worker(function);
        worker.join();
    }
};
}

TEST_F(DualThreadAllocatorTest, RoutesByBlockSizeAndByThread)
{
    void* small = front.Allocate(100, 16);
    // The size would suit a bucket, but the 32-byte alignment sends the block to the calling
    // thread's heap.
    void* alignedSmall = front.Allocate(100, 32);
    void* mainBlock = front.Allocate(1000, 16);
    void* workerBlock = nullptr;
    void* workerSmall = nullptr;
    OnWorker([&] {
        workerBlock = front.Allocate(1000, 16);
        workerSmall = front.Allocate(8, 16);
    });

    EXPECT_TRUE(bucket.Contains(small));
    // Bucket sizes go in steps of 16, so a request for 100 bytes occupies 112.
    EXPECT_EQ(112u, front.GetPointerSize(small));
    EXPECT_TRUE(bucket.Contains(workerSmall));
    EXPECT_TRUE(mainHeap.Contains(alignedSmall));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(alignedSmall) % 32);
    EXPECT_TRUE(mainHeap.Contains(mainBlock));
    EXPECT_TRUE(threadHeap.Contains(workerBlock));
    for (void* block : {small, alignedSmall, mainBlock, workerBlock, workerSmall})
        EXPECT_TRUE(front.Contains(block));

    // The statistics are the two heaps' (the bucket allocator reports on its own).
    EXPECT_EQ(mainHeap.GetAllocatedMemorySize() + threadHeap.GetAllocatedMemorySize(), front.GetAllocatedMemorySize());
    // Counts alignedSmall, mainBlock and workerBlock; the two bucket blocks are left out.
    EXPECT_EQ(3u, front.GetNumberOfAllocations());

    // The main thread frees blocks of either heap at once.
    for (void* block : {small, alignedSmall, mainBlock, workerBlock, workerSmall})
        EXPECT_TRUE(front.TryDeallocate(block));
    EXPECT_EQ(0u, front.GetNumberOfAllocations());
    EXPECT_EQ(0u, bucket.GetNumberOfAllocations());
    EXPECT_EQ(0u, front.GetDelayedFreeCount());
}

TEST_F(DualThreadAllocatorTest, AMainHeapBlockFreedOnAnotherThreadIsReleasedByTheMainThreadLater)
{
    // The events on the main thread that must empty the queue, each tried on a freshly queued
    // block.
    enum Release
    {
        kNextAllocation,
        kNextSmallAllocation,
        kFrameMaintenance
    };
    for (Release release : {kNextAllocation, kNextSmallAllocation, kFrameMaintenance})
    {
        void* block = front.Allocate(5000, 16);
        void* small = front.Allocate(50, 16);
        ASSERT_TRUE(mainHeap.Contains(block));
        OnWorker([&] {
            EXPECT_TRUE(front.TryDeallocate(block));
            EXPECT_TRUE(front.TryDeallocate(small)); // bucket blocks are freed at once
        });
        // TryDeallocate has reported success, yet the main heap still counts the block, since only
        // its owner thread may hand it back. The bucket block is already gone.
        EXPECT_EQ(1u, front.GetDelayedFreeCount());
        EXPECT_EQ(1u, mainHeap.GetNumberOfAllocations());
        EXPECT_EQ(0u, bucket.GetNumberOfAllocations());

        // The 40-byte request is served from a bucket and never reaches the main heap, but it must
        // drain the queue all the same.
        void* next = nullptr;
        if (release == kNextAllocation)
            next = front.Allocate(3000, 16);
        else if (release == kNextSmallAllocation)
            next = front.Allocate(40, 16);
        else
            front.FrameMaintenance(false);
        EXPECT_EQ(0u, front.GetDelayedFreeCount()) << release;
        // The 3000-byte block is itself in the main heap, so one allocation remains in that case
        // although the queued block is gone.
        EXPECT_EQ(release == kNextAllocation ? 1u : 0u, mainHeap.GetNumberOfAllocations()) << release;
        // After the maintenance case next is still null, so the front is handed a null pointer
        // here.
        front.Deallocate(next);
        EXPECT_EQ(0u, mainHeap.GetNumberOfAllocations()) << release;
    }
    // The queue's array goes with the clean-up maintenance; the queue keeps working after it.
    front.FrameMaintenance(true);
    void* block = front.Allocate(5000, 16);
    OnWorker([&] { front.Deallocate(block); });
    EXPECT_EQ(1u, front.GetDelayedFreeCount());
    // Clean-up both releases the queued block and gives up the queue's own storage, which is why
    // the two heaps can end at 0.
    front.ThreadCleanup();
    EXPECT_EQ(0u, front.GetDelayedFreeCount());
    EXPECT_EQ(0u, mainHeap.GetNumberOfAllocations());
    EXPECT_EQ(0u, threadHeap.GetNumberOfAllocations());
}

TEST_F(DualThreadAllocatorTest, AnotherThreadDoesNotQueueBlocksTheFrontDoesNotOwn)
{
    void* foreign = SystemAlignedAllocate(256);
    // Starts as true so that the false below can only come from the call. The refusal must come at
    // once: a block accepted into the queue would fail later, when the caller could no longer free
    // it another way.
    bool freed = true;
    OnWorker([&] { freed = front.TryDeallocate(foreign); });
    EXPECT_FALSE(freed);
    EXPECT_EQ(0u, front.GetDelayedFreeCount());
    SystemAlignedFree(foreign);
}

TEST_F(DualThreadAllocatorTest, ReallocationMovesBlocksToTheCallingThreadsHeap)
{
    char* block = static_cast<char*>(front.Allocate(2000, 16));
    memset(block, 0x33, 2000);
    char* moved = nullptr;
    // A worker cannot resize a main-heap block in place, so the bytes are copied into the thread
    // heap and the old block is queued.
    OnWorker([&] { moved = static_cast<char*>(front.Reallocate(block, 3000, 16)); });
    ASSERT_NE(nullptr, moved);
    EXPECT_TRUE(threadHeap.Contains(moved));
    EXPECT_EQ(0x33, moved[0]);
    // The last byte of the old 2000; the bytes added beyond it have no defined content.
    EXPECT_EQ(0x33, moved[1999]);
    EXPECT_EQ(1u, front.GetDelayedFreeCount()); // the old block waits for the main thread

    // On its own heap a block is reallocated in place or within that heap.
    char* grown = static_cast<char*>(front.Reallocate(moved, 8000, 16));
    EXPECT_TRUE(mainHeap.Contains(grown));
    EXPECT_EQ(0x33, grown[1999]);
    EXPECT_EQ(0u, front.GetDelayedFreeCount());
    front.Deallocate(grown);
    // What remains is the delayed-free queue, which the main thread's clean-up returns.
    front.ThreadCleanup();
    EXPECT_EQ(0u, front.GetNumberOfAllocations());
}

TEST_F(DualThreadAllocatorTest, GrowingABucketBlockWithAStricterAlignmentCopiesOnlyItsBytes)
{
    char* block = static_cast<char*>(front.Allocate(100, 16));
    // Fills the whole 112-byte bucket block, not just the 100 bytes asked for, so the copy can be
    // checked to its end.
    memset(block, 0x7E, 112);
    // The stricter alignment forces the block out of the buckets. The copy must stop at the old
    // block's 112 bytes, as reading 300 would run into its neighbours.
    char* grown = static_cast<char*>(front.Reallocate(block, 300, 32));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(grown) % 32);
    EXPECT_FALSE(bucket.Contains(grown));
    for (int i = 0; i < 112; ++i)
        ASSERT_EQ(0x7E, grown[i]) << i;
    EXPECT_EQ(0u, bucket.GetNumberOfAllocations());
    front.Deallocate(grown);

    // Within the bucket sizes a bucket block stays a bucket block.
    void* small = front.Allocate(20, 16);
    void* larger = front.Reallocate(small, 120, 16);
    EXPECT_TRUE(bucket.Contains(larger));
    EXPECT_EQ(128u, front.GetPointerSize(larger));
    front.Deallocate(larger);
}

TEST_F(DualThreadAllocatorTest, WorkersAndTheMainThreadFreeEachOthersBlocks)
{
    const int kWorkers = 4;
    const int kBlocksPerWorker = 2000;
    std::vector<void*> mainBlocks;
    for (int i = 0; i < kWorkers * kBlocksPerWorker; ++i)
    {
        // Sizes go from 200 to 2000 in steps of 300, so byte 199, which the workers check, is
        // marked in each block.
        void* block = front.Allocate(200 + (i % 7) * 300, 16);
        memset(block, 0x11, 200);
        mainBlocks.push_back(block);
    }
    // Sized before any thread starts; each worker then appends only to its own vector, so no lock
    // is needed.
    std::vector<std::vector<void*>> workerBlocks(kWorkers);
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kBlocksPerWorker; ++i)
            {
                // Sizes are 64, 464, 864, 1264 and 1664, which mixes bucket and heap requests.
                void* mine = front.Allocate(64 + (i % 5) * 400, 16);
                if (mine == nullptr)
                    failures.fetch_add(1);
                workerBlocks[w].push_back(mine);
                // Each worker frees its own slice, worker 1 for example blocks 2000 to 3999, so no
                // block is freed twice.
                void* theirs = mainBlocks[w * kBlocksPerWorker + i];
                if (static_cast<unsigned char*>(theirs)[199] != 0x11 || !front.TryDeallocate(theirs))
                    failures.fetch_add(1);
            }
        });
    }
    // The main thread keeps allocating meanwhile, which drains the queue as it fills.
    for (int i = 0; i < 5000; ++i)
        front.Deallocate(front.Allocate(500 + i % 3000, 16));
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, failures.load());
    // With the workers joined nothing more can be queued, so this pass releases whatever the
    // allocations above left behind.
    front.FrameMaintenance(false);
    for (std::vector<void*>& blocks : workerBlocks)
    {
        for (void* block : blocks)
            EXPECT_TRUE(front.TryDeallocate(block));
    }
    EXPECT_EQ(0u, front.GetDelayedFreeCount());
    EXPECT_TRUE(front.CheckIntegrity());
    // Returns the queue's storage, which would otherwise still count as an allocation.
    front.ThreadCleanup();
    EXPECT_EQ(0u, front.GetNumberOfAllocations());
    EXPECT_EQ(0u, bucket.GetNumberOfAllocations());
}
