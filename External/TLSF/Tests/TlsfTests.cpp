/*
 * Tests the TLSF allocator through its public functions on pools that each test creates for
 * itself. Pool owns the memory and turns the allocator's block walk into a list, from which the
 * tests judge layout, merging and accounting. Fill and Holds put a known pattern into a block and
 * look for it later, which shows whether payloads were moved or overwritten. Most tests cover one
 * rule each, such as size bounds, alignment, reallocation in place or exhaustion; the last
 * compares thousands of random steps with a simple model.
 */
#include "External/TLSF/tlsf.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// One block as the walk reports it: its payload address, its usable bytes without the allocator's
// overhead, and whether it is allocated. It is a snapshot and goes stale with the next allocation
// or free.
struct Block
{
    char* ptr;
    size_t size;
    bool used;
};

// Null passes as aligned, so this alone does not show that an allocation succeeded. The alignment
// must not be 0, as it is the divisor.
bool IsAligned(const void* p, size_t align) { return reinterpret_cast<uintptr_t>(p) % align == 0; }

// A pool in memory of its own, 64-byte aligned.
class Pool
{
public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the memory is rounded up
    // to 64: 65541 bytes become 65600. The allocator is still told the exact size asked for, which
    // lets tests use odd pool sizes.
    explicit Pool(size_t bytes)
        : m_Bytes(bytes), m_Mem(static_cast<char*>(std::aligned_alloc(64, (bytes + 63) & ~size_t(63))))
    {
        m_Tlsf = tlsf_create_with_pool(m_Mem, bytes);
    }
    // The control structure and all blocks lie inside this memory, so a test may end with blocks
    // still allocated.
    ~Pool() { std::free(m_Mem); }
    // A copy would free the same memory a second time.
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    tlsf_t Get() const { return m_Tlsf; }
    // Usable bytes of the single free block of an empty pool.
    size_t Capacity() const { return ((m_Bytes - tlsf_size()) & ~(tlsf_align_size() - 1)) - tlsf_pool_overhead(); }
    bool Contains(const void* p) const
    {
        return static_cast<const char*>(p) >= m_Mem && static_cast<const char*>(p) < m_Mem + m_Bytes;
    }

    // Lists the blocks in the order the walk visits them, used and free alike. The lambda captures
    // nothing because the allocator takes a C function pointer; the vector travels through the
    // user argument.
    std::vector<Block> Walk() const
    {
        std::vector<Block> blocks;
        tlsf_walk_pool(
            tlsf_get_pool(m_Tlsf),
            [](void* ptr, size_t size, int used, void* user) {
                static_cast<std::vector<Block>*>(user)->push_back({static_cast<char*>(ptr), size, used != 0});
            },
            &blocks);
        return blocks;
    }

    // Both checks clean, and the walk in ascending address order.
    void ExpectConsistent() const
    {
        // The first check looks at the control structure and its free lists, the second at the
        // blocks of the pool, so damage seen by only one of them is still caught.
        EXPECT_EQ(tlsf_check(m_Tlsf), 0);
        EXPECT_EQ(tlsf_check_pool(tlsf_get_pool(m_Tlsf)), 0);
        const std::vector<Block> blocks = Walk();
        // Starts at 1 to compare each block with the one before it. The + 1 turns "less than" into
        // "at most": a block may end no later than the next payload begins.
        for (size_t i = 1; i < blocks.size(); ++i)
            EXPECT_LT(blocks[i - 1].ptr + blocks[i - 1].size, blocks[i].ptr + 1);
    }

    // The state of a pool with nothing allocated: all blocks merged into one that has the full
    // capacity. The ASSERT leaves only this helper, so the calling test goes on after a failure.
    void ExpectSingleFreeBlock() const
    {
        const std::vector<Block> blocks = Walk();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_FALSE(blocks[0].used);
        EXPECT_EQ(blocks[0].size, Capacity());
        ExpectConsistent();
    }

private:
    size_t m_Bytes;
    char* m_Mem;
    tlsf_t m_Tlsf;
};

