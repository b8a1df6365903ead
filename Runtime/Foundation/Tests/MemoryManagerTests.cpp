/*
 * Exercises the one process-wide memory manager through its labels: which allocator serves a
 * block, how the block is aligned and moved, and what happens across threads, on failure and after
 * shutdown. The tests share that manager, so live counts of its allocators are read first and then
 * compared as differences. Routing is checked by looking up the owner of a returned pointer and
 * comparing allocator names. A static object allocates before main starts, and the first test
 * frees its blocks. Checks that end the process or the manager run in a child process.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Allocators/DualThreadAllocator.h"
#include "Runtime/Foundation/Allocators/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Allocators/StackAllocator.h"
#include "Runtime/Foundation/Allocators/TLSAllocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"
#include "Runtime/Foundation/Tests/AllocatorTestSupport.h"

using AllocatorTests::kKB;
using AllocatorTests::kMB;
#include "Tests/Support/LogCapture.h"

namespace
{
// Sanitizer builds give threads no temporary stack: a temporary block overflows to the
// temporary job allocator, which passes it on as a system block of its own.
const char* const kTempBlockOwner = KAVRI_SYSTEM_BLOCKS_ONLY ? "ALLOC_TEMP_JOB" : "ALLOC_TEMP_THREAD";

MemoryManager& Manager() { return GetMemoryManager(); }

// A pointer without an owner gives a printable name instead of null, so a failed string comparison
// shows what went wrong.
const char* OwnerName(const void* pointer)
{
    BaseAllocator* owner = Manager().FindAllocatorForPointer(pointer);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// Blocks taken during static initialisation, before the main thread sets the manager up.
struct StaticInitialisationBlocks
{
    void* blocks[3];
    bool activeDuringStaticInitialisation;
    const char* ownerDuringStaticInitialisation;

    StaticInitialisationBlocks()
    {
        // Read before the first allocation, so the flag describes the manager as static
        // initialisation found it.
        activeDuringStaticInitialisation = GetMemoryManager().IsActive();
        blocks[0] = KAVRI_MALLOC(kMemTexture, 100);
        blocks[1] = KAVRI_MALLOC(kMemTempAlloc, 5000);
        blocks[2] = KAVRI_MALLOC_ALIGNED(kMemDefault, 3 * kMB, 64);
        // The owner is looked up here as well as in the test, which shows that the blocks keep the
        // same owner once the manager has been set up.
        ownerDuringStaticInitialisation = OwnerName(blocks[0]);
    }
} s_StaticInitialisationBlocks;

using KavriTestSupport::LogCapture;

// The main thread's temporary stack: 512 KB at start, grown by frame maintenance after a
// frame that overflowed it.
size_t MainThreadStackBlockSize()
{
    // The current allocator is a per-thread value, so this must be called on the main thread; on a
    // worker it would look at that worker's stack.
    return static_cast<TLSAllocator*>(Manager().GetFrameTempAllocator())->GetCurrentAllocator()->GetBlockSize();
}

// Joins before returning, so a function may capture the caller's locals by reference and the
// caller may read them afterwards without a lock. The new thread starts without a temporary stack
// unless the function calls ThreadInitialize.
template<class Function> void OnWorker(Function function)
{
    std::thread worker(function);
    worker.join();
}
}

TEST(MemoryManager, BlocksFromStaticInitialisationCameFromTheFallbackAndFreeUnderAnyLabel)
{
    StaticInitialisationBlocks& early = s_StaticInitialisationBlocks;
    // The static constructor runs once per process, so when the test is repeated there is nothing
    // left to check.
    if (early.blocks[0] == nullptr)
        GTEST_SKIP() << "the blocks were freed by an earlier repetition";
    EXPECT_FALSE(early.activeDuringStaticInitialisation);
    EXPECT_STREQ("ALLOC_FALLBACK", early.ownerDuringStaticInitialisation);
    BaseAllocator* fallback = Manager().GetFallbackAllocator();
    // This count still includes the three early blocks, which is why exactly three fewer are
    // expected after the frees.
    size_t live = fallback->GetNumberOfAllocations();
    for (void* block : early.blocks)
        EXPECT_STREQ("ALLOC_FALLBACK", OwnerName(block));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(early.blocks[2]) % 64);

    // Two of the labels differ from the ones used to allocate: the texture block is freed as
    // default and the default block as graphics thread. The frees must find the owner from the
    // pointer, since going by the label would reach the wrong allocator.
    KAVRI_FREE(kMemDefault, early.blocks[0]);
    KAVRI_FREE(kMemTempAlloc, early.blocks[1]);
    KAVRI_FREE(kMemGfxThread, early.blocks[2]);
    EXPECT_EQ(live - 3, fallback->GetNumberOfAllocations());
    // Null marks the blocks as freed, so a repetition skips instead of freeing them twice.
    for (void*& block : early.blocks)
        block = nullptr;
}

TEST(MemoryManager, BuildsTheAllocatorsInListOrderAndRoutesEachLabel)
{
    MemoryManager& manager = Manager();
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_TRUE(manager.IsActive());
    const char* const listOrder[] = {"ALLOC_DEFAULT",      "ALLOC_TEMP_JOB", "ALLOC_GFX",
                                     "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE", "ALLOC_PROFILER"};
    // An assertion rather than an expectation, because the loop below indexes six entries and must
    // not run on a shorter list.
    ASSERT_EQ(6, manager.GetAllocatorCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(listOrder[i], manager.GetAllocatorAtIndex(i)->GetName());
    // Some list entries are a front over a main-thread heap and a thread heap, reachable under the
    // same index. Index 1, the temporary job allocator, has no main heap and answers null.
    EXPECT_STREQ("ALLOC_DEFAULT_MAIN", manager.GetMainAllocatorAtIndex(0)->GetName());
    EXPECT_STREQ("ALLOC_PROFILER_THREAD", manager.GetThreadAllocatorAtIndex(5)->GetName());
    EXPECT_EQ(nullptr, manager.GetMainAllocatorAtIndex(1));
    EXPECT_STREQ("ALLOC_BUCKET", manager.GetBucketAllocator()->GetName());

    struct Case
    {
        MemLabelId label;
        const char* allocator;
        bool temporary;
    };
    // Being temporary and being served by a temporary allocator are separate facts:
    // kMemTempOverflow counts as temporary although ALLOC_DEFAULT serves it. kMemThread and
    // kMemGfxThread name the thread heap directly instead of its front.
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT", false},
        {kMemNewDelete, "ALLOC_DEFAULT", false},
        {kMemShader, "ALLOC_DEFAULT", false},
        {kMemManager, "ALLOC_DEFAULT", false},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD", true},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB", true},
        {kMemTempOverflow, "ALLOC_DEFAULT", true},
        {kMemDynamicGeometry, "ALLOC_GFX", false},
        {kMemVertexData, "ALLOC_GFX", false},
        {kMemImmediateGeometry, "ALLOC_GFX", false},
        {kMemGeometry, "ALLOC_GFX", false},
        {kMemBatchedGeometry, "ALLOC_GFX", false},
        {kMemTexture, "ALLOC_GFX", false},
        {kMemTextureCache, "ALLOC_CACHEOBJECTS", false},
        {kMemSerialization, "ALLOC_CACHEOBJECTS", false},
        {kMemFile, "ALLOC_CACHEOBJECTS", false},
        {kMemTypeTree, "ALLOC_TYPETREE", false},
        {kMemProfiler, "ALLOC_PROFILER", false},
        {kMemMemoryProfiler, "ALLOC_PROFILER", false},
        {kMemMemoryProfilerString, "ALLOC_PROFILER", false},
        {kMemThread, "ALLOC_DEFAULT_THREAD", false},
        {kMemGfxThread, "ALLOC_GFX_THREAD", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.allocator, manager.GetAllocator(c.label)->GetName()) << GetMemoryLabelName(c.label.identifier);
        EXPECT_EQ(c.temporary, manager.IsTempLabel(c.label)) << GetMemoryLabelName(c.label.identifier);
    }
}

TEST(MemoryManager, AlignsEveryBlockToAtLeastSixteenBytes)
{
    struct Case
    {
        size_t size;
        size_t alignment;
        MemLabelId label;
        const char* owner;
    };
    // The owner is the allocator that the pointer lookup reports, which can differ from the one
    // the label names: kMemThread routes to ALLOC_DEFAULT_THREAD, yet its block is reported as
    // ALLOC_DEFAULT.
    const Case cases[] = {
        {0, 4, kMemDefault, "ALLOC_DEFAULT"},
        {1, 8, kMemDefault, "ALLOC_DEFAULT"},
        {100, 16, kMemDefault, "ALLOC_DEFAULT"},
        {100, 32, kMemDefault, "ALLOC_DEFAULT"},
        {5000, 64, kMemTexture, "ALLOC_GFX"},
        {300 * kKB, 4096, kMemFile, "ALLOC_CACHEOBJECTS"},
        {6 * kMB, 32, kMemDefault, "ALLOC_DEFAULT"},
        {100, 32, kMemTempAlloc, kTempBlockOwner},
        {100, 64, kMemTempJobAlloc, "ALLOC_TEMP_JOB"},
        {100, 16, kMemThread, "ALLOC_DEFAULT"}, // found through its front
    };
    for (const Case& c : cases)
    {
        void* block = malloc_internal(c.size, c.alignment, c.label, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(nullptr, block) << c.size;
        // Requests below 16 are held to 16: the case asking for alignment 4 must still give an
        // address divisible by 16.
        size_t alignment = c.alignment < 16 ? 16 : c.alignment;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignment) << c.size << " aligned " << c.alignment;
        EXPECT_STREQ(c.owner, OwnerName(block)) << c.size;
        // Writes every requested byte, so a block shorter than its request would have its
        // surroundings overwritten. The zero-byte case writes nothing.
        memset(block, 0xEE, c.size);
        free_alloc_internal(block, c.label);
    }
}

TEST(MemoryManager, ZeroBytesGiveDistinctFreeableBlocks)
{
    void* a = KAVRI_MALLOC(kMemDefault, 0);
    void* b = KAVRI_MALLOC(kMemDefault, 0);
    ASSERT_TRUE(a && b);
    // Both blocks are live at this point, so a shared placeholder address for empty requests would
    // fail here.
    EXPECT_NE(a, b);
    EXPECT_GE(Manager().FindAllocatorForPointer(a)->GetPointerSize(a), 1u);
    KAVRI_FREE(kMemDefault, a);
    KAVRI_FREE(kMemDefault, b);
}

TEST(MemoryManager, CallocZeroFillsAndRefusesOverflowingCounts)
{
    unsigned char* block = static_cast<unsigned char*>(KAVRI_CALLOC(kMemDefault, 100, 30));
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(0, block[i]);
    KAVRI_FREE(kMemDefault, block);
    // With a 64-bit size_t, SIZE_MAX / 2 is 2^63 - 1, and four times that wraps to 2^64 - 4. The
    // multiplication has to be checked before its product is used as a size.
    EXPECT_EQ(nullptr, calloc_internal(SIZE_MAX / 2, 4, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory,
                                       __FILE__, __LINE__));
    // Here the addition is at risk: SIZE_MAX - 8 plus 16 bytes of padding wraps to 7, which would
    // pass for a tiny request. The labels cover the default, temporary stack, temporary job and
    // thread heap routes.
    for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemThread})
        EXPECT_EQ(nullptr,
                  malloc_internal(SIZE_MAX - 8, 16, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

TEST(MemoryManager, ReallocateAllocatesFreesAndMovesBetweenAllocators)
{
    // A null pointer makes reallocation act as a plain allocation; a size of zero, two lines on,
    // frees the block and answers null.
    void* block = KAVRI_REALLOC_(kMemDefault, nullptr, 300);
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(block));
    EXPECT_EQ(nullptr, KAVRI_REALLOC_(kMemDefault, block, 0));

    struct Case
    {
        MemLabelId from;
        size_t fromSize;
        MemLabelId to;
        size_t toSize;
        const char* owner;
    };
    // The cases cover growing and shrinking within a label as well as moves between labels. The
    // oversized request is computed from the stack's present size, because a fixed number could
    // fit once the stack has grown.
    const Case cases[] = {
        {kMemTexture, 1000, kMemDefault, 2000, "ALLOC_DEFAULT"},
        {kMemDefault, 50, kMemTypeTree, 5000, "ALLOC_TYPETREE"},
        {kMemDefault, 3000, kMemDefault, 20, "ALLOC_DEFAULT"},
        {kMemTempAlloc, 1000, kMemTempAlloc, 4000, kTempBlockOwner},
        // More than the temporary stack holds: the temporary job allocator takes it.
        {kMemTempAlloc, 1000, kMemTempAlloc, MainThreadStackBlockSize() + 1 * kMB, "ALLOC_TEMP_JOB"},
        {kMemTempJobAlloc, 100, kMemTempJobAlloc, 10 * kKB, "ALLOC_TEMP_JOB"},
        {kMemDefault, 100, kMemTempAlloc, 200, kTempBlockOwner},
    };
    for (const Case& c : cases)
    {
        unsigned char* original = static_cast<unsigned char*>(KAVRI_MALLOC(c.from, c.fromSize));
        // The pattern repeats only every 256 bytes, since 13 is odd, so a copy shifted by a few
        // bytes is noticed. Byte 20, for example, holds 260 - 256 = 4.
        for (size_t i = 0; i < c.fromSize; ++i)
            original[i] = static_cast<unsigned char>(i * 13);
        unsigned char* moved = static_cast<unsigned char*>(KAVRI_REALLOC_(c.to, original, c.toSize));
        ASSERT_NE(nullptr, moved);
        EXPECT_STREQ(c.owner, OwnerName(moved)) << c.fromSize << " -> " << c.toSize;
        // Only the smaller of the two sizes survives a move: 3000 -> 20 compares 20 bytes and 50
        // -> 5000 compares 50. Bytes beyond that have no defined content.
        size_t kept = c.fromSize < c.toSize ? c.fromSize : c.toSize;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<unsigned char>(i * 13), moved[i]) << i;
        // The reallocation has already disposed of the original, so only the new block is freed,
        // under the label it was moved to.
        KAVRI_FREE(c.to, moved);
    }
}

TEST(MemoryManager, TemporaryMemoryOfAThreadWithoutAStackComesFromTheDefaultAllocator)
{
    const char* owner = nullptr;
    size_t defaultLive = 0;
    size_t defaultLiveAfter = 0;
    OnWorker([&] {
        BaseAllocator* defaultAllocator = Manager().GetAllocator(kMemDefault);
        // Both counts are taken inside the worker, so allocations made by creating and joining the
        // thread do not fall between them.
        defaultLive = defaultAllocator->GetNumberOfAllocations();
        void* block = KAVRI_MALLOC(kMemTempAlloc, 2000);
        owner = OwnerName(block);
        KAVRI_FREE(kMemTempAlloc, block);
        defaultLiveAfter = defaultAllocator->GetNumberOfAllocations();
    });
    EXPECT_STREQ("ALLOC_DEFAULT", owner);
    EXPECT_EQ(defaultLive, defaultLiveAfter);
}

TEST(MemoryManager, GivesEachThreadItsOwnTemporaryStack)
{
    if (KAVRI_SYSTEM_BLOCKS_ONLY)
        GTEST_SKIP() << "sanitizer builds give threads no temporary stack";
    TLSAllocator* front = static_cast<TLSAllocator*>(Manager().GetFrameTempAllocator());
    ASSERT_NE(nullptr, front->GetCurrentAllocator());
    // A lower bound, because frame maintenance in an earlier test or repetition may have enlarged
    // the stack.
    EXPECT_GE(MainThreadStackBlockSize(), 512 * kKB);

    struct Case
    {
        size_t requested;
        size_t expected;
        size_t resized;
    };
    // A request of 0 selects the 64 KB default, while 128 KB is taken as given. The first case
    // then grows its stack to 256 KB and the second shrinks it to 32 KB.
    const Case cases[] = {{0, 64 * kKB, 256 * kKB}, {128 * kKB, 128 * kKB, 32 * kKB}};
    for (const Case& c : cases)
    {
        size_t blockSize = 0, resizedBlockSize = 0;
        const char* owner = nullptr;
        bool assignedAfterCleanup = true;
        OnWorker([&] {
            Manager().ThreadInitialize(c.requested);
            blockSize = front->GetCurrentAllocator()->GetBlockSize();
            void* block = KAVRI_MALLOC(kMemTempAlloc, 100);
            owner = OwnerName(block);
            // Freed before the resize, so the stack holds no live block when its size changes.
            KAVRI_FREE(kMemTempAlloc, block);
            Manager().ThreadTempAllocatorResize(c.resized);
            resizedBlockSize = front->GetCurrentAllocator()->GetBlockSize();
            Manager().ThreadTempFrameMaintenance();
            Manager().ThreadCleanup();
            // Has to be read on the worker, after the cleanup, because the assignment belongs to
            // the calling thread; the main thread would see its own stack.
            assignedAfterCleanup = front->IsAssigned();
        });
        EXPECT_EQ(c.expected, blockSize);
        EXPECT_EQ(c.resized, resizedBlockSize);
        EXPECT_STREQ("ALLOC_TEMP_THREAD", owner);
        EXPECT_FALSE(assignedAfterCleanup);
    }
    // Cleaning up a worker gives back that thread's stack only; the manager stays in service.
    EXPECT_TRUE(Manager().IsActive());
}

TEST(MemoryManager, AMainHeapBlockFreedOnAWorkerIsReleasedByTheMainThread)
{
    DualThreadAllocator* defaultAllocator = static_cast<DualThreadAllocator*>(Manager().GetAllocator(kMemDefault));
    BaseAllocator* mainHeap = Manager().GetMainAllocatorAtIndex(0);
    enum Release
    {
        kNextAllocation,
        kFrameMaintenance
    };
    for (Release release : {kNextAllocation, kFrameMaintenance})
    {
        // Drains frees still waiting from earlier work, so that the count of exactly one below
        // comes from this block alone.
        Manager().FrameMaintenance(false);
        size_t mainLive = mainHeap->GetNumberOfAllocations();
        void* block = KAVRI_MALLOC(kMemDefault, 4000);
        ASSERT_TRUE(mainHeap->Contains(block));
        // The worker does not release into the main thread's heap. Its free is queued, so the
        // block remains in the heap's live count until the main thread works through the queue.
        OnWorker([&] { KAVRI_FREE(kMemDefault, block); });
        EXPECT_EQ(1u, defaultAllocator->GetDelayedFreeCount());
        EXPECT_EQ(mainLive + 1, mainHeap->GetNumberOfAllocations());

        // Stays null in the frame maintenance case, where the free below then has nothing to do.
        void* next = nullptr;
        if (release == kNextAllocation)
            next = KAVRI_MALLOC(kMemDefault, 64);
        else
            Manager().FrameMaintenance(false);
        // Comes before the live count is read, so the 64-byte block that triggered the release
        // does not add to it.
        KAVRI_FREE(kMemDefault, next);
        EXPECT_EQ(0u, defaultAllocator->GetDelayedFreeCount()) << release;
        EXPECT_EQ(mainLive, mainHeap->GetNumberOfAllocations()) << release;
    }
}

TEST(MemoryManager, FreeingAPointerNoAllocatorOwnsIsReportedAndLeftAlone)
{
    // Two kinds of foreign pointer are tried: an address on the thread's stack and a block from
    // the C library's malloc.
    int local = 0;
    void* system = malloc(64);
    {
        LogCapture log;
        // This path takes no label, while the two frees after it pass one; the ownership lookup
        // has to hold for both ways in.
        Manager().Deallocate(&local);
        KAVRI_FREE(kMemDefault, system);
        KAVRI_FREE(kMemTexture, &local);
        EXPECT_NE(std::string::npos, log.Text().find("no allocator owns"));
    }
    // Still the caller's: had it gone to the system's free, this would be a double free.
    memset(system, 1, 64);
    free(system);
}

TEST(MemoryManager, ReportsAFailedAllocationWithTheMemoryOverview)
{
    // 2^50 bytes is a pebibyte, far more than the system is expected to grant, so the request
    // fails without using up real memory.
    const size_t huge = size_t(1) << 50;
    {
        // Has its own scope so that the silent attempt and the reported one are captured
        // separately. The null-returning form must leave the log without the failure message.
        LogCapture log;
        EXPECT_EQ(nullptr, KAVRI_MALLOC_NULL(kMemTexture, huge));
        EXPECT_EQ(std::string::npos, log.Text().find("Could not allocate memory"));
    }
    LogCapture log;
    int line = __LINE__ + 1;
    // File and line are passed by hand so that the expected report can be written out exactly.
    // Alignment 8 is asked for, but the report says 16 because the minimum has already been
    // applied.
    EXPECT_EQ(nullptr, malloc_internal(huge, 8, kMemTexture, kAllocateOptionNone, "Texture.cpp", line));
    const std::string& text = log.Text();
    char expected[256];
    snprintf(expected, sizeof(expected),
             "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with 16 alignment. "
             "MemoryLabel: Texture\n"
             "Allocation happend at: Line:%d in Texture.cpp\nMemory overview\n\n[ ALLOC_DEFAULT ] used: ",
             huge, line);
    // The text is matched byte for byte, spelling included, so a change to the manager's message
    // has to be made here too. Finding the profiler entry as well, the last in list order, shows
    // that the overview was not cut short.
    EXPECT_NE(std::string::npos, text.find(expected)) << text;
    EXPECT_NE(std::string::npos, text.find("[ ALLOC_PROFILER ] used: ")) << text;
}

TEST(MemoryManager, TheOverviewListsEveryAllocatorsFigures)
{
    char buffer[2048];
    size_t length = Manager().GetMemoryOverview(buffer, sizeof(buffer));
    EXPECT_EQ(strlen(buffer), length);
    // The prefix is 41 characters long, so the comparison stops just before the first figure,
    // which varies from run to run.
    EXPECT_EQ(0, strncmp(buffer, "Memory overview\n\n[ ALLOC_DEFAULT ] used: ", 41)) << buffer;
    // Index 2 is ALLOC_GFX in list order. Its figures are read after the overview was written, so
    // nothing may allocate from it in between.
    BaseAllocator* gfx = Manager().GetAllocatorAtIndex(2);
    char line[256];
    snprintf(line, sizeof(line), "[ ALLOC_GFX ] used: %zuB | peak: %zuB | reserved: %zuB \n",
             gfx->GetAllocatedMemorySize(), gfx->GetPeakAllocatedMemorySize(), gfx->GetReservedMemorySize());
    EXPECT_NE(nullptr, strstr(buffer, line)) << buffer;

    // A small buffer is cut, never overrun.
    char small[20];
    // Twenty bytes hold 19 characters and the terminator. The result is the number of characters
    // written, not the length the full text would need, as snprintf would answer.
    EXPECT_EQ(19u, Manager().GetMemoryOverview(small, sizeof(small)));
    EXPECT_STREQ("Memory overview\n\n[ ", small);
}

TEST(MemoryManager, TotalsFollowAllocations)
{
    MemoryManager& manager = Manager();
    size_t allocated = manager.GetTotalAllocatedMemory();
    void* block = KAVRI_MALLOC(kMemTexture, 2 * kMB);
    // At least, not exactly, because the accounting may count more than the bytes asked for. After
    // the free the total must match the starting figure exactly.
    EXPECT_GE(manager.GetTotalAllocatedMemory(), allocated + 2 * kMB);
    EXPECT_GE(manager.GetTotalReservedMemory(), manager.GetTotalAllocatedMemory());
    EXPECT_EQ(manager.GetTotalReservedMemory() - manager.GetTotalAllocatedMemory(),
              manager.GetTotalUnusedReservedMemory());
    KAVRI_FREE(kMemTexture, block);
    EXPECT_EQ(allocated, manager.GetTotalAllocatedMemory());
    EXPECT_GT(MemoryManager::GetRegisteredSystemMemory(), 0u);
}

TEST(MemoryManager, CustomAllocatorsServeTheirOwnLabels)
{
    // The allocator is a local that the manager knows by address, so it has to be emptied and
    // removed before it goes out of scope.
    DynamicHeapAllocator custom(1 * kMB, 0, true, nullptr, "TEST_CUSTOM");
    MemLabelId label = Manager().AddCustomAllocator(&custom);
    // Custom labels are numbered from kMemLabelCount upwards, so they cannot collide with a
    // built-in one.
    ASSERT_GE(label.identifier, kMemLabelCount);
    EXPECT_EQ(&custom, Manager().GetAllocator(label));
    void* block = KAVRI_MALLOC(label, 500);
    EXPECT_TRUE(custom.Contains(block));
    EXPECT_EQ(&custom, Manager().FindAllocatorForPointer(block));
    // The reallocation names another label, so the data moves to the default allocator and the old
    // block goes back to the custom one, leaving it empty for removal.
    void* moved = KAVRI_REALLOC_(kMemDefault, block, 1000);
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(moved));
    EXPECT_EQ(0u, custom.GetNumberOfAllocations());
    KAVRI_FREE(kMemDefault, moved);
    Manager().RemoveCustomAllocator(&custom);
    EXPECT_EQ(nullptr, Manager().GetAllocator(label));
}

#if KAVRI_REPLACE_GLOBAL_NEW
TEST(MemoryManager, GlobalNewAndDeleteGoThroughTheManager)
{
    BaseAllocator* defaultAllocator = Manager().GetAllocator(kMemDefault);
    void* empty = ::operator new(0);
    EXPECT_EQ(defaultAllocator, Manager().FindAllocatorForPointer(empty));
    EXPECT_GE(defaultAllocator->GetPointerSize(empty), 4u);
    ::operator delete(empty);

    struct alignas(64) Wide
    {
        char bytes[200];
    };
    // The 200 bytes are padded to 256 by the alignment, so the array needs 768 bytes. An alignment
    // of 64 selects the aligned forms of operator new and delete, which must reach the manager
    // too.
    Wide* wide = new Wide[3];
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wide) % 64);
    EXPECT_EQ(defaultAllocator, Manager().FindAllocatorForPointer(wide));
    delete[] wide;

    int* value = new (std::nothrow) int(7);
    EXPECT_EQ(defaultAllocator, Manager().FindAllocatorForPointer(value));
    delete value;
    // Ordinary operator new may not answer null, so a request the manager cannot meet has to
    // surface as an exception.
    EXPECT_THROW((void)::operator new(size_t(1) << 50), std::bad_alloc);
}
#endif

// Shuts the manager down, then allocates and frees under several labels; answers the number
// of failed checks. The shutdown is final, so this runs in a child process.
int CheckAllocationsAfterShutdown()
{
    MemoryManager& manager = Manager();
    // Taken while the manager is still active, so it belongs to a regular allocator and not to the
    // fallback.
    char* survivor = static_cast<char*>(KAVRI_MALLOC(kMemDefault, 3000));
    memset(survivor, 0x21, 3000);
    manager.FrameMaintenance(true);
    // On this thread the cleanup ends the whole manager, unlike on a worker: it is inactive
    // afterwards and its allocator list is empty.
    manager.ThreadCleanup();
    int failures = 0;
    failures += manager.IsActive() ? 1 : 0;
    failures += manager.GetAllocatorCount() != 0 ? 1 : 0;
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    // Counted after the shutdown, so only the loop's own blocks can change it.
    size_t live = fallback->GetNumberOfAllocations();
    for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemTexture, kMemThread})
    {
        failures += manager.GetAllocator(label) != fallback ? 1 : 0;
        void* block = KAVRI_MALLOC_ALIGNED(label, 500, 32);
        failures += manager.FindAllocatorForPointer(block) != fallback ? 1 : 0;
        failures += reinterpret_cast<uintptr_t>(block) % 32 != 0 ? 1 : 0;
        // Growing from 500 to 5000 bytes must stay within the fallback. The result replaces the
        // old pointer, which is no longer valid.
        block = KAVRI_REALLOC_(label, block, 5000);
        failures += manager.FindAllocatorForPointer(block) != fallback ? 1 : 0;
        // An unrelated label on purpose: the block still has to reach the fallback, or the live
        // count below would not return to its start.
        KAVRI_FREE(kMemFile, block);
    }
    failures += fallback->GetNumberOfAllocations() != live ? 1 : 0;
    // A block still live at shutdown stays readable; its free is ignored.
    failures += survivor[2999] != 0x21 ? 1 : 0;
    // The failures are already counted, so this call only has to return without bringing the
    // process down.
    KAVRI_FREE(kMemDefault, survivor);
    return failures;
}

TEST(MemoryManagerDeathTest, AfterShutdownTheFallbackServesEveryLabel)
{
    // The count of failed checks becomes the exit status. It can reach 24 at most (four for each
    // of five labels plus four single checks), so it cannot wrap to 0 in an eight-bit status.
    // _exit skips static destructors and exit handlers, which would otherwise run against a
    // manager already shut down.
    EXPECT_EXIT(_exit(CheckAllocationsAfterShutdown()), testing::ExitedWithCode(0), "");
}

#if KAVRI_SYSTEM_BLOCKS_ONLY
// In sanitizer builds every engine block is a system block of its own, so the sanitizer sees
// each one with its red zones and its freed-memory quarantine; labels, ownership and
// accounting stay as in other builds.
TEST(MemoryManager, InSanitizerBuildsEveryBlockIsASystemBlockOfItsOwn)
{
    struct Case
    {
        MemLabelId label;
        size_t size;
        const char* owner;
    };
    const Case cases[] = {
        {kMemDefault, 16, "ALLOC_DEFAULT"},  // a bucket block elsewhere
        {kMemDefault, 512, "ALLOC_DEFAULT"}, // a pool block elsewhere
        {kMemTexture, 100, "ALLOC_GFX"},
        {kMemTypeTree, 3 * kMB, "ALLOC_TYPETREE"},
    };
    MemoryManager& manager = Manager();
    for (const Case& c : cases)
    {
        BaseAllocator* allocator = manager.GetAllocator(c.label);
        size_t used = allocator->GetAllocatedMemorySize();
        size_t system = MemoryManager::GetRegisteredSystemMemory();
        void* block = malloc_internal(c.size, 16, c.label, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(nullptr, block);
        EXPECT_STREQ(c.owner, OwnerName(block)) << c.size;
        EXPECT_FALSE(manager.GetBucketAllocator()->Contains(block)) << c.size;
        // Even the 16-byte case must raise the memory taken from the system, which it would not do
        // if it were carved from space already reserved.
        EXPECT_GE(MemoryManager::GetRegisteredSystemMemory(), system + c.size) << c.size;
        EXPECT_GE(allocator->GetAllocatedMemorySize(), used + c.size) << c.size;
        free_alloc_internal(block, c.label);
        EXPECT_EQ(used, allocator->GetAllocatedMemorySize()) << c.size;
    }
}
#endif

#if KAVRI_ADDRESS_SANITIZER
// The faults the sanitizer could not see while engine blocks were carved from the engine's own
// heaps: a read just past a block, and a read of a freed block.
void ReadPastTheEnd()
{
    char* block = static_cast<char*>(KAVRI_MALLOC(kMemDefault, 24));
    // Valid indices are 0 to 23, so this is the first byte past the block. The volatile variable
    // discourages the compiler from dropping the read.
    volatile char byte = block[24];
    (void)byte;
}

void ReadAfterFree()
{
    char* block = static_cast<char*>(KAVRI_MALLOC(kMemDefault, 512));
    KAVRI_FREE(kMemDefault, block);
    volatile char byte = block[0];
    (void)byte;
}

TEST(MemoryManagerDeathTest, TheAddressSanitizerSeesEngineBlocks)
{
    // Both report names are accepted: one describes a red zone around a system block, the other
    // memory marked unusable by hand.
    EXPECT_DEATH(ReadPastTheEnd(), "heap-buffer-overflow|use-after-poison");
    EXPECT_DEATH(ReadAfterFree(), "heap-use-after-free");
}
#endif
