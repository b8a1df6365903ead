/*
 * Checks a pool that cuts fixed-size blocks out of larger bubbles and keeps free blocks in a list
 * threaded through the blocks themselves. Each test builds its own pool, so bubble counts can be
 * compared as absolute numbers. The last test differs: it hands a pool to the process-wide
 * registry and compares the registry's count with an earlier reading.
 */
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using KavriTestSupport::LogCapture;
}

TEST(MemoryPool, GeometryFollowsTheRequestedSizes)
{
    struct Case
    {
        int blockSize;
        int bubbleSize;
        size_t block;
        size_t bubble;
        size_t perBubble;
    };
    // Bubble sizes round up to a multiple of 4096 and must fit a block: 5000 becomes 8192, which
    // holds 8192 / 24 = 341 whole blocks, and a 10000-byte block needs 12288. Leftover bytes stay
    // unused.
    const Case cases[] = {
        {2, 4096, sizeof(void*), 4096, 4096 / sizeof(void*)}, // a free block holds a pointer
        {24, 5000, 24, 8192, 341},
        {16, 4096, 16, 4096, 256},
        {12, 1, 12, 4096, 341},
        {10000, 100, 10000, 12288, 1}, // a bubble always holds at least one block
    };
    for (const Case& c : cases)
    {
        MemoryPool pool(false, "test", c.blockSize, c.bubbleSize);
        EXPECT_EQ(c.block, pool.GetBlockSize()) << c.blockSize;
        EXPECT_EQ(c.bubble, pool.GetBubbleSize()) << c.bubbleSize;
        EXPECT_EQ(c.perBubble, pool.GetBlocksPerBubble()) << c.blockSize;
        EXPECT_EQ(0u, pool.GetBubbleCount()); // nothing taken before the first Allocate
    }
}

TEST(MemoryPool, HandsOutDistinctBlocksInAddressOrderAndAddsBubblesWhenFull)
{
    // 12-byte blocks sit at addresses that are not pointer-aligned; the free list copes.
    MemoryPool pool(false, "test", 12, 4096, kMemPoolAlloc, 16);
    const size_t perBubble = pool.GetBlocksPerBubble();
    std::set<char*> seen;
    char* previous = nullptr;
    for (size_t i = 0; i < perBubble; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate());
        ASSERT_NE(nullptr, block);
        if (previous != nullptr)
        {
            EXPECT_EQ(previous + 12, block);
        }
        // Fills the whole block while later ones are still free. Their list links lie directly
        // behind it, so a write reaching too far would break the next Allocate.
        memset(block, 0xEE, 12);
        EXPECT_TRUE(seen.insert(block).second);
        previous = block;
    }
    EXPECT_EQ(1u, pool.GetBubbleCount());
    // The set is ordered by address, so its first element is the lowest block of the bubble.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(*seen.begin()) % 16); // bubbles take the alignment

    // A bubble holds 4096 / 12 = 341 blocks, so this 342nd request has to open a second one.
    char* extra = static_cast<char*>(pool.Allocate());
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ(0u, seen.count(extra));
    EXPECT_EQ(2u, pool.GetBubbleCount());
}

TEST(MemoryPool, TheMostRecentlyFreedBlockIsReusedFirst)
{
    MemoryPool pool(false, "test", 32, 4096);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr); // ignored
    // The free list works as a stack: b was freed last and comes back first, then a.
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
}

TEST(MemoryPool, RequestsLargerThanTheBlockAreRefused)
{
    MemoryPool pool(false, "test", 32, 4096);
    LogCapture log;
    EXPECT_EQ(nullptr, pool.Allocate(33));
    EXPECT_NE(std::string::npos,
              log.Text().find("requested larger amount than block size! requested: 33, blocksize: 32"));
    // The size is checked before the pool grows, so a refused request costs no bubble.
    EXPECT_EQ(0u, pool.GetBubbleCount());
    EXPECT_NE(nullptr, pool.Allocate(32));
    EXPECT_NE(nullptr, pool.Allocate(0));
}

TEST(MemoryPool, DeallocateAllAndResetDropTheFreeList)
{
    MemoryPool pool(false, "test", 64, 4096);
    pool.Allocate();
    pool.Allocate();
    // The two blocks are still handed out. Their bubble goes regardless, and pointers to them are
    // invalid from here on.
    pool.DeallocateAll();
    EXPECT_EQ(0u, pool.GetBubbleCount());
    void* fresh = pool.Allocate(); // from a fresh bubble
    EXPECT_NE(nullptr, fresh);
    EXPECT_EQ(1u, pool.GetBubbleCount());

    // Reset forgets the free blocks but keeps the bubble; with growth off nothing is left.
    pool.Deallocate(fresh);
    pool.Reset();
    // Without this the pool would hide the forgotten free list by adding a bubble.
    pool.SetAllowGrowth(false);
    LogCapture log;
    EXPECT_EQ(nullptr, pool.Allocate());
    EXPECT_NE(std::string::npos, log.Text().find("out of memory!"));
    EXPECT_EQ(1u, pool.GetBubbleCount());
}

TEST(MemoryPool, PreallocateAddsBubblesEvenWithGrowthOff)
{
    struct Case
    {
        size_t bytes;
        size_t bubbles;
    };
    // 64-byte blocks, 64 per 4096-byte bubble.
    const Case cases[] = {{0, 1}, {4095, 1}, {4096, 2}, {3 * 4096 + 1, 4}};
    // The expected count is bytes / 4096 + 1 in whole numbers: 4095 gives 1, 4096 gives 2, and
    // 12289 gives 3 + 1 = 4.
    for (const Case& c : cases)
    {
        MemoryPool pool(false, "test", 64, 4096);
        pool.SetAllowGrowth(false);
        pool.PreallocateMemory(c.bytes);
        EXPECT_EQ(c.bubbles, pool.GetBubbleCount()) << c.bytes;
        EXPECT_FALSE(pool.GetAllowGrowth());

        // Uses up every preallocated block, 4 * 64 = 256 in the last case, so the next request can
        // only succeed by growing.
        for (size_t i = 0; i < c.bubbles * pool.GetBlocksPerBubble(); ++i)
            ASSERT_NE(nullptr, pool.Allocate()) << i;
        EXPECT_EQ(nullptr, pool.Allocate()); // growth is still off
        EXPECT_EQ(c.bubbles, pool.GetBubbleCount());
    }
}

TEST(MemoryPool, RegisteredStaticPoolsAreKeptForShutdown)
{
    // Taken as a starting point because other pools, or earlier repetitions of this test, may
    // already be registered.
    const size_t before = MemoryPool::GetStaticMemoryPoolCount();
    // Released (bubbles and object) by the registry's clean-up at shutdown.
    MemoryPool* pool = KAVRI_NEW(MemoryPool, kMemPoolAlloc)(false, "static", 48, 4096, kMemPoolAlloc, 16);
    // Ownership passes to the registry here, so the test must not delete the pool.
    MemoryPool::RegisterStaticMemoryPool(pool);
    EXPECT_EQ(before + 1, MemoryPool::GetStaticMemoryPoolCount());
    EXPECT_NE(nullptr, pool->Allocate());
}