// Byte i is seed + 31 * i modulo 256, so seed 7 gives 7, 38, 69 and so on. As 31 is odd, 256 bytes
// in a row all differ, and data shifted by less than that no longer matches.
void Fill(void* p, size_t n, unsigned char seed)
{
    auto* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 31);
}

// Counterpart of Fill, with the same formula. Pass the size and seed that were filled, or a
// smaller size to check only the front. A size of 0 is true.
bool Holds(const void* p, size_t n, unsigned char seed)
{
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != static_cast<unsigned char>(seed + i * 31))
            return false;
    return true;
}

// Memory reserved but not committed, for pools near the largest size.
class LargeMapping
{
public:
    explicit LargeMapping(size_t bytes) : m_Bytes(bytes)
    {
        // Pages get real memory only when touched, so a pool of 1 GiB costs little as long as the
        // tests do not fill it.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // mmap reports failure with MAP_FAILED, not null; this turns it into the null the tests
        // check for.
        m_Mem = p == MAP_FAILED ? nullptr : p;
    }
    ~LargeMapping()
    {
        if (m_Mem)
            munmap(m_Mem, m_Bytes);
    }
    void* Get() const { return m_Mem; }

private:
    size_t m_Bytes;
    void* m_Mem;
};
} // namespace

TEST(Tlsf, NewPoolIsOneFreeBlockFillingIt)
{
    // The smallest pool, a round size, and one 5 bytes above it that is no multiple of the
    // alignment and has to be rounded down.
    for (size_t bytes : {tlsf_pool_bytes_min(), size_t(64 * 1024), size_t(64 * 1024 + 5)})
    {
        SCOPED_TRACE(bytes);
        Pool pool(bytes);
        ASSERT_NE(pool.Get(), nullptr);
        // The pool follows directly after the control structure in the same memory.
        EXPECT_EQ(tlsf_get_pool(pool.Get()), static_cast<char*>(pool.Get()) + tlsf_size());
        pool.ExpectSingleFreeBlock();
    }
}

