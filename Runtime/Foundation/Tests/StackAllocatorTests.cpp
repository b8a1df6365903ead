/*
 * Checks a stack allocator that serves requests from one block by moving a top position, and
 * passes what does not fit to an overflow outside the block. Memory below the top can be freed at
 * any time but becomes reusable only once everything above it is gone. The tests follow the byte
 * and allocation counts alongside the addresses, because either could be wrong on its own. The
 * last ones cover replacing the block, which happens only while the stack is empty.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "Runtime/Foundation/Allocators/StackAllocator.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Tests/AllocatorTestSupport.h"

using AllocatorTests::IsAligned;
using AllocatorTests::kKB;
using AllocatorTests::kMB;

namespace
{
// Every test gets a new 64 KB block; sizes in the tests are chosen against that limit.
class StackAllocatorTest : public testing::Test
{
protected:
    StackAllocator stack{64 * kKB, "ALLOC_TEMP_THREAD"};
};

}

TEST_F(StackAllocatorTest, FreeingInReverseOrderReturnsTheTopToTheBlockStart)
{
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(stack.IsInBlock(a) && stack.IsInBlock(b) && stack.IsInBlock(c));
    // The block fills upwards, so later allocations have higher addresses.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // The sum of the requested sizes; headers and padding are not included.
    EXPECT_EQ(600u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(3u, stack.GetNumberOfAllocations());
    // One header per live allocation.
    EXPECT_EQ(3 * sizeof(StackAllocator::Header), stack.GetBookKeepingMemorySize());

    stack.Deallocate(c);
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0u, stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, stack.GetBookKeepingMemorySize());
    // The peak stays when the current count returns to zero.
    EXPECT_EQ(600u, stack.GetPeakAllocatedMemorySize());
    // The space is reused from the start.
    EXPECT_EQ(a, stack.Allocate(50, 16));
}

TEST_F(StackAllocatorTest, FreeingAMiddleBlockKeepsTheTopUntilTheTopIsFreed)
{
    void* a = stack.Allocate(64, 16);
    void* b = stack.Allocate(64, 16);
    void* c = stack.Allocate(64, 16);

    // Freeing out of order succeeds and lowers the counts at once; only the space has to wait.
    EXPECT_TRUE(stack.TryDeallocate(b));
    EXPECT_EQ(128u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(2u, stack.GetNumberOfAllocations());
    // b's space is not reclaimed while c sits above it.
    void* d = stack.Allocate(16, 16);
    EXPECT_GT(d, c);
    // Makes c the top again, which the next step needs.
    stack.Deallocate(d);

    // Freeing the top pops c and the freed b below it.
    stack.Deallocate(c);
    // With c and b both popped, the top is back where b began, so the new allocation gets b's
    // address.
    EXPECT_EQ(b, stack.Allocate(16, 16));
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, BlocksMeetTheRequestedAlignment)
{
    struct Case
    {
        int alignment;
        size_t expected;
    };
    // 16 is the smallest alignment given: requests for 0, 4 and 8 are raised to it.
    const Case cases[] = {{0, 16}, {4, 16}, {8, 16}, {16, 16}, {32, 32}, {64, 64}, {256, 256}};
    for (const Case& c : cases)
    {
        stack.Allocate(1, 16); // leave the free position unaligned for larger alignments
        void* p = stack.Allocate(40, c.alignment);
        EXPECT_TRUE(stack.IsInBlock(p)) << c.alignment;
        EXPECT_TRUE(IsAligned(p, c.expected)) << c.alignment;
        // Reports the 40 bytes requested, without the padding added for alignment.
        EXPECT_EQ(40u, stack.GetPointerSize(p)) << c.alignment;
    }
}

TEST_F(StackAllocatorTest, RequestsThatDoNotFitOverflowAndAreFreedThere)
{
    // Leaves less than 4 KB of the 64 KB block.
    void* small = stack.Allocate(60 * kKB, 16);
    ASSERT_TRUE(stack.IsInBlock(small));

    struct Case
    {
        size_t size;
        int alignment;
    };
    // Three ways not to fit: larger than the block, small enough for an empty block but not for
    // the space left, and one byte over the block size.
    const Case cases[] = {{100 * kKB, 16}, {8 * kKB, 64}, {64 * kKB + 1, 16}};
    for (const Case& c : cases)
    {
        void* p = stack.Allocate(c.size, c.alignment);
        ASSERT_NE(nullptr, p);
        EXPECT_FALSE(stack.IsInBlock(p));
        EXPECT_TRUE(IsAligned(p, size_t(c.alignment)));
        // Contains also recognises overflow memory, while IsInBlock covers only the block itself.
        EXPECT_TRUE(stack.Contains(p));
        // At least the size, not exactly: overflow memory may be larger than requested.
        EXPECT_GE(stack.GetPointerSize(p), c.size);
        EXPECT_GE(stack.GetOverflowBytes(), c.size);
        memset(p, 0x5A, c.size);
        EXPECT_TRUE(stack.TryDeallocate(p));
        EXPECT_EQ(0u, stack.GetOverflowBytes());
        // The overflow peak survives the free; FrameMaintenance later uses it to choose a new
        // block size.
        EXPECT_GE(stack.GetOverflowPeak(), c.size);
    }
    // The stack itself is untouched by the overflow traffic.
    EXPECT_EQ(60 * kKB, stack.GetAllocatedMemorySize());
    stack.Deallocate(small);
}

TEST_F(StackAllocatorTest, ForeignPointersAreNotClaimed)
{
    void* foreign = KAVRI_MALLOC(kMemDefault, 256);
    EXPECT_FALSE(stack.TryDeallocate(foreign));
    // Null here means the pointer was not taken over. The memory is left alone and still has to be
    // freed by its own allocator, as done below.
    EXPECT_EQ(nullptr, stack.Reallocate(foreign, 512, 16));
    // Null counts as handled, so a caller need not look for another owner.
    EXPECT_TRUE(stack.TryDeallocate(nullptr));
    KAVRI_FREE(kMemDefault, foreign);
}

TEST_F(StackAllocatorTest, ReallocatingTheTopGrowsInPlaceWhileTheBlockHasRoom)
{
    // Stays below the top for the whole test, so the counts always contain its 32 bytes.
    void* a = stack.Allocate(32, 16);
    char* top = static_cast<char*>(stack.Allocate(100, 16));
    memset(top, 7, 100);
    EXPECT_EQ(top, stack.Reallocate(top, 4 * kKB, 16));
    EXPECT_EQ(4 * kKB, stack.GetPointerSize(top));
    EXPECT_EQ(32 + 4 * kKB, stack.GetAllocatedMemorySize());
    // The last byte of the original 100.
    EXPECT_EQ(7, top[99]);

    // Shrinking the top is in place too; a following allocation lands right after it.
    EXPECT_EQ(top, stack.Reallocate(top, 16, 16));
    // 32 bytes of a plus the 16 left of top.
    EXPECT_EQ(48u, stack.GetAllocatedMemorySize());
    char* next = static_cast<char*>(stack.Allocate(16, 16));
    // Had the top position stayed at the 4 KB size, next would be over 4000 bytes away.
    EXPECT_LT(next, top + 64);
    stack.Deallocate(next);

    // Past the block's end the block moves out into the overflow, contents kept.
    char* moved = static_cast<char*>(stack.Reallocate(top, 80 * kKB, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_FALSE(stack.IsInBlock(moved));
    // Only 16 bytes were left after shrinking, so index 15 is the last one that has to be carried
    // over.
    EXPECT_EQ(7, moved[15]);
    // Only a is left in the block; overflow memory is counted separately.
    EXPECT_EQ(32u, stack.GetAllocatedMemorySize());

    // Reallocating the overflow block keeps the overflow count in step.
    moved = static_cast<char*>(stack.Reallocate(moved, 90 * kKB, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(7, moved[15]);
    EXPECT_GE(stack.GetOverflowBytes(), 90 * kKB);
    stack.Deallocate(moved);
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, ReallocatingBelowTheTopShrinksInPlaceOrMovesUp)
{
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    void* b = stack.Allocate(64, 16);
    // Each byte holds its own index, so a shifted or partial copy would be noticed.
    for (int i = 0; i < 64; ++i)
        a[i] = char(i);

    // Shrinking needs no space above, so it works in place although b sits on top.
    EXPECT_EQ(a, stack.Reallocate(a, 32, 16));
    EXPECT_EQ(32u, stack.GetPointerSize(a));

    char* grown = static_cast<char*>(stack.Reallocate(a, 128, 16));
    // b blocks growth in place, so a new allocation is made above it.
    EXPECT_GT(grown, static_cast<char*>(b));
    // Byte 31 is the last one kept by the earlier shrink to 32.
    EXPECT_EQ(31, grown[31]);
    EXPECT_EQ(2u, stack.GetNumberOfAllocations());
    // 64 for b and 128 for the moved block; the old place of a is no longer counted, though it is
    // still below b.
    EXPECT_EQ(64u + 128u, stack.GetAllocatedMemorySize());

    // A new alignment the block does not meet also moves it.
    void* aligned = stack.Reallocate(grown, 128, 4096);
    EXPECT_TRUE(IsAligned(aligned, 4096));

    stack.Deallocate(aligned);
    stack.Deallocate(b);
    // Freeing b also pops the abandoned place of a beneath it.
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, GrownBlockSizeDoublesUpToOneMegabyteThenStepsByOneMegabyte)
{
    struct Case
    {
        size_t blockSize;
        uint64_t peak;
        size_t expected;
    };
    // The block size and the overflow peak are added, and the result is the first allowed size not
    // below the sum. In the last row one byte over 4 MB already takes the next step, 5 MB.
    const Case cases[] = {
        {64 * kKB, 100 * kKB, 256 * kKB}, // first power of two not below 164 KB
        {64 * kKB, 64 * kKB, 128 * kKB},  // exactly a power of two
        {512 * kKB, 512 * kKB, 1 * kMB},
        {1536 * kKB, 1 * kMB, 3 * kMB}, // 2 MB by doubling, then 1 MB steps
        {4 * kMB, 1, 5 * kMB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StackAllocator::ComputeGrownBlockSize(c.blockSize, c.peak))
            << c.blockSize << " + " << c.peak;
}

TEST_F(StackAllocatorTest, MaintenanceGrowsAnEmptyStackThatOverflowed)
{
    // Keeps the stack occupied after the overflow is freed, so the two conditions that hold back
    // growth are tested one after the other.
    void* held = stack.Allocate(16, 16);
    void* overflow = stack.Allocate(100 * kKB, 16);
    ASSERT_FALSE(stack.IsInBlock(overflow));

    // Nothing happens while overflow bytes are outstanding or the stack holds allocations.
    stack.FrameMaintenance(false);
    EXPECT_EQ(64 * kKB, stack.GetBlockSize());
    stack.Deallocate(overflow);
    stack.FrameMaintenance(false);
    EXPECT_EQ(64 * kKB, stack.GetBlockSize());

    stack.Deallocate(held);
    // Read beforehand, since the maintenance call resets the peak to 0.
    const uint64_t peak = stack.GetOverflowPeak();
    stack.FrameMaintenance(false);
    EXPECT_EQ(StackAllocator::ComputeGrownBlockSize(64 * kKB, peak), stack.GetBlockSize());
    // 64 KB plus a peak of at least 100 KB is more than 128 KB, so the next power of two is used.
    EXPECT_EQ(256 * kKB, stack.GetBlockSize());
    // The reserved size equals the new block alone, so the old one is no longer counted.
    EXPECT_EQ(256 * kKB, stack.GetReservedMemorySize());
    EXPECT_EQ(0u, stack.GetOverflowPeak());

    // The request that overflowed before now fits; without new overflow nothing changes.
    void* fits = stack.Allocate(100 * kKB, 16);
    EXPECT_TRUE(stack.IsInBlock(fits));
    stack.Deallocate(fits);
    stack.FrameMaintenance(false);
    EXPECT_EQ(256 * kKB, stack.GetBlockSize());
}

TEST_F(StackAllocatorTest, ResizeReplacesAnEmptyBlockButNotOneInUse)
{
    stack.Resize(256 * kKB);
    EXPECT_EQ(256 * kKB, stack.GetBlockSize());
    EXPECT_EQ(256 * kKB, stack.GetReservedMemorySize());
    // Too large for the original 64 KB block, so it shows that the new size is really usable.
    void* p = stack.Allocate(200 * kKB, 16);
    EXPECT_TRUE(stack.IsInBlock(p));

    stack.Resize(16 * kKB); // refused: p would be left dangling
    EXPECT_EQ(256 * kKB, stack.GetBlockSize());
    EXPECT_TRUE(stack.IsInBlock(p));
    stack.Deallocate(p);
    EXPECT_TRUE(stack.IsEmpty());
}
