/*
 * Exercises BucketAllocator on private instances and then on the memory manager's shared one. The
 * private ones cover size classes, usage figures, exhaustion, reallocation and use by several
 * threads; they start at zero, so their figures can be checked exactly. The shared one adds
 * per-thread caches and may already hold live blocks, so its tests compare against a count read
 * beforehand. Stamps written into the blocks reveal one that was handed out twice or changed on
 * its way between threads.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"
#include "Runtime/Foundation/Tests/AllocatorTestSupport.h"

using AllocatorTests::kKB;
using AllocatorTests::kMB;

TEST(BucketAllocator, ServesSixteenByteClassesUpTo128Bytes)
{
    // Eight classes in steps of 16 bytes make 8 * 16 = 128 the largest size served.
    BucketAllocator bucket("TEST_BUCKET", 16, 8, 4 * kMB, 1);
    struct Case
    {
        size_t size;
        int alignment;
        size_t expected;
    }; // 0: refused
    // Sizes round up to the next multiple of 16, so 17 takes 32 and 100 takes 112, while a request
    // for 0 bytes still gets a 16-byte block. An alignment below 16 changes nothing; one above 16
    // is refused even for a size that fits.
    const Case cases[] = {
        {0, 16, 16},    {1, 16, 16},    {16, 16, 16},   {17, 16, 32}, {100, 16, 112}, {100, 4, 112},
        {112, 16, 112}, {113, 16, 128}, {128, 16, 128}, {129, 16, 0}, {16, 32, 0},
    };
    for (const Case& c : cases)
    {
        void* block = bucket.Allocate(c.size, c.alignment);
        if (c.expected == 0)
        {
            EXPECT_EQ(nullptr, block) << c.size << " aligned " << c.alignment;
            continue;
        }
        ASSERT_NE(nullptr, block) << c.size;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
        EXPECT_TRUE(bucket.Contains(block));
        EXPECT_EQ(c.expected, bucket.GetPointerSize(block)) << c.size;
        EXPECT_EQ(c.expected, BucketAllocator::GetBlockSizeOfBucketPointer(block));
        EXPECT_EQ(c.expected, bucket.GetAllocatedMemorySize());
        // Freeing within the loop brings the total back to 0, so the next case can compare it with
        // a single block's size.
        EXPECT_TRUE(bucket.TryDeallocate(block));
        EXPECT_EQ(0u, bucket.GetAllocatedMemorySize());
    }
    // A pointer from elsewhere is answered with false or 0, so a caller can use these calls to
    // find out whether a block belongs here.
    int local = 0;
    EXPECT_FALSE(bucket.Contains(&local));
    EXPECT_FALSE(bucket.TryDeallocate(&local));
    EXPECT_EQ(0u, bucket.GetPointerSize(&local));
}

TEST(BucketAllocator, KeepsUsedPeakAndReservedFigures)
{
    BucketAllocator bucket("TEST_BUCKET", 16, 8, 4 * kMB, 1);
    // No region is reserved until the first allocation needs one.
    EXPECT_EQ(0u, bucket.GetReservedMemorySize());
    void* a = bucket.Allocate(10, 16);
    void* b = bucket.Allocate(50, 16);
    void* c = bucket.Allocate(128, 16);
    // The figures count whole class sizes, not the bytes asked for: 10, 50 and 128 take 16, 64 and
    // 128, which makes 208 instead of 188.
    EXPECT_EQ(16u + 64u + 128u, bucket.GetAllocatedMemorySize());
    EXPECT_EQ(3u, bucket.GetNumberOfAllocations());
    EXPECT_EQ(4 * kMB, bucket.GetReservedMemorySize());
    bucket.Deallocate(c);
    bucket.Deallocate(b);
    EXPECT_EQ(16u, bucket.GetAllocatedMemorySize());
    // The peak stays at 208 although only 16 bytes are still in use.
    EXPECT_EQ(16u + 64u + 128u, bucket.GetPeakAllocatedMemorySize());
    bucket.Deallocate(a);
    // Its memory is only returned when it is destroyed.
    EXPECT_EQ(4 * kMB, bucket.GetReservedMemorySize());
    EXPECT_EQ(1, bucket.GetRegionCount());
}

TEST(BucketAllocator, AnExhaustedRegionRefusesUntilABlockIsFreed)
{
    // A 64 KB region leaves room for two 16 KB blocks once aligned (the first aligned slot
    // stays unused), each holding 1023 blocks of 16 bytes after its 16-byte head.
    BucketAllocator bucket("TEST_BUCKET", 16, 8, 64 * kKB, 1);
    std::vector<void*> blocks;
    while (void* block = bucket.Allocate(16, 16))
        blocks.push_back(block);
    // Each 16 KB block gives (16384 - 16) / 16 = 1023 pieces, so 2046 requests succeed before the
    // first null. The set below then shows that no address was returned twice.
    EXPECT_EQ(2u * 1023u, blocks.size());
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* block : blocks)
        EXPECT_TRUE(bucket.Contains(block));

    // Other classes can no longer grow either.
    EXPECT_EQ(nullptr, bucket.Allocate(128, 16));
    EXPECT_EQ(1, bucket.GetRegionCount());

    bucket.Deallocate(blocks.back());
    // With every other block of the region in use, the one just freed is the only one that can
    // satisfy this request.
    void* reused = bucket.Allocate(16, 16);
    EXPECT_EQ(blocks.back(), reused);
    blocks.back() = reused;
    for (void* block : blocks)
        bucket.Deallocate(block);
    EXPECT_EQ(0u, bucket.GetNumberOfAllocations());
}

TEST(BucketAllocator, ReallocationStaysInPlaceWithinTheClassAndCopiesOtherwise)
{
    BucketAllocator bucket("TEST_BUCKET", 16, 8, 4 * kMB, 1);
    // A request for 20 bytes gets a 32-byte block, so filling all 32 bytes stays inside it and
    // growing to 32 needs no move.
    char* block = static_cast<char*>(bucket.Allocate(20, 16));
    memset(block, 0x5A, 32);
    EXPECT_EQ(block, bucket.Reallocate(block, 32, 16));

    // 100 bytes need the 112-byte class, so the contents move to a new block. The old one is freed
    // by the call, which is why the count below is still 1 and block must not be used again.
    char* grown = static_cast<char*>(bucket.Reallocate(block, 100, 16));
    ASSERT_NE(nullptr, grown);
    EXPECT_NE(block, grown);
    EXPECT_EQ(112u, bucket.GetPointerSize(grown));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(0x5A, grown[i]);
    EXPECT_EQ(1u, bucket.GetNumberOfAllocations());

    // Too large or too strictly aligned for buckets: refused, the block stays valid.
    EXPECT_EQ(nullptr, bucket.Reallocate(grown, 200, 16));
    EXPECT_EQ(nullptr, bucket.Reallocate(grown, 50, 32));
    EXPECT_EQ(0x5A, grown[0]);
    // A size of 0 also returns null, but here the block has been freed. Callers must tell this
    // null from the refusals above, after which they still own the block.
    EXPECT_EQ(nullptr, bucket.Reallocate(grown, 0, 16));
    EXPECT_EQ(0u, bucket.GetNumberOfAllocations());
}

TEST(BucketAllocator, ThreadsShareItWithoutHandingABlockOutTwice)
{
    BucketAllocator bucket("TEST_BUCKET", 16, 8, 4 * kMB, 1);
    const int kThreads = 8;
    const int kRounds = 20000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&bucket, &failures, t] {
            // A fixed seed per thread gives each one the same sequence of random numbers on every
            // run, though the interleaving still varies.
            std::mt19937 random(t + 1);
            std::vector<uint64_t*> live;
            // Each block carries its owner's stamp past the first word, which the free list
            // uses while the block is free.
            const uint64_t stamp = 0x1000 + t;
            for (int round = 0; round < kRounds; ++round)
            {
                // The cap keeps the total at no more than 8 * 64 * 128 bytes, or 64 KB, far below
                // the 4 MB region. A null from Allocate is therefore counted as a failure and not
                // as running out.
                if (live.size() < 64 && random() % 2 == 0)
                {
                    // Gives 16 to 128 bytes, which reaches every class and always leaves room for
                    // the stamp in the second 8-byte word.
                    size_t size = 16 + random() % 113;
                    uint64_t* block = static_cast<uint64_t*>(bucket.Allocate(size, 16));
                    if (block == nullptr)
                    {
                        failures.fetch_add(1);
                        continue;
                    }
                    block[1] = stamp;
                    live.push_back(block);
                }
                else if (!live.empty())
                {
                    size_t index = random() % live.size();
                    // A different stamp means that another thread was given the same block while
                    // this one still held it.
                    if (live[index][1] != stamp)
                        failures.fetch_add(1);
                    bucket.Deallocate(live[index]);
                    // Moving the last entry into the gap removes one without shifting the rest;
                    // their order does not matter.
                    live[index] = live.back();
                    live.pop_back();
                }
            }
            for (uint64_t* block : live)
            {
                if (block[1] != stamp)
                    failures.fetch_add(1);
                bucket.Deallocate(block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0u, bucket.GetNumberOfAllocations());
    EXPECT_GT(bucket.GetPeakAllocatedMemorySize(), 0u);
}

// The memory manager's shared bucket allocator keeps per-thread caches of free blocks.
TEST(BucketAllocatorThreadCaches, OnlyTheSharedAllocatorCachesAndOnlyFromTheStart)
{
    if (KAVRI_SYSTEM_BLOCKS_ONLY)
        GTEST_SKIP() << "sanitizer builds do not use the shared bucket allocator, so it caches nothing";
    BucketAllocator* shared = static_cast<BucketAllocator*>(GetMemoryManager().GetBucketAllocator());
    ASSERT_NE(nullptr, shared);
    EXPECT_TRUE(shared->UsesThreadCaches());

    // A private allocator is turned down although it has not handed out a block yet.
    BucketAllocator other("TEST_BUCKET", 16, 8, 4 * kMB, 1);
    EXPECT_FALSE(other.EnableThreadCaches());
    EXPECT_FALSE(other.UsesThreadCaches());
}

TEST(BucketAllocatorThreadCaches, CachedBlocksDoNotCountAsUsedAndReturnWhenAThreadEnds)
{
    BucketAllocator* shared = static_cast<BucketAllocator*>(GetMemoryManager().GetBucketAllocator());
    // Read before the worker starts, as the shared allocator may already have blocks in use by the
    // rest of the program.
    size_t liveBefore = shared->GetNumberOfAllocations();
    size_t liveWhileRunning = 0;
    size_t liveAfterFreeing = 0;
    std::thread worker([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 500; ++i)
            blocks.push_back(shared->Allocate(48, 16));
        liveWhileRunning = shared->GetNumberOfAllocations();
        for (void* block : blocks)
            shared->Deallocate(block);
        liveAfterFreeing = shared->GetNumberOfAllocations();
    });
    // The last count is read after the join, when the worker's vector and its cache are gone, so
    // it can be compared with liveBefore for equality.
    worker.join();
    // Other threads may allocate meanwhile, so compare the worker's own share.
    EXPECT_GE(liveWhileRunning, liveBefore + 500);
    EXPECT_LE(liveAfterFreeing, liveWhileRunning - 500);
    EXPECT_EQ(liveBefore, shared->GetNumberOfAllocations());
    // The peak is taken when a cache refills, so it may miss the last batch's blocks.
    EXPECT_GE(shared->GetPeakAllocatedMemorySize(), (500u - BucketAllocator::kCacheBatch) * 48u);
}

TEST(BucketAllocatorThreadCaches, BlocksMoveFreelyBetweenThreads)
{
    BucketAllocator* shared = static_cast<BucketAllocator*>(GetMemoryManager().GetBucketAllocator());
    size_t liveBefore = shared->GetNumberOfAllocations();
    const int kThreads = 4;
    const int kBlocks = 3000;
    std::atomic<int> failures{0};
    {
        // Each thread allocates blocks and the next one frees them, checking their contents.
        // (The vectors here are small engine blocks too: they go before the count is compared.)
        std::vector<std::vector<uint64_t*>> handedOver(kThreads);
        // Works as a barrier: no thread reads a neighbour's list until all four are filled. The
        // sequentially consistent counter also makes the finished lists visible to the threads
        // that leave the wait.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kBlocks; ++i)
                {
                    // Cycles through seven classes, from 16 bytes at i % 7 = 0 to 112 at 6, so
                    // blocks of several sizes change threads.
                    uint64_t* block = static_cast<uint64_t*>(shared->Allocate(16 + (i % 7) * 16, 16));
                    if (block == nullptr)
                    {
                        failures.fetch_add(1);
                        continue;
                    }
                    // The owner goes in the high half and the index in the low half: thread 2 with
                    // i = 5 stores 0x200000005. The first word is left alone, as the free list
                    // uses it while a block is free.
                    block[1] = uint64_t(t) << 32 | uint64_t(i);
                    handedOver[t].push_back(block);
                }
                ready.fetch_add(1);
                while (ready.load() != kThreads)
                {
                }
                // Each list has exactly one reader, with thread 3 wrapping round to list 0, so no
                // block is freed twice.
                int from = (t + 1) % kThreads;
                for (size_t i = 0; i < handedOver[from].size(); ++i)
                {
                    uint64_t* block = handedOver[from][i];
                    // The position in the list equals the stored index only if no allocation
                    // failed. A failure, already counted, would shift the later entries and add
                    // more.
                    if (block[1] != (uint64_t(from) << 32 | uint64_t(i)))
                        failures.fetch_add(1);
                    shared->Deallocate(block);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(0, failures.load());
    // Blocks freed by a thread other than the one that allocated them must still leave the count
    // where it started.
    EXPECT_EQ(liveBefore, shared->GetNumberOfAllocations());
}