TEST(Tlsf, PoolSizeOutsideTheBoundsIsRefusedWithTheMessage)
{
    const size_t minBytes = tlsf_pool_bytes_min();
    const size_t maxBytes = tlsf_pool_bytes_max();
    EXPECT_EQ(minBytes, tlsf_size() + tlsf_pool_overhead() + tlsf_block_size_min());
    // The largest block is 2^30 bytes; the control structure and the pool overhead come on top.
    EXPECT_EQ(maxBytes, tlsf_size() + tlsf_pool_overhead() + (size_t(1) << 30));

    char expected[128];
    std::snprintf(expected, sizeof(expected), "tlsf_create: Pool size must be between %u and %u bytes.\n",
                  unsigned(minBytes), unsigned(maxBytes));

    // The extra 64 bytes keep the case of maxBytes + 1 inside the mapping. Both accepted cases
    // build their allocator at the same address, one after the other.
    LargeMapping mapping(maxBytes + 64);
    ASSERT_NE(mapping.Get(), nullptr);
    const struct
    {
        size_t bytes;
        bool accepted;
    } cases[] = {{0, false}, {minBytes - 1, false}, {minBytes, true}, {maxBytes, true}, {maxBytes + 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        // Captured separately for each case, so that accepted sizes are also shown to print
        // nothing.
        testing::internal::CaptureStdout();
        tlsf_t tlsf = tlsf_create_with_pool(mapping.Get(), c.bytes);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(tlsf != nullptr, c.accepted);
        EXPECT_EQ(output, c.accepted ? std::string() : std::string(expected));
        if (tlsf)
        {
            EXPECT_EQ(tlsf_check(tlsf), 0);
        }
    }
}

TEST(Tlsf, SmallestAndLargestPoolsServeExactlyTheirOneBlock)
{
    {
        Pool pool(tlsf_pool_bytes_min());
        void* p = tlsf_malloc(pool.Get(), tlsf_block_size_min());
        ASSERT_NE(p, nullptr);
        // The single block is taken, so even one byte has to fail.
        EXPECT_EQ(tlsf_malloc(pool.Get(), 1), nullptr);
        tlsf_free(pool.Get(), p);
        pool.ExpectSingleFreeBlock();
    }
    {
        LargeMapping mapping(tlsf_pool_bytes_max());
        ASSERT_NE(mapping.Get(), nullptr);
        tlsf_t tlsf = tlsf_create_with_pool(mapping.Get(), tlsf_pool_bytes_max());
        ASSERT_NE(tlsf, nullptr);
        EXPECT_EQ(tlsf_malloc(tlsf, tlsf_block_size_max() + 1), nullptr);
        void* p = tlsf_malloc(tlsf, tlsf_block_size_max());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(tlsf_block_size(p), tlsf_block_size_max());
        EXPECT_EQ(tlsf_check(tlsf), 0);
        tlsf_free(tlsf, p);
        EXPECT_EQ(tlsf_check(tlsf), 0);
        // Getting the same address for the same size again shows that the free restored the whole
        // block.
        EXPECT_EQ(tlsf_malloc(tlsf, tlsf_block_size_max()), p);
    }
}

TEST(Tlsf, MisalignedOrNullMemoryIsRefused)
{
    alignas(16) static char buffer[16384];
    testing::internal::CaptureStdout();
    // The buffer is 16-byte aligned, so one byte in is misaligned. The size drops by one to stay
    // inside the buffer.
    EXPECT_EQ(tlsf_create_with_pool(buffer + 1, sizeof(buffer) - 1), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tlsf_create_with_pool(nullptr, sizeof(buffer)), nullptr);
}

// Frees eight blocks in six orders, because a freed block may have to merge with the one before
// it, the one after it, both or neither. Backward, block 7 joins the free tail and each later one
// joins the block after it; with even then odd, block 1 is freed between the free blocks 0 and 2
// and must join both.
TEST(Tlsf, FreeingInAnyOrderCoalescesBackToOneBlock)
{
    // Sizes from 1 to 4000 bytes, so that tiny and large requests lie next to each other.
    const size_t sizes[] = {24, 100, 8, 4000, 130, 64, 2000, 1};
    const struct
    {
        const char* name;
        int order[8];
    } cases[] = {
        {"forward", {0, 1, 2, 3, 4, 5, 6, 7}},         {"backward", {7, 6, 5, 4, 3, 2, 1, 0}},
        {"even then odd", {0, 2, 4, 6, 1, 3, 5, 7}},   {"odd then even", {1, 3, 5, 7, 0, 2, 4, 6}},
        {"middle outwards", {3, 4, 2, 5, 1, 6, 0, 7}}, {"outside inwards", {0, 7, 1, 6, 2, 5, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pool pool(64 * 1024);
        void* blocks[8];
        for (int i = 0; i < 8; ++i)
        {
            blocks[i] = tlsf_malloc(pool.Get(), sizes[i]);
            ASSERT_NE(blocks[i], nullptr);
        }
        pool.ExpectConsistent();
        for (int i : c.order)
        {
            tlsf_free(pool.Get(), blocks[i]);
            // Checked after each free, so a failure points to the step that caused it and not just
            // to the order.
            pool.ExpectConsistent();
        }
        pool.ExpectSingleFreeBlock();
    }
}

TEST(Tlsf, FreeingTwiceIsHarmlessWhileTheBlockStandsAlone)
{
    Pool pool(64 * 1024);
    // a and c stay allocated around b, so the first free of b has no neighbour to merge with and b
    // is still a block of its own when it is freed again. The test says nothing about a block that
    // has merged.
    void* a = tlsf_malloc(pool.Get(), 64);
    void* b = tlsf_malloc(pool.Get(), 64);
    void* c = tlsf_malloc(pool.Get(), 64);
    tlsf_free(pool.Get(), b);
    tlsf_free(pool.Get(), b);
    pool.ExpectConsistent();
    // Freeing null must do nothing.
    tlsf_free(pool.Get(), nullptr);
    tlsf_free(pool.Get(), a);
    tlsf_free(pool.Get(), c);
    pool.ExpectSingleFreeBlock();
}

TEST(Tlsf, AlignedAllocationsHonourTheAlignment)
{
    for (size_t align : {16, 32, 64, 4096})
    {
        // A pool 8 bytes off a multiple of 16 does not keep its payloads 16-byte aligned by
        // itself, so every alignment here goes through the leading-gap path.
        Pool pool(256 * 1024 + 8);
        std::vector<void*> live;
        // A block first that leaves the free block's payload off every alignment above 8.
        live.push_back(tlsf_malloc(pool.Get(), 48));
        // The payload after a 48-byte block starts 48 bytes plus the overhead further on. This
        // confirms that it is off 16 bytes, which the rest of the test relies on.
        ASSERT_FALSE(IsAligned(static_cast<char*>(live[0]) + 48 + tlsf_alloc_overhead(), 16));
        for (size_t size : {1, 24, 100, 1000, 5000})
        {
            SCOPED_TRACE(testing::Message() << "align " << align << " size " << size);
            void* p = tlsf_memalign(pool.Get(), align, size);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, align));
            EXPECT_GE(tlsf_block_size(p), size);
            // The seed is the size cut to a byte, 232 for 1000, so the loop below can work it out
            // again without storing it.
            Fill(p, size, static_cast<unsigned char>(size));
            live.push_back(p);
            pool.ExpectConsistent();
        }
        // live[0] is the 48-byte block, which was never filled, so the comparison starts at 1.
        size_t i = 1;
        for (size_t size : {1, 24, 100, 1000, 5000})
            EXPECT_TRUE(Holds(live[i++], size, static_cast<unsigned char>(size))) << "align " << align;
        for (void* p : live)
            tlsf_free(pool.Get(), p);
        pool.ExpectSingleFreeBlock();
    }
}

TEST(Tlsf, RunsOfAlignedAllocationsLeaveNoFreeGapsBetweenThem)
{
    for (size_t align : {16, 32})
    {
        SCOPED_TRACE(align);
        Pool pool(64 * 1024);
        // The sizes cycle through 160, 176 and 192, all multiples of 16. A null result would pass
        // the alignment test, but it would make the block count below fall short.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(IsAligned(tlsf_memalign(pool.Get(), align, 160 + 16 * (i % 3)), align));
        // The first block may need a leading gap; after it the run is contiguous.
        std::vector<Block> blocks = pool.Walk();
        if (!blocks.front().used)
            blocks.erase(blocks.begin());
        // Twenty allocations and the free tail. A gap left between two allocations would show up
        // in the walk as a further block.
        ASSERT_EQ(blocks.size(), 21u);
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(blocks[i].used) << i;
        EXPECT_FALSE(blocks[20].used);
    }
}

// Bad alignments and impossible sizes must return null without touching p, whose bytes and size
// are compared at the end.
TEST(Tlsf, InvalidRequestsAreRefused)
{
    Pool pool(64 * 1024);
    void* p = tlsf_malloc(pool.Get(), 100);
    Fill(p, 100, 7);
    const size_t before = tlsf_block_size(p);
    // 24 and 3 are not powers of two. The 2^31 below is one, but it is larger than the largest
    // block.
    EXPECT_EQ(tlsf_memalign(pool.Get(), 24, 10), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.Get(), 3, 10), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.Get(), size_t(1) << 31, 10), nullptr);
    // The largest size_t value: rounding it up or adding overhead would wrap around to a small
    // number if it were not refused first.
    EXPECT_EQ(tlsf_malloc(pool.Get(), size_t(-1)), nullptr);
    EXPECT_EQ(tlsf_malloc(pool.Get(), pool.Capacity() + 1), nullptr);
    EXPECT_EQ(tlsf_realloc(pool.Get(), p, 48, 200), nullptr);
    EXPECT_EQ(tlsf_realloc(pool.Get(), p, 0, size_t(-1)), nullptr);
    EXPECT_TRUE(Holds(p, 100, 7));
    EXPECT_EQ(tlsf_block_size(p), before);
    pool.ExpectConsistent();
}

