/*
 * Tests an allocator for short-lived job memory that carves allocations out of a limited number of
 * fixed-size blocks. A request that no block can take goes to the allocator behind
 * kMemTempOverflow, and the temp job allocator still tracks it as its own. A block whose
 * allocations have all been freed can be filled again, so the tests watch block indices, the
 * current block and the overflow count as memory comes and goes. The last test runs the same cycle
 * from six threads at once.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Allocators/TempJobAllocator.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Tests/AllocatorTestSupport.h"

using AllocatorTests::IsAligned;
using AllocatorTests::kKB;

TEST(TempJobAllocator, CarvesAlignedBlocksThatKnowTheirSize)
{
    TempJobAllocator allocator(256 * kKB, 64, "TEST_TEMP_JOB");
    const size_t alignments[] = {4, 16, 32, 64, 256};
    std::vector<void*> blocks;
    // Five alignments times three sizes give 15 live allocations. They come to roughly 25 KB plus
    // padding and headers, so all of them belong in block 0 of 256 KB.
    for (size_t alignment : alignments)
    {
        for (size_t size : {size_t(1), size_t(100), size_t(5000)})
        {
            void* block = allocator.Allocate(size, int(alignment));
            ASSERT_NE(nullptr, block);
            // 16 is the smallest alignment given out: a request for 4 is checked against 16, while
            // one for 64 is checked against 64.
            EXPECT_TRUE(IsAligned(block, alignment < 16 ? 16 : alignment)) << alignment;
            EXPECT_EQ(size, allocator.GetPointerSize(block));
            EXPECT_TRUE(allocator.Contains(block));
            EXPECT_EQ(0, TempJobAllocator::GetBlockIndexOfPointer(block));
            // Fills the whole requested size. Had two allocations overlapped, this would damage
            // the neighbour's header and the frees below would go wrong.
            memset(block, 0xAB, size);
            blocks.push_back(block);
        }
    }
    EXPECT_EQ(blocks.size(), allocator.GetNumberOfAllocations());
    EXPECT_EQ(256 * kKB, allocator.GetReservedMemorySize());
    EXPECT_GT(allocator.GetAllocatedMemorySize(), 0u);
    for (void* block : blocks)
        EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST(TempJobAllocator, MovesToASecondBlockAndReusesAnEmptyOne)
{
    TempJobAllocator allocator(256 * kKB, 64, "TEST_TEMP_JOB");
    void* first = allocator.Allocate(150 * kKB, 16);
    // Two allocations of 150 KB need 300 KB, more than one 256 KB block holds, so the second one
    // opens block 1.
    void* second = allocator.Allocate(150 * kKB, 16);
    EXPECT_EQ(0, TempJobAllocator::GetBlockIndexOfPointer(first));
    EXPECT_EQ(1, TempJobAllocator::GetBlockIndexOfPointer(second));
    EXPECT_EQ(2, allocator.GetBlockCount());
    allocator.Deallocate(first);
    allocator.Deallocate(second);

    // Block 1 is still current but full; the idle block 0 is reused, then block 1 in turn.
    void* third = allocator.Allocate(150 * kKB, 16);
    void* fourth = allocator.Allocate(150 * kKB, 16);
    EXPECT_EQ(0, TempJobAllocator::GetBlockIndexOfPointer(third));
    EXPECT_EQ(1, TempJobAllocator::GetBlockIndexOfPointer(fourth));
    // Still two blocks, or 2 * 256 KB reserved: four allocations of 150 KB passed through without
    // a third block, because emptied blocks are used again before new ones are added.
    EXPECT_EQ(2, allocator.GetBlockCount());
    EXPECT_EQ(512 * kKB, allocator.GetReservedMemorySize());
    allocator.Deallocate(third);
    allocator.Deallocate(fourth);
}

TEST(TempJobAllocator, OverflowsToTheOverflowLabelWhenEveryBlockIsBusy)
{
    // Two blocks of 16 KB at most. Each 10 KB allocation leaves less than 6 KB free, so a and b
    // take one block each and nothing of that size fits afterwards.
    TempJobAllocator allocator(16 * kKB, 2, "TEST_TEMP_JOB");
    BaseAllocator* overflowAllocator = GetMemoryManager().GetAllocator(kMemTempOverflow);
    void* a = allocator.Allocate(10 * kKB, 16);
    void* b = allocator.Allocate(10 * kKB, 16);
    void* c = allocator.Allocate(10 * kKB, 32);     // both blocks busy
    void* huge = allocator.Allocate(100 * kKB, 16); // larger than a block
    ASSERT_TRUE(a && b && c && huge);
    // Adding any header or padding above 8 bytes to this size would pass SIZE_MAX and come out
    // tiny. The request has to fail, and the count below stays at 2 for c and huge.
    EXPECT_EQ(nullptr, allocator.Allocate(SIZE_MAX - 8, 16)); // must not wrap around
    EXPECT_EQ(2, allocator.GetOverflowAllocationCount());
    // An index of -1 marks an allocation that lives outside the blocks.
    EXPECT_EQ(-1, TempJobAllocator::GetBlockIndexOfPointer(c));
    EXPECT_EQ(-1, TempJobAllocator::GetBlockIndexOfPointer(huge));
    EXPECT_TRUE(IsAligned(c, 32));
    EXPECT_EQ(2, allocator.GetOverflowAllocationCount());
    // With both blocks in use and no room found, no block is current.
    EXPECT_EQ(-1, allocator.GetCurrentBlockIndex());
    EXPECT_TRUE(overflowAllocator->Contains(c));
    EXPECT_TRUE(allocator.Contains(c));
    EXPECT_EQ(10 * kKB, allocator.GetPointerSize(c));
    // Writes to the full 100 KB, showing that the overflow allocation really has its requested
    // size.
    memset(huge, 1, 100 * kKB);

    // Freeing block 0's only allocation makes it current again.
    allocator.Deallocate(a);
    EXPECT_EQ(0, allocator.GetCurrentBlockIndex());
    void* d = allocator.Allocate(1 * kKB, 16);
    EXPECT_EQ(0, TempJobAllocator::GetBlockIndexOfPointer(d));

    // Taken while c and huge are live, so freeing them must lower it by exactly 2. Comparing
    // against a sampled value keeps the check independent of what else uses the overflow
    // allocator.
    size_t overflowLive = overflowAllocator->GetNumberOfAllocations();
    allocator.Deallocate(c);
    allocator.Deallocate(huge);
    EXPECT_EQ(0, allocator.GetOverflowAllocationCount());
    EXPECT_EQ(overflowLive - 2, overflowAllocator->GetNumberOfAllocations());
    allocator.Deallocate(b);
    allocator.Deallocate(d);
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
}

TEST(TempJobAllocator, OwnsOnlyItsBlocksAndItsLiveOverflowAllocations)
{
    // With a single 16 KB block, 20 KB has to overflow, whereas the 100 byte allocation stays
    // inside.
    TempJobAllocator allocator(16 * kKB, 1, "TEST_TEMP_JOB");
    void* inBlock = allocator.Allocate(100, 16);
    void* overflow = allocator.Allocate(20 * kKB, 16);
    // Comes from the same overflow allocator with the same size but was not requested through this
    // allocator, so matching the label alone is not enough to claim ownership.
    void* stranger = KAVRI_MALLOC(kMemTempOverflow, 20 * kKB);
    EXPECT_TRUE(allocator.Contains(overflow));
    EXPECT_FALSE(allocator.Contains(stranger));
    EXPECT_FALSE(allocator.TryDeallocate(stranger));
    allocator.Deallocate(overflow);
    EXPECT_FALSE(allocator.Contains(overflow));
    KAVRI_FREE(kMemTempOverflow, stranger);

    // A second free of the same block is refused (its tag is gone), not counted twice.
    allocator.Deallocate(inBlock);
    allocator.Deallocate(inBlock);
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    // If the refused second free had still lowered the count, it would not read 1 after this
    // allocation.
    void* again = allocator.Allocate(100, 16);
    EXPECT_EQ(1u, allocator.GetNumberOfAllocations());
    allocator.Deallocate(again);
}

TEST(TempJobAllocator, ReallocationKeepsFittingBlocksAndCopiesTheRest)
{
    TempJobAllocator allocator(256 * kKB, 64, "TEST_TEMP_JOB");
    char* block = static_cast<char*>(allocator.Allocate(1000, 16));
    memset(block, 0x3C, 1000);
    // Shrinking from 1000 to 500 bytes with the same alignment is done in place.
    EXPECT_EQ(block, allocator.Reallocate(block, 500, 16));
    char* grown = static_cast<char*>(allocator.Reallocate(block, 4000, 16));
    ASSERT_NE(block, grown);
    EXPECT_EQ(4000u, allocator.GetPointerSize(grown));
    // The first and last of the 1000 original bytes show that the copy covered the old contents;
    // bytes from 1000 on have no defined value here.
    EXPECT_EQ(0x3C, grown[0]);
    EXPECT_EQ(0x3C, grown[999]);
    // The size would fit in place, but the 4096 alignment must hold as well. Only the 100 bytes
    // that remain are preserved, hence the check of index 99.
    char* realigned = static_cast<char*>(allocator.Reallocate(grown, 100, 4096));
    EXPECT_TRUE(IsAligned(realigned, 4096));
    EXPECT_EQ(0x3C, realigned[99]);
    // The count is 1 after two moves, so each reallocation freed the block it copied from.
    EXPECT_EQ(1u, allocator.GetNumberOfAllocations());
    // Size 0 acts as a free and returns null, so realigned must not be freed again.
    EXPECT_EQ(nullptr, allocator.Reallocate(realigned, 0, 16));
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
}

TEST(TempJobAllocator, JobsOnManyThreadsShareTheBlocks)
{
    TempJobAllocator allocator(64 * kKB, 4, "TEST_TEMP_JOB");
    const int kThreads = 6;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&allocator, &failures, t] {
            // The seed is fixed per thread, which repeats each thread's sequence of sizes and
            // choices on every run; only the interleaving varies.
            std::mt19937 random(t + 7);
            std::vector<std::pair<unsigned char*, size_t>> live;
            for (int round = 0; round < 20000; ++round)
            {
                // At most 16 live allocations of up to 6000 bytes per thread. Six threads can thus
                // want 576000 bytes against 4 * 64 KB of blocks, so overflow can happen under
                // contention as well.
                if (live.size() < 16 && random() % 2 == 0)
                {
                    size_t size = 1 + random() % 6000;
                    unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(size, 16));
                    if (block == nullptr)
                    {
                        failures.fetch_add(1);
                        continue;
                    }
                    // Marks the memory with the owning thread's number. Another thread given
                    // overlapping memory would write a different value, which the check before the
                    // free can notice at either end.
                    memset(block, t, size);
                    live.emplace_back(block, size);
                }
                else if (!live.empty())
                {
                    size_t index = random() % live.size();
                    // Copies the pair out, so block stays usable after its slot in the vector is
                    // overwritten below.
                    auto [block, size] = live[index];
                    if (block[0] != t || block[size - 1] != t || allocator.GetPointerSize(block) != size)
                        failures.fetch_add(1);
                    allocator.Deallocate(block);
                    // Fills the gap with the last entry and drops the end, which avoids shifting;
                    // the order of live entries does not matter because victims are picked at
                    // random.
                    live[index] = live.back();
                    live.pop_back();
                }
            }
            // Frees what the random walk left over, since the counts checked after the joins must
            // reach zero.
            for (auto [block, size] : live)
                allocator.Deallocate(block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    // Zero live and zero overflow allocations after all the threads have finished show that no
    // count was lost to a race.
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0, allocator.GetOverflowAllocationCount());
    EXPECT_LE(allocator.GetBlockCount(), 4);
}
