/*
 * Exercises DynamicHeapAllocator through its public calls: blocks are handed out, filled with a
 * byte pattern, moved or freed, and the heap's counters are compared with what should remain.
 * Requests below a quarter of the pool increment come from shared pools, larger ones become large
 * blocks, and an optional bucket allocator can take small ones first. An emptied pool may linger
 * as a spare, so tests that free blocks and then expect no pools or reserved memory call
 * FrameMaintenance in between.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include "Runtime/Foundation/Allocators/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/SystemMemory.h"
#include "Runtime/Foundation/Tests/AllocatorTestSupport.h"

using AllocatorTests::IsAligned;
using AllocatorTests::kKB;
using AllocatorTests::kMB;

namespace
{
// Byte i becomes seed + 7 * i modulo 256, so seed 42 gives 42, 49, 56 and so on. Neighbouring
// bytes differ, which exposes shifted contents as well as overwritten ones.
void Fill(void* pointer, size_t size, unsigned char seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(pointer);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

// Recomputes the pattern of Fill from the same seed. The size may be smaller than the one filled,
// which lets a shrunk block be checked by its surviving prefix.
bool Holds(const void* pointer, size_t size, unsigned char seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    }
    return true;
}

class DynamicHeapAllocatorTest : public testing::Test
{
protected:
    // A 1 MB pool increment, a small-block limit of 1024 bytes, locking on and no bucket
    // allocator. The fixture builds a new heap for each test, so counters start from zero.
    DynamicHeapAllocator heap{1 * kMB, 1024, true, nullptr, "TEST_HEAP"};
};
}

TEST(DynamicHeapAllocator, RoundsPoolRequestsToTheAlignmentThenToAThirtySecondOfTheirMagnitude)
{
    struct Case
    {
        size_t size, alignment, expected;
    };
    // 1025 is first aligned to 1040; its magnitude is 1024, a thirty-second of that is 32, and the
    // next multiple of 32 is 1056. For 70000 the step is 65536 / 32 = 2048, giving 71680. For 100
    // the step is only 2, so the alignment alone decides and 112 stands.
    const Case cases[] = {
        {0, 16, 16},      {1, 16, 16},      {32, 16, 32},     {33, 16, 48},       {100, 16, 112},
        {1025, 16, 1056}, {4097, 16, 4224}, {1000, 64, 1024}, {70000, 16, 71680},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DynamicHeapAllocator::RoundPoolRequestSize(c.size, c.alignment))
            << c.size << " aligned " << c.alignment;
}

TEST_F(DynamicHeapAllocatorTest, ServesEveryAlignmentFromPoolsAndLargeBlocks)
{
    // With a 1 MB increment the first four sizes come from pools and the last two, from 256 KB up,
    // are large blocks.
    const size_t sizes[] = {1, 100, 1025, 200 * kKB, 256 * kKB, 3 * kMB};
    const size_t alignments[] = {4, 16, 32, 64, 256, 4096};
    std::vector<std::pair<void*, size_t>> blocks;
    unsigned char seed = 0;
    for (size_t size : sizes)
    {
        for (size_t alignment : alignments)
        {
            void* block = heap.Allocate(size, int(alignment));
            ASSERT_NE(nullptr, block) << size << " aligned " << alignment;
            // Alignments below 16 are raised to 16, so a request for 4 is held to the stricter
            // value.
            EXPECT_TRUE(IsAligned(block, alignment < 16 ? 16 : alignment)) << size << " aligned " << alignment;
            EXPECT_TRUE(heap.Contains(block));
            EXPECT_GE(heap.GetPointerSize(block), size);
            // The seed differs for each of the 36 blocks, so a later block overlapping an earlier
            // one would spoil its pattern. The check below restarts the seed at 0 and must walk
            // the blocks in the same order.
            Fill(block, size, ++seed);
            blocks.emplace_back(block, size);
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    seed = 0;
    for (auto& [block, size] : blocks)
    {
        EXPECT_TRUE(Holds(block, size, ++seed)) << size;
        EXPECT_TRUE(heap.TryDeallocate(block));
    }
    // The last emptied pool may still be held as a spare; without this call the reserved size and
    // pool count would not reach zero.
    heap.FrameMaintenance(false);
    EXPECT_EQ(0u, heap.GetNumberOfAllocations());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0, heap.GetLargeAllocationCount());
}

TEST_F(DynamicHeapAllocatorTest, AKiloByteAndOneTakesABlockOfAtLeast1056Bytes)
{
    void* block = heap.Allocate(1025, 16);
    EXPECT_GE(heap.GetPointerSize(block), 1056u);
    // The heap accounts for the size of the block, not for the 1025 bytes requested.
    EXPECT_EQ(heap.GetPointerSize(block), heap.GetAllocatedMemorySize());
    heap.Deallocate(block);
}

TEST_F(DynamicHeapAllocatorTest, OnlyRequestsBelowAQuarterOfThePoolIncrementCreatePools)
{
    struct Case
    {
        size_t size;
        int pools;
        int largeBlocks;
    };
    const Case cases[] = {
        {100, 1, 0},     {256 * kKB - 1, 1, 0}, {256 * kKB, 0, 1}, // a quarter of the 1 MB increment
        {1 * kMB, 0, 1}, {5 * kMB, 0, 1},
    };
    for (const Case& c : cases)
    {
        void* block = heap.Allocate(c.size, 16);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(c.pools, heap.GetPoolCount()) << c.size;
        EXPECT_EQ(c.largeBlocks, heap.GetLargeAllocationCount()) << c.size;
        heap.Deallocate(block);
        // Releases the spare pool of this case. Otherwise the 256 KB case would still count one
        // pool where it expects none.
        heap.FrameMaintenance(false);
    }
}

TEST_F(DynamicHeapAllocatorTest, ARequestAsLargeAsThePoolIncrementIsLargeEvenWithRoomInAPool)
{
    void* small = heap.Allocate(100, 16);
    void* whole = heap.Allocate(1 * kMB, 16);
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_EQ(1, heap.GetLargeAllocationCount());
    EXPECT_EQ(heap.GetPointerSize(whole), 1 * kMB);
    heap.Deallocate(whole);
    heap.Deallocate(small);
}

TEST_F(DynamicHeapAllocatorTest, SmallAndLargeRequestsUseSeparatePools)
{
    void* small = heap.Allocate(100, 16);
    // 2000 is above the 1024-byte small-block limit, so it needs a pool from the other list
    // although the first pool has plenty of room.
    void* large = heap.Allocate(2000, 16);
    EXPECT_EQ(2, heap.GetPoolCount());
    heap.Deallocate(small);
    heap.Deallocate(large);
    heap.FrameMaintenance(false);
    EXPECT_EQ(0, heap.GetPoolCount());
}

// A block allocated and freed again and again must not create and destroy a pool each time:
// the first pool of a list to empty stays until the frame's maintenance.
TEST_F(DynamicHeapAllocatorTest, KeepsOneEmptiedPoolPerListUntilFrameMaintenance)
{
    // The system total is compared relative to this starting value, because other code in the
    // process may already hold memory.
    size_t systemBefore = GetSystemMemoryInUse();
    void* a = heap.Allocate(5000, 16);
    void* b = heap.Allocate(7000, 16);
    size_t poolSize = heap.GetReservedMemorySize();
    // Both sizes exceed the small-block limit and so share one list, and together they fit one 1
    // MB pool.
    EXPECT_EQ(1 * kMB, poolSize);
    EXPECT_GE(GetSystemMemoryInUse(), systemBefore + poolSize);

    heap.Deallocate(a);
    heap.Deallocate(b);
    EXPECT_EQ(poolSize, heap.GetReservedMemorySize());
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());

    // The spare serves the next request without new system memory.
    size_t systemWithSpare = GetSystemMemoryInUse();
    void* again = heap.Allocate(6000, 16);
    EXPECT_EQ(systemWithSpare, GetSystemMemoryInUse());
    EXPECT_EQ(1, heap.GetPoolCount());

    // A second pool of the same list that empties while a spare exists goes back at once.
    void* filler = heap.Allocate(200 * kKB, 16);
    // At most five blocks of 200 KB fit in 1 MB, so these eight and the filler need at least two
    // pools.
    void* overflow[8];
    for (void*& block : overflow)
        block = heap.Allocate(200 * kKB, 16);
    EXPECT_GE(heap.GetPoolCount(), 2);
    heap.Deallocate(again);
    heap.Deallocate(filler);
    for (void* block : overflow)
        heap.Deallocate(block);
    // Whichever pool empties first becomes the spare and the others are returned, so one remains
    // in any order of freeing.
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_TRUE(heap.CheckIntegrity());

    heap.FrameMaintenance(false);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(systemBefore, GetSystemMemoryInUse());
}

TEST_F(DynamicHeapAllocatorTest, KeepsUsedPeakAndCountInStep)
{
    void* a = heap.Allocate(3000, 16);
    void* b = heap.Allocate(300 * kKB, 16);
    // The block sizes have to be read while the blocks are live; the sum is needed again for the
    // peak after both are freed.
    size_t used = heap.GetPointerSize(a) + heap.GetPointerSize(b);
    EXPECT_EQ(used, heap.GetAllocatedMemorySize());
    EXPECT_EQ(2u, heap.GetNumberOfAllocations());
    EXPECT_GT(heap.GetBookKeepingMemorySize(), 0u);
    heap.Deallocate(b);
    heap.Deallocate(a);
    heap.FrameMaintenance(false); // the emptied pool's records go with it
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    EXPECT_EQ(0u, heap.GetNumberOfAllocations());
    EXPECT_EQ(0u, heap.GetBookKeepingMemorySize());
    // Both blocks were live together, so the peak is their sum, and neither freeing nor
    // maintenance lowers it.
    EXPECT_EQ(used, heap.GetPeakAllocatedMemorySize());
}

TEST_F(DynamicHeapAllocatorTest, ReallocationKeepsTheContents)
{
    struct Case
    {
        size_t from, to;
        int alignment;
    };
    const Case cases[] = {
        {100, 200, 16},         // within a pool
        {3000, 100, 16},        // shrink, and across the small-block limit
        {200, 600 * kKB, 16},   // pool to large block
        {600 * kKB, 300, 16},   // large block to pool
        {2 * kMB, 3 * kMB, 16}, // large to large
        {100, 5000, 64},        // a stricter alignment
    };
    for (const Case& c : cases)
    {
        // The first allocation is aligned to 16 only, so the last case may have to move the block
        // to reach 64.
        void* block = heap.Allocate(c.from, 16);
        Fill(block, c.from, 42);
        void* moved = heap.Reallocate(block, c.to, c.alignment);
        ASSERT_NE(nullptr, moved);
        EXPECT_TRUE(IsAligned(moved, size_t(c.alignment)));
        EXPECT_GE(heap.GetPointerSize(moved), c.to);
        // Only the smaller of the two sizes has defined contents: 3000 to 100 checks 100 bytes,
        // and 100 to 200 checks 100 as well.
        EXPECT_TRUE(Holds(moved, c.from < c.to ? c.from : c.to, 42)) << c.from << " -> " << c.to;
        // A block that moved must have released its old place, or two allocations would be
        // counted.
        EXPECT_EQ(1u, heap.GetNumberOfAllocations());
        heap.Deallocate(moved);
        EXPECT_TRUE(heap.CheckIntegrity());
    }
    heap.FrameMaintenance(false);
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    EXPECT_EQ(0, heap.GetPoolCount() + heap.GetLargeAllocationCount());
}

TEST_F(DynamicHeapAllocatorTest, ReallocateOfNullAllocatesAndToZeroFrees)
{
    void* block = heap.Reallocate(nullptr, 300, 16);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1u, heap.GetNumberOfAllocations());
    // A null result here means the block was freed, not that the call failed.
    EXPECT_EQ(nullptr, heap.Reallocate(block, 0, 16));
    EXPECT_EQ(0u, heap.GetNumberOfAllocations());
}

TEST_F(DynamicHeapAllocatorTest, DisownsPointersItDidNotHandOut)
{
    void* block = heap.Allocate(300 * kKB, 16);
    int local = 0;
    void* foreign = SystemAlignedAllocate(64);
    for (void* pointer : {static_cast<void*>(&local), foreign})
    {
        EXPECT_FALSE(heap.Contains(pointer));
        EXPECT_FALSE(heap.TryDeallocate(pointer));
        // Refusing a foreign pointer must leave its memory alone; the system block is still freed
        // by its own function at the end.
        EXPECT_EQ(nullptr, heap.Reallocate(pointer, 100, 16));
    }
    // Inside a large block counts as contained, but only its start can be freed.
    EXPECT_TRUE(heap.Contains(static_cast<char*>(block) + 1000));
    EXPECT_FALSE(heap.TryDeallocate(static_cast<char*>(block) + 1000));
    EXPECT_EQ(1u, heap.GetNumberOfAllocations());
    heap.Deallocate(block);
    SystemAlignedFree(foreign);
}

TEST_F(DynamicHeapAllocatorTest, ASystemRefusalYieldsNull)
{
    EXPECT_EQ(nullptr, heap.Allocate(size_t(1) << 50, 16));
    // Adding 15 to round up to 16 would overflow: SIZE_MAX - 8 + 15 wraps to 6, which looks like a
    // tiny request.
    EXPECT_EQ(nullptr, heap.Allocate(SIZE_MAX - 8, 16)); // must not wrap around to a small block
    EXPECT_EQ(nullptr, heap.Allocate(SIZE_MAX / 2 + 1, 64));
    EXPECT_EQ(0u, heap.GetNumberOfAllocations());
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

TEST(DynamicHeapAllocator, SendsSmallRequestsToItsBucketAllocator)
{
    // Declared before the heap so that it is destroyed after it, since the heap sends requests to
    // it.
    BucketAllocator bucket("TEST_BUCKET", 16, 8, 4 * kMB, 1);
    DynamicHeapAllocator heap(1 * kMB, 0, false, &bucket, "TEST_HEAP");
    void* small = heap.Allocate(100, 16);
    void* aligned = heap.Allocate(100, 32);
    EXPECT_TRUE(bucket.Contains(small));
    // 100 bytes rounded up to a multiple of 16 is 112.
    EXPECT_EQ(112u, heap.GetPointerSize(small));
    // The size would suit a bucket, but the alignment of 32 sends the request to the heap's own
    // memory.
    EXPECT_FALSE(bucket.Contains(aligned));
    EXPECT_TRUE(IsAligned(aligned, 32));

    // Growing a bucket block past the bucket sizes moves it into the heap.
    Fill(small, 100, 9);
    void* grown = heap.Reallocate(small, 1000, 16);
    EXPECT_FALSE(bucket.Contains(grown));
    EXPECT_TRUE(Holds(grown, 100, 9));
    // The move has to free the old block in the bucket allocator, not in the heap's pools.
    EXPECT_EQ(0u, bucket.GetNumberOfAllocations());

    EXPECT_TRUE(heap.TryDeallocate(grown));
    EXPECT_TRUE(heap.TryDeallocate(aligned));
    EXPECT_EQ(0u, heap.GetNumberOfAllocations());
}

TEST(DynamicHeapAllocator, ALockedHeapServesManyThreadsAtOnce)
{
    // A quarter of this increment is 64 KB, so the 80 KB requests below become large blocks and
    // those up to 4000 bytes use pools.
    DynamicHeapAllocator heap(256 * kKB, 1024, true, nullptr, "TEST_HEAP");
    const int kThreads = 4;
    const int kRounds = 3000;
    std::vector<std::thread> threads;
    // Sized before the threads start and written by each thread at its own index only, so it needs
    // no lock.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&heap, &failures, t] {
            // A fixed seed per thread repeats its random numbers from run to run; only the
            // interleaving varies.
            std::mt19937 random(t + 1);
            std::vector<std::pair<void*, size_t>> live;
            for (int round = 0; round < kRounds; ++round)
            {
                // At 32 live blocks a round always frees. A round that draws a free while nothing
                // is live does nothing.
                if (live.size() < 32 && random() % 3 != 0)
                {
                    // Mostly pool sizes, now and then a large block.
                    size_t size = random() % 16 == 0 ? 80 * kKB + random() % 1000 : 1 + random() % 4000;
                    void* block = heap.Allocate(size, 16 << (random() % 3));
                    if (block == nullptr)
                    {
                        ++failures[t];
                        continue;
                    }
                    // The seed is the low byte of the size, so the stored pair is enough to verify
                    // the block later.
                    Fill(block, size, static_cast<unsigned char>(size));
                    live.emplace_back(block, size);
                }
                else if (!live.empty())
                {
                    size_t index = random() % live.size();
                    auto [block, size] = live[index];
                    // The contents must be read before the block is freed, because another thread
                    // may receive the memory straight away.
                    if (!Holds(block, size, static_cast<unsigned char>(size)) || !heap.TryDeallocate(block))
                        ++failures[t];
                    // Order does not matter, so the last entry fills the gap. The binding above
                    // copied the pair, so overwriting the slot is harmless.
                    live[index] = live.back();
                    live.pop_back();
                }
            }
            for (auto [block, size] : live)
            {
                if (!Holds(block, size, static_cast<unsigned char>(size)) || !heap.TryDeallocate(block))
                    ++failures[t];
            }
        });
    }
    // Joining first makes the failure counts and the heap's totals final before they are read.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, failures[t]) << "thread " << t;
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.FrameMaintenance(false);
    EXPECT_EQ(0u, heap.GetNumberOfAllocations());
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}