TEST(Tlsf, BlockSizeCoversTheRequest)
{
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
    Pool pool(128 * 1024);
    // The sizes lie around likely boundaries, such as 23, 24, 25 and 127, 128, 129. Size 0 must
    // still give a real block of at least the minimum size.
    for (size_t size : {0, 1, 7, 8, 23, 24, 25, 127, 128, 129, 1025, 4097, 65536})
    {
        SCOPED_TRACE(size);
        void* p = tlsf_malloc(pool.Get(), size);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, tlsf_align_size()));
        EXPECT_GE(tlsf_block_size(p), std::max<size_t>(size, tlsf_block_size_min()));
        EXPECT_EQ(tlsf_block_size(p) % tlsf_align_size(), 0u);
        // Writes each requested byte. If the block were too small this would run into the next
        // header, and the final pool check would notice.
        Fill(p, size, 1);
        tlsf_free(pool.Get(), p);
    }
    pool.ExpectSingleFreeBlock();
}

TEST(Tlsf, ReallocGrowsInPlaceIntoAFreeSuccessor)
{
    Pool pool(64 * 1024);
    void* a = tlsf_malloc(pool.Get(), 100);
    void* b = tlsf_malloc(pool.Get(), 300);
    // Keeps the hole left by b from merging with the free tail, so the first reallocation has only
    // b's space to grow into.
    void* guard = tlsf_malloc(pool.Get(), 100);
    Fill(a, 100, 3);
    tlsf_free(pool.Get(), b);
    // Within the freed neighbour, then into the pool's free tail from the last block.
    EXPECT_EQ(tlsf_realloc(pool.Get(), a, 0, 300), a);
    EXPECT_GE(tlsf_block_size(a), 300u);
    EXPECT_TRUE(Holds(a, 100, 3));
    pool.ExpectConsistent();
    Fill(guard, 100, 4);
    // guard is the last allocated block and borders the free tail, which is where its 20000 bytes
    // come from.
    EXPECT_EQ(tlsf_realloc(pool.Get(), guard, 0, 20000), guard);
    EXPECT_TRUE(Holds(guard, 100, 4));
    pool.ExpectConsistent();
}

