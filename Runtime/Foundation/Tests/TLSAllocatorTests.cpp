/*
 * Exercises a front allocator that forwards each call to the stack allocator held in the calling
 * thread's slot. A thread gets its stack through ThreadInitialize, allocates through the front,
 * and gives the stack up in ThreadCleanup; without a stack, allocations return null and frees do
 * nothing. Statistics are the exception to this routing, since they are summed over the stacks of
 * all threads set up on that front. Most tests build a front of their own on new threads, while
 * the last two use the main thread and the memory manager's front.
 */
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include "Runtime/Foundation/Allocators/StackAllocator.h"
#include "Runtime/Foundation/Allocators/TLSAllocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"
#include "Runtime/Foundation/Tests/AllocatorTestSupport.h"

using AllocatorTests::kKB;
#include "Tests/Support/LogCapture.h"

namespace
{
// The thread slot is process-wide and the main thread's is taken by the memory manager's own
// front, so these tests work on threads of their own, which start without a stack allocator.
template<class Function> void RunOnNewThread(Function function)
{
    std::thread thread(function);
    thread.join();
}

// The caller hands the result to ThreadInitialize, after which the front owns it: ThreadCleanup or
// a later ThreadInitialize destroys it. Nothing in these tests deletes a stack directly.
StackAllocator* MakeStack(size_t blockSize)
{
    return KAVRI_NEW(StackAllocator, kMemManager)(blockSize, "ALLOC_TEMP_THREAD");
}

using KavriTestSupport::LogCapture;
}

TEST(TLSAllocator, AThreadWithoutAStackGetsNothing)
{
    TLSAllocator front("ALLOC_TEMP_THREAD");
    RunOnNewThread([&front] {
        EXPECT_FALSE(front.IsAssigned());
        EXPECT_EQ(nullptr, front.GetCurrentAllocator());
        EXPECT_EQ(nullptr, front.Allocate(64, 16));
        EXPECT_EQ(nullptr, front.Reallocate(nullptr, 64, 16));
        // The address of a local stands for memory that no allocator handed out, so the front has
        // to refuse it without reading a header in front of it.
        int local = 0;
        EXPECT_FALSE(front.TryDeallocate(&local));
        EXPECT_FALSE(front.Contains(&local));
        EXPECT_EQ(0u, front.GetPointerSize(&local));
        front.Deallocate(&local);      // ignored
        front.FrameMaintenance(false); // ignored
        front.ThreadCleanup();         // nothing to clean up
    });
}

TEST(TLSAllocator, RoutesEachThreadToItsOwnStackAndSumsTheirStatistics)
{
    TLSAllocator front("ALLOC_TEMP_THREAD");
    // Each thread writes just its own index of stacks and blocks, so the two arrays need no lock.
    StackAllocator* stacks[2] = {};
    void* blocks[2] = {};
    std::thread threads[2];
    std::atomic<int> ready{0};
    std::atomic<bool> release{false};

    for (int i = 0; i < 2; ++i)
    {
        threads[i] = std::thread([&, i] {
            stacks[i] = MakeStack(64 * kKB);
            front.ThreadInitialize(stacks[i]);
            EXPECT_TRUE(front.IsAssigned());
            EXPECT_EQ(stacks[i], front.GetCurrentAllocator());
            // Sizes differ per thread, 100 bytes for thread 0 and 200 for thread 1, so a mix-up
            // between the two stacks would show in the size checks.
            blocks[i] = front.Allocate(100 * (i + 1), 16);
            EXPECT_TRUE(stacks[i]->IsInBlock(blocks[i]));
            EXPECT_TRUE(front.Contains(blocks[i]));
            EXPECT_EQ(100u * (i + 1), front.GetPointerSize(blocks[i]));
            ready.fetch_add(1);
            // Holds the stack and its block alive while the main thread reads the totals. Cleaning
            // up right away would let the sums below change between one check and the next.
            while (!release.load())
                std::this_thread::yield();
            EXPECT_TRUE(front.TryDeallocate(blocks[i]));
            front.ThreadCleanup(); // destroys the stack (LeakSanitizer would see it otherwise)
            EXPECT_FALSE(front.IsAssigned());
        });
    }
    while (ready.load() != 2)
        std::this_thread::yield();

    // 100 + 200 bytes from the two threads, read from a thread that owns neither stack. The
    // reserved size is likewise 2 * 64 KB, and the bookkeeping is one header per block.
    EXPECT_EQ(300u, front.GetAllocatedMemorySize());
    EXPECT_EQ(128 * kKB, front.GetReservedMemorySize());
    EXPECT_EQ(2 * sizeof(StackAllocator::Header), front.GetBookKeepingMemorySize());

    release.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, when both threads have run ThreadCleanup and their stacks no longer
    // count.
    EXPECT_EQ(0u, front.GetAllocatedMemorySize());
    EXPECT_EQ(0u, front.GetReservedMemorySize());
}