TEST(Tlsf, ReallocMovesWhenItCannotGrowInPlace)
{
    Pool pool(64 * 1024);
    void* a = tlsf_malloc(pool.Get(), 100);
    void* b = tlsf_malloc(pool.Get(), 100);
    Fill(a, 100, 5);
    const struct
    {
        const char* name;
        size_t align;
        size_t size;
    } cases[] = {{"next block used", 0, 400}, {"pointer misses the alignment", 4096, 50}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The premise of the second case: if a happened to lie on a 4096-byte boundary, it could
        // stay in place.
        ASSERT_FALSE(IsAligned(a, 4096));
        void* moved = tlsf_realloc(pool.Get(), a, c.align, c.size);
        ASSERT_NE(moved, nullptr);
        EXPECT_NE(moved, a);
        // An alignment of 0 means none was asked for; it is raised to 1 because IsAligned divides
        // by it.
        EXPECT_TRUE(IsAligned(moved, std::max<size_t>(c.align, 1)));
        // Only the smaller of old and new size is carried over: 100 bytes in the first case, 50 in
        // the second.
        EXPECT_TRUE(Holds(moved, std::min<size_t>(c.size, 100), 5));
        // The old block was released.
        for (const Block& block : pool.Walk())
        {
            // The freed block may have merged with a free one before it, and then no block starts
            // at this address. If one does, it must be free.
            if (block.ptr == static_cast<char*>(a))
            {
                EXPECT_FALSE(block.used);
            }
        }
        pool.ExpectConsistent();
        tlsf_free(pool.Get(), moved);
        // Gives the next case a new 100-byte block with the same pattern.
        a = tlsf_malloc(pool.Get(), 100);
        ASSERT_NE(a, nullptr);
        Fill(a, 100, 5);
    }
    tlsf_free(pool.Get(), a);
    tlsf_free(pool.Get(), b);
    pool.ExpectSingleFreeBlock();
}

// Shrinking must keep the address and turn the cut-off part into a free block between a and b.
TEST(Tlsf, ReallocShrinksInPlaceAndReleasesTheTail)
{
    Pool pool(64 * 1024);
    void* a = tlsf_malloc(pool.Get(), 1000);
    void* b = tlsf_malloc(pool.Get(), 100);
    Fill(a, 1000, 9);
    EXPECT_EQ(tlsf_realloc(pool.Get(), a, 0, 100), a);
    EXPECT_LT(tlsf_block_size(a), 1000u);
    EXPECT_TRUE(Holds(a, 100, 9));
    const std::vector<Block> blocks = pool.Walk();
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_TRUE(blocks[0].used);
    EXPECT_FALSE(blocks[1].used);
    // b directly after a single free block shows that the tail was released as one piece.
    EXPECT_EQ(blocks[2].ptr, static_cast<char*>(b));
    pool.ExpectConsistent();
}

TEST(Tlsf, ReallocThatThePoolCannotServeLeavesTheBlockUntouched)
{
    Pool pool(16 * 1024);
    void* a = tlsf_malloc(pool.Get(), 4000);
    void* b = tlsf_malloc(pool.Get(), 4000);
    Fill(a, 4000, 11);
    const size_t before = tlsf_block_size(a);
    // b stops a from growing in place, and two blocks of 4000 leave too little of the 16 KiB pool
    // for a new block of 12000. The call must fail and keep the old block, as the C realloc does.
    EXPECT_EQ(tlsf_realloc(pool.Get(), a, 0, 12000), nullptr);
    EXPECT_EQ(tlsf_block_size(a), before);
    EXPECT_TRUE(Holds(a, 4000, 11));
    pool.ExpectConsistent();
    tlsf_free(pool.Get(), a);
    tlsf_free(pool.Get(), b);
    pool.ExpectSingleFreeBlock();
}

TEST(Tlsf, ReallocOfNullAllocatesAndToZeroFrees)
{
    Pool pool(64 * 1024);
    void* p = tlsf_realloc(pool.Get(), nullptr, 64, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 64));
    // Size 0 frees the block and returns null, so null alone does not mean failure here. The
    // single free block afterwards proves the release.
    EXPECT_EQ(tlsf_realloc(pool.Get(), p, 0, 0), nullptr);
    pool.ExpectSingleFreeBlock();
}

TEST(Tlsf, ExhaustionReturnsNullAndEverythingComesBack)
{
    Pool pool(32 * 1024);
    std::vector<void*> live;
    // Allocates until the first null, which ends the loop and is not stored.
    for (void* p; (p = tlsf_malloc(pool.Get(), 200)) != nullptr;)
    {
        ASSERT_TRUE(pool.Contains(p));
        // The last of the 200 bytes asked for.
        ASSERT_TRUE(pool.Contains(static_cast<char*>(p) + 199));
        live.push_back(p);
    }
    EXPECT_GT(live.size(), 100u);
    // A free block of 200 bytes or more at this point would mean the allocator gave up while it
    // still had room.
    for (const Block& block : pool.Walk())
        EXPECT_TRUE(block.used || block.size < 200);
    pool.ExpectConsistent();
    // Freeing one block makes room for one more.
    tlsf_free(pool.Get(), live[live.size() / 2]);
    live[live.size() / 2] = tlsf_malloc(pool.Get(), 200);
    EXPECT_NE(live[live.size() / 2], nullptr);
    for (void* p : live)
        tlsf_free(pool.Get(), p);
    pool.ExpectSingleFreeBlock();
}