TEST(TLSAllocator, ReallocateAndMaintenanceGoToTheCallingThreadsStack)
{
    TLSAllocator front("ALLOC_TEMP_THREAD");
    RunOnNewThread([&front] {
        front.ThreadInitialize(MakeStack(64 * kKB));
        StackAllocator* stack = front.GetCurrentAllocator();
        void* p = front.Reallocate(nullptr, 32, 16);
        EXPECT_TRUE(stack->IsInBlock(p));
        // The block is the last one on the stack, so growing it from 32 to 64 bytes keeps its
        // address.
        EXPECT_EQ(p, front.Reallocate(p, 64, 16));

        // 100 KB cannot fit the 64 KB stack, so the block comes from elsewhere, yet it is freed
        // through the same front.
        void* overflow = front.Allocate(100 * kKB, 16);
        EXPECT_FALSE(stack->IsInBlock(overflow));
        front.Deallocate(overflow);
        front.Deallocate(p);
        front.FrameMaintenance(false);
        // Maintenance runs with both blocks freed and enlarges the stack from 64 KB to 256 KB,
        // which would now hold the request that overflowed.
        EXPECT_EQ(256 * kKB, stack->GetBlockSize());

        // Setting a thread up again replaces its stack rather than leaking the old one.
        front.ThreadInitialize(MakeStack(16 * kKB));
        EXPECT_EQ(16 * kKB, front.GetCurrentAllocator()->GetBlockSize());
        // Just the new 16 KB is counted; a total of 272 KB would mean the replaced stack was still
        // registered.
        EXPECT_EQ(16 * kKB, front.GetReservedMemorySize());
        front.ThreadCleanup();
    });
}

TEST(TLSAllocator, TemporaryOverflowOfTheMainThreadIsFreedByItsLabel)
{
    if (KAVRI_SYSTEM_BLOCKS_ONLY)
        GTEST_SKIP() << "sanitizer builds give the main thread no temporary stack";
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsActive()) << "the test program brings the memory manager up";
    TLSAllocator* front = static_cast<TLSAllocator*>(manager.GetFrameTempAllocator());
    ASSERT_NE(nullptr, front);
    StackAllocator* stack = front->GetCurrentAllocator();
    ASSERT_NE(nullptr, stack);

    const uint64_t overflowBefore = stack->GetOverflowBytes();
    // One byte more than the whole block, so the request overflows whatever size the stack has at
    // this point and however empty it is.
    const size_t size = stack->GetBlockSize() + 1;
    void* p = KAVRI_MALLOC(kMemTempAlloc, size);
    ASSERT_NE(nullptr, p);
    EXPECT_FALSE(stack->IsInBlock(p));
    // At least, not exactly, the requested size, which leaves room for overhead in the count.
    // After the free the counter must be back at its starting value.
    EXPECT_GE(stack->GetOverflowBytes(), overflowBefore + size);
    KAVRI_FREE(kMemTempAlloc, p);
    EXPECT_EQ(overflowBefore, stack->GetOverflowBytes());

    // An ordinary temporary block comes from the stack and leaves it again.
    void* small = KAVRI_MALLOC(kMemTempAlloc, 64);
    EXPECT_TRUE(stack->IsInBlock(small));
    KAVRI_FREE(kMemTempAlloc, small);
}

TEST(TLSAllocator, ASecondInstanceIsReportedButStillWorks)
{
    ASSERT_NE(nullptr, GetMemoryManager().GetFrameTempAllocator()) << "the memory manager's front is the first";
    LogCapture log;
    // Built after the capture begins, because the message is expected from the constructor itself.
    TLSAllocator second("ALLOC_TEMP_THREAD");
    EXPECT_NE(std::string::npos,
              log.Text().find("Only one instance of the TLS allocator is allowed because of TLS implementation"));
    EXPECT_TRUE(second.IsAssigned()); // the thread slot is shared: the main thread's stack
}