// Damages a healthy pool in three ways and expects the check to report it. A freed block keeps its
// list links in its first two pointers, which the first case overwrites. The other two write one
// pointer's width past the usable bytes and so hit the header of the following block.
TEST(Tlsf, ChecksReportCorruption)
{
    const struct
    {
        const char* name;
        void (*corrupt)(void* a, void* b, void* c);
    } cases[] = {
        {"write into a freed block", [](void*, void* b, void*) { std::memset(b, 0x5A, 2 * sizeof(void*)); }},
        {"overrun into the next block",
         [](void* a, void*, void*) { std::memset(a, 0xFF, tlsf_block_size(a) + sizeof(void*)); }},
        {"overrun into the free tail",
         [](void*, void*, void* c) { std::memset(c, 0x00, tlsf_block_size(c) + sizeof(void*)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pool pool(64 * 1024);
        // a, b (freed), a used block, then last just before the pool's free tail.
        void* a = tlsf_malloc(pool.Get(), 64);
        void* b = tlsf_malloc(pool.Get(), 64);
        // Stays allocated between b and last, so that the freed b does not merge with anything and
        // remains a free block with a header of its own.
        ASSERT_NE(tlsf_malloc(pool.Get(), 64), nullptr);
        void* last = tlsf_malloc(pool.Get(), 64);
        tlsf_free(pool.Get(), b);
        // Shows that the pool was consistent before the damage, so the report below comes from it.
        pool.ExpectConsistent();
        c.corrupt(a, b, last);
        EXPECT_GT(tlsf_check(pool.Get()), 0);
    }
}

// Random allocate/align/reallocate/free against a record of what should be live: every block
// keeps its bytes, alignment and size; the pool stays consistent after every step; and the
// blocks always account for every byte of the pool.
TEST(Tlsf, NaturalPoolsKeepEveryPayloadSixteenByteAligned)
{
    // A pool of a multiple of 16 bytes in aligned memory: sizes of every kind, with and without
    // an alignment request, never put a payload (used or free) off 16 bytes, and a freed block
    // is handed out again for the same 16-byte aligned request.
    Pool pool(64 * 1024);
    std::vector<void*> live;
    for (size_t size : {1, 8, 9, 24, 25, 40, 48, 100, 127, 128, 129, 1000})
    {
        live.push_back(tlsf_malloc(pool.Get(), size));
        live.push_back(tlsf_memalign(pool.Get(), 16, size));
    }
    // malloc results have even indices and memalign results odd ones, so steps of three (0, 3, 6,
    // 9) free both kinds in turn and leave holes between used blocks.
    for (size_t i = 0; i < live.size(); i += 3)
        tlsf_free(pool.Get(), live[i]);
    // The walk includes the free blocks, whose payloads must be aligned as well, since later
    // requests are served from them.
    for (const Block& block : pool.Walk())
        EXPECT_TRUE(IsAligned(block.ptr, 16)) << static_cast<void*>(block.ptr) << " size " << block.size;
    pool.ExpectConsistent();

    void* p = tlsf_memalign(pool.Get(), 16, 72);
    tlsf_free(pool.Get(), p);
    EXPECT_EQ(tlsf_memalign(pool.Get(), 16, 72), p);
}

TEST(Tlsf, RandomOperationsKeepTheModelAndThePoolConsistent)
{
    // The model's entry for one allocation: where it is, the size asked for and the seed of its
    // pattern.
    struct Live
    {
        char* ptr;
        size_t size;
        unsigned char seed;
    };
    // Fixed seeds, so a failing step can be reached again with the same sequence.
    for (unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Natural pools (a multiple of 16 bytes) and one that is not.
        const bool natural = seed != 2;
        Pool pool(256 * 1024 + (natural ? 0 : 8));
        std::vector<Live> live;
        // Picks a bit count from 0 to 13 first and then a value below that power of two, which
        // favours small sizes but reaches 8191. With 5 bits, for example, the size is 0 to 31.
        auto randomSize = [&] {
            const unsigned bits = rng() % 14;
            return size_t(rng() % (size_t(1) << bits));
        };
        // Half of the requests ask for no alignment; the others get a power of two from 1 to 4096.
        auto randomAlign = [&] { return rng() % 2 ? 0 : size_t(1) << (rng() % 13); };
        auto largestFree = [&] {
            size_t largest = 0;
            for (const Block& block : pool.Walk())
                if (!block.used)
                    largest = std::max(largest, block.size);
            return largest;
        };
        // A failure is only allowed when no free block is comfortably large enough.
        auto expectFailureJustified = [&](size_t size, size_t align) {
            // The allocator may refuse although a slightly larger block is free, because requests
            // are rounded up and an aligned one needs room for a leading gap. For size 1000 and
            // alignment 16 the bound is 2 * 1080 = 2160: refusing with a free block of that size
            // or more counts as a failure.
            EXPECT_LT(largestFree(), 2 * (size + align + 64)) << "size " << size << " align " << align;
        };

        for (int step = 0; step < 6000; ++step)
        {
            // 0 to 3 allocates, 4 to 6 reallocates, 7 to 9 frees. An empty model forces an
            // allocation, since the other branches pick an entry modulo the count.
            const unsigned op = rng() % 10;
            if (op < 4 || live.empty())
            {
                const size_t size = randomSize();
                const size_t align = randomAlign();
                void* p = tlsf_memalign(pool.Get(), align, size);
                if (!p)
                {
                    expectFailureJustified(size, align);
                    continue;
                }
                ASSERT_TRUE(IsAligned(p, std::max<size_t>(align, tlsf_align_size())));
                ASSERT_GE(tlsf_block_size(p), size);
                const unsigned char fill = static_cast<unsigned char>(rng());
                Fill(p, size, fill);
                live.push_back({static_cast<char*>(p), size, fill});
            }
            else if (op < 7)
            {
                Live& block = live[rng() % live.size()];
                // Never 0, because that would free the block and return null, which the code below
                // would take for a refused request.
                const size_t size = randomSize() + 1;
                const size_t align = randomAlign();
                void* p = tlsf_realloc(pool.Get(), block.ptr, align, size);
                if (!p)
                {
                    expectFailureJustified(size, align);
                    // A refused reallocation must leave the old block and its bytes as they were,
                    // so the model entry is kept.
                    ASSERT_TRUE(Holds(block.ptr, block.size, block.seed));
                    continue;
                }
                ASSERT_TRUE(IsAligned(p, std::max<size_t>(align, tlsf_align_size())));
                ASSERT_GE(tlsf_block_size(p), size);
                // Must come before the new Fill, which would overwrite the bytes that were carried
                // over.
                ASSERT_TRUE(Holds(p, std::min(size, block.size), block.seed));
                block.ptr = static_cast<char*>(p);
                block.size = size;
                // Refilled over the new size, since bytes beyond the old size hold nothing known
                // after growing.
                Fill(p, size, block.seed);
            }
            else
            {
                const size_t index = rng() % live.size();
                ASSERT_TRUE(Holds(live[index].ptr, live[index].size, live[index].seed));
                tlsf_free(pool.Get(), live[index].ptr);
                // Moves the last entry into the hole; the order of the model does not matter.
                live[index] = live.back();
                live.pop_back();
            }

            ASSERT_EQ(tlsf_check(pool.Get()), 0) << "step " << step;
            // The full walk and the comparison of all patterns cost far more than the check above,
            // so they run only every 50 steps.
            if (step % 50 == 0)
            {
                const std::vector<Block> blocks = pool.Walk();
                size_t used = 0;
                size_t bytes = 0;
                for (const Block& b : blocks)
                {
                    used += b.used ? 1 : 0;
                    bytes += b.size;
                }
                ASSERT_EQ(used, live.size());
                // Each block has its own overhead, but Capacity already leaves out that of the
                // first one. One free block therefore gives exactly Capacity, and each further
                // block accounts for one more overhead.
                ASSERT_EQ(bytes + (blocks.size() - 1) * tlsf_alloc_overhead(), pool.Capacity());
                if (natural)
                {
                    for (const Block& b : blocks)
                        ASSERT_TRUE(IsAligned(b.ptr, 16)) << "step " << step;
                }
                for (const Live& l : live)
                    ASSERT_TRUE(Holds(l.ptr, l.size, l.seed));
            }
        }
        for (const Live& l : live)
            tlsf_free(pool.Get(), l.ptr);
        // With the model emptied, anything but one full-size free block would mean bytes were lost
        // or blocks not merged.
        pool.ExpectSingleFreeBlock();
    }
}
