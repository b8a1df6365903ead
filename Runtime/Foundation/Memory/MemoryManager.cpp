#include "Runtime/Foundation/Memory/MemoryManager.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include "Runtime/Foundation/Allocators/DualThreadAllocator.h"
#include "Runtime/Foundation/Allocators/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Allocators/StackAllocator.h"
#include "Runtime/Foundation/Allocators/TLSAllocator.h"
#include "Runtime/Foundation/Allocators/TempJobAllocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/SystemMemory.h"
#include "Runtime/Foundation/Threads/ThreadIdentity.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"

MemoryManager* g_MemoryManager = nullptr;

namespace
{
const size_t KB = 1024;
const size_t MB = 1024 * 1024;

// The manager and every built-in allocator live here, so the manager can be built during
// static initialisation without the heap. One fixed slot per object; the arena is never freed.
template<class T> struct alignas(64) ArenaSlot
{
    unsigned char bytes[sizeof(T)];
    T* Get() { return reinterpret_cast<T*>(bytes); }
};

enum
{
    kDualAllocatorCount = 5
};

struct StaticArena
{
    ArenaSlot<MemoryManager> manager;
    ArenaSlot<DynamicHeapAllocator> fallback;
    ArenaSlot<BucketAllocator> bucket;
    ArenaSlot<TLSAllocator> frameTemp;
    ArenaSlot<TempJobAllocator> tempJob;
    ArenaSlot<DualThreadAllocator> fronts[kDualAllocatorCount];
    ArenaSlot<DynamicHeapAllocator> mainHeaps[kDualAllocatorCount];
    ArenaSlot<DynamicHeapAllocator> threadHeaps[kDualAllocatorCount];
};

// Zero-initialised static storage: no constructor runs for it.
StaticArena s_Arena;
std::atomic<int> s_CreationState{0}; // 0 none, 1 being built, 2 built

// The dual-thread fronts in list order after "ALLOC_DEFAULT" and "ALLOC_TEMP_JOB".
struct DualAllocatorSetup
{
    const char* name;
    const char* mainName;
    size_t mainPoolIncrement;
    size_t mainSmallBlockLimit;
    const char* threadName;
    size_t threadPoolIncrement;
    size_t threadSmallBlockLimit;
};

const DualAllocatorSetup kDualAllocatorSetups[kDualAllocatorCount] = {
    {"ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN", 4 * MB, 1024, "ALLOC_DEFAULT_THREAD", 1 * MB, 1024},
    {"ALLOC_GFX", "ALLOC_GFX_MAIN", 4 * MB, 0, "ALLOC_GFX_THREAD", 1 * MB, 0},
    {"ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN", 8 * MB, 0, "ALLOC_CACHEOBJECTS_THREAD", 2 * MB, 0},
    {"ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN", 4 * MB, 0, "ALLOC_TYPETREE_THREAD", 1 * MB, 0},
    {"ALLOC_PROFILER", "ALLOC_PROFILER_MAIN", 4 * MB, 0, "ALLOC_PROFILER_THREAD", 4 * MB, 0},
};

enum
{
    kDefaultIndex = 0,
    kGfxIndex = 1,
    kCacheObjectsIndex = 2,
    kTypeTreeIndex = 3,
    kProfilerIndex = 4
};

struct LabelRoute
{
    MemLabelIdentifier label;
    int front;
};

const LabelRoute kLabelRoutes[] = {
    {kMemDynamicGeometryId, kGfxIndex},
    {kMemVertexDataId, kGfxIndex},
    {kMemImmediateGeometryId, kGfxIndex},
    {kMemGeometryId, kGfxIndex},
    {kMemBatchedGeometryId, kGfxIndex},
    {kMemTextureId, kGfxIndex},
    {kMemTextureCacheId, kCacheObjectsIndex},
    {kMemSerializationId, kCacheObjectsIndex},
    {kMemFileId, kCacheObjectsIndex},
    {kMemTypeTreeId, kTypeTreeIndex},
    {kMemProfilerId, kProfilerIndex},
    {kMemMemoryProfilerId, kProfilerIndex},
    {kMemMemoryProfilerStringId, kProfilerIndex},
};

const size_t kBucketBlockLimit = 128; // the bucket allocator's largest block
const size_t kMainThreadTempBlockSize = 512 * KB;
const size_t kOtherThreadTempBlockSize = 64 * KB;
const int kTempJobMaxBlocks = 64;

// In sanitizer builds every allocator hands each request to the system allocator, so that the
// sanitizer sees every engine block with its red zones and its freed-memory quarantine: the
// heaps get no pools (every block is a large block of its own), the fronts no bucket
// allocator, the temporary job allocator no blocks (everything overflows to the default
// allocator) and the per-thread stacks no block (everything overflows to the job allocator).
// Labels, ownership and accounting work as in other builds.
const bool kSystemBlocksOnly = KAVRI_SYSTEM_BLOCKS_ONLY != 0;

inline size_t HeapPoolIncrement(size_t increment) { return kSystemBlocksOnly ? 0 : increment; }

inline size_t RoundAlignment(size_t alignment) { return (alignment + 15) & ~size_t(15); }

// Appends formatted text to buffer (capacity bytes, zero-terminated); returns the new length.
size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
{
    if (length + 1 >= capacity)
        return length;
    va_list arguments;
    va_start(arguments, format);
    int written = vsnprintf(buffer + length, capacity - length, format, arguments);
    va_end(arguments);
    if (written < 0)
        return length;
    size_t end = length + size_t(written);
    return end < capacity ? end : capacity - 1;
}
}

MemoryManager* CreateMemoryManager()
{
    int expected = 0;
    if (s_CreationState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        MemoryManager* manager = new (s_Arena.manager.Get()) MemoryManager();
        __atomic_store_n(&g_MemoryManager, manager, __ATOMIC_RELEASE);
        s_CreationState.store(2, std::memory_order_release);
        return manager;
    }
    // Another thread is building it (only possible if threads start during static
    // initialisation): wait until it is there.
    while (s_CreationState.load(std::memory_order_acquire) != 2)
    {
    }
    return __atomic_load_n(&g_MemoryManager, __ATOMIC_ACQUIRE);
}

MemoryManager::MemoryManager()
    : m_NumAllocators(0), m_IsInitialized(false), m_IsActive(false), m_FrameTempAllocator(nullptr),
      m_BucketAllocator(nullptr), m_FallbackAllocator(nullptr), m_TempJobAllocator(nullptr), m_Allocators(),
      m_MainAllocators(), m_ThreadAllocators(), m_CustomAllocators()
{
    m_FallbackAllocator = new (s_Arena.fallback.Get())
        DynamicHeapAllocator(HeapPoolIncrement(1 * MB), 0, true, nullptr, "ALLOC_FALLBACK");
    for (LabelInfo& info : m_Labels)
    {
        info.allocator = m_FallbackAllocator;
        info.front = nullptr;
        info.flags = 0;
    }
}

void MemoryManager::InitializeMainThreadAllocators()
{
    m_BucketAllocator = new (s_Arena.bucket.Get()) BucketAllocator("ALLOC_BUCKET", 16, 8, 4 * MB, 1);
    // Each thread keeps a few free small blocks of its own: the common allocate/free pair
    // then touches no shared state.
    if (!kSystemBlocksOnly)
        m_BucketAllocator->EnableThreadCaches();
    BucketAllocator* frontBucket = kSystemBlocksOnly ? nullptr : m_BucketAllocator;

    DualThreadAllocator* fronts[kDualAllocatorCount];
    for (int i = 0; i < kDualAllocatorCount; ++i)
    {
        const DualAllocatorSetup& setup = kDualAllocatorSetups[i];
        DynamicHeapAllocator* mainHeap = new (s_Arena.mainHeaps[i].Get()) DynamicHeapAllocator(
            HeapPoolIncrement(setup.mainPoolIncrement), setup.mainSmallBlockLimit, false, nullptr, setup.mainName);
        DynamicHeapAllocator* threadHeap = new (s_Arena.threadHeaps[i].Get()) DynamicHeapAllocator(
            HeapPoolIncrement(setup.threadPoolIncrement), setup.threadSmallBlockLimit, true, nullptr, setup.threadName);
        fronts[i] = new (s_Arena.fronts[i].Get()) DualThreadAllocator(setup.name, frontBucket, mainHeap, threadHeap);
    }

    // List order: "ALLOC_DEFAULT", "ALLOC_TEMP_JOB", then the other fronts.
    auto addToList = [this](BaseAllocator* allocator, BaseAllocator* mainHeap, BaseAllocator* threadHeap) {
        m_Allocators[m_NumAllocators] = allocator;
        m_MainAllocators[m_NumAllocators] = mainHeap;
        m_ThreadAllocators[m_NumAllocators] = threadHeap;
        ++m_NumAllocators;
    };
    auto addFront = [&addToList](DualThreadAllocator* front) {
        addToList(front, front->GetMainAllocator(), front->GetThreadAllocator());
    };

    addFront(fronts[kDefaultIndex]);
    for (LabelInfo& info : m_Labels)
    {
        info.allocator = fronts[kDefaultIndex];
        info.front = fronts[kDefaultIndex];
    }

    // The per-thread temporary front exists once for the life of the process: threads that
    // end after a shutdown still clean up through it.
    if (m_FrameTempAllocator == nullptr)
        m_FrameTempAllocator = new (s_Arena.frameTemp.Get()) TLSAllocator("ALLOC_TEMP_THREAD");
    m_Labels[kMemTempAllocId].allocator = m_FrameTempAllocator;
    m_Labels[kMemTempAllocId].front = nullptr;
    m_Labels[kMemTempAllocId].flags = kLabelFlagTemporary;

    m_TempJobAllocator = new (s_Arena.tempJob.Get())
        TempJobAllocator(256 * KB, kSystemBlocksOnly ? 0 : kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
    addToList(m_TempJobAllocator, nullptr, nullptr);
    m_Labels[kMemTempJobAllocId].allocator = m_TempJobAllocator;
    m_Labels[kMemTempJobAllocId].front = nullptr;
    m_Labels[kMemTempJobAllocId].flags = kLabelFlagTemporary;
    m_Labels[kMemTempOverflowId].flags = kLabelFlagTemporary;

    for (int i = kGfxIndex; i < kDualAllocatorCount; ++i)
        addFront(fronts[i]);

    for (const LabelRoute& route : kLabelRoutes)
    {
        m_Labels[route.label].allocator = fronts[route.front];
        m_Labels[route.label].front = fronts[route.front];
    }
    m_Labels[kMemThreadId].allocator = fronts[kDefaultIndex]->GetThreadAllocator();
    m_Labels[kMemThreadId].front = nullptr;
    m_Labels[kMemGfxThreadId].allocator = fronts[kGfxIndex]->GetThreadAllocator();
    m_Labels[kMemGfxThreadId].front = nullptr;

    m_IsInitialized = true;
    m_IsActive = true;
}

void MemoryManager::ShutdownMainThreadAllocators()
{
    m_IsActive = false;
    for (LabelInfo& info : m_Labels)
    {
        info.allocator = m_FallbackAllocator;
        info.front = nullptr;
        info.flags = 0;
    }

    // An allocator that still holds live blocks is left in place (unreachable, its memory
    // kept): code running after the shutdown, such as static destructors, may still read
    // those blocks, and their later frees are ignored.
    m_BucketAllocator->ThreadCleanup(); // the main thread's cached blocks are not in use
    bool bucketInUse = m_BucketAllocator->GetNumberOfAllocations() != 0;
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        BaseAllocator* mainHeap = m_MainAllocators[i];
        BaseAllocator* threadHeap = m_ThreadAllocators[i];
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;
        if (mainHeap != nullptr)
        {
            // Return the delayed-free queue first: it lives in the thread heap.
            allocator->ThreadCleanup();
            if (mainHeap->GetNumberOfAllocations() == 0 && threadHeap->GetNumberOfAllocations() == 0)
            {
                allocator->~BaseAllocator();
                mainHeap->~BaseAllocator();
                threadHeap->~BaseAllocator();
            }
        }
        else if (allocator->GetNumberOfAllocations() == 0)
        {
            allocator->~BaseAllocator();
        }
    }
    m_NumAllocators = 0;
    m_TempJobAllocator = nullptr;
    if (!bucketInUse)
        m_BucketAllocator->~BucketAllocator();
    m_BucketAllocator = nullptr;
}

bool MemoryManager::IsTempLabel(MemLabelId label) const
{
    return label.identifier >= 0 && label.identifier < kMemLabelCount &&
           (m_Labels[label.identifier].flags & kLabelFlagTemporary) != 0;
}

BaseAllocator* MemoryManager::GetAllocatorForLabel(MemLabelIdentifier identifier) const
{
    if (__builtin_expect(uint32_t(identifier) < uint32_t(kMemLabelCount), 1))
        return m_Labels[identifier].allocator;
    uint32_t custom = uint32_t(identifier) - uint32_t(kMemLabelCount);
    if (custom < uint32_t(kMaxCustomAllocators))
        return __atomic_load_n(&m_CustomAllocators[custom], __ATOMIC_ACQUIRE);
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label) { return GetAllocatorForLabel(label.identifier); }

BaseAllocator* MemoryManager::GetFallbackAllocator() const { return m_FallbackAllocator; }

BaseAllocator* MemoryManager::GetBucketAllocator() const { return m_BucketAllocator; }

BaseAllocator* MemoryManager::GetFrameTempAllocator() const { return m_FrameTempAllocator; }

BaseAllocator* MemoryManager::GetMainAllocatorAtIndex(int index) const { return m_MainAllocators[index]; }

BaseAllocator* MemoryManager::GetThreadAllocatorAtIndex(int index) const { return m_ThreadAllocators[index]; }

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (size == 0)
        size = 1;
    alignment = RoundAlignment(alignment);
    if (__builtin_expect(!m_IsActive, 0))
        return m_FallbackAllocator->Allocate(size, int(alignment));

    MemLabelIdentifier identifier = label.identifier;
    if (__builtin_expect(uint32_t(identifier) < uint32_t(kMemLabelCount), 1))
    {
        // The common case: a small block for a label served by a dual-thread front comes
        // straight from the shared bucket allocator (as the front would serve it), or, when the
        // bucket allocator is out of room, from the front's heap without asking it again;
        // unless the front has frees for the main thread to release first.
        DualThreadAllocator* front = m_Labels[identifier].front;
        if (!kSystemBlocksOnly && front != nullptr && size <= kBucketBlockLimit && alignment == 16 &&
            !front->HasPendingDelayedFrees())
        {
            void* block = m_BucketAllocator->AllocateBlock(size, 16);
            if (block == nullptr)
                block = front->AllocateWithoutBucket(size, 16);
            if (__builtin_expect(block != nullptr, 1))
                return block;
        }
    }
    if (identifier == kMemTempAllocId)
    {
        if (void* block = m_FrameTempAllocator->Allocate(size, int(alignment)))
            return block;
        identifier = kMemDefaultId; // this thread has no temporary stack
    }
    BaseAllocator* allocator = GetAllocatorForLabel(identifier);
    void* block = allocator != nullptr ? allocator->Allocate(size, int(alignment)) : nullptr;
    if (__builtin_expect(block == nullptr, 0) && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, alignment, label, file, line);
    return block;
}

void* MemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, MemLabelId label, int options,
                                const char* file, int line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(pointer, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);

    BaseAllocator* allocator;
    if (!m_IsActive)
    {
        allocator = m_FallbackAllocator;
    }
    else
    {
        MemLabelIdentifier identifier = label.identifier;
        allocator = identifier == kMemTempAllocId ? m_FrameTempAllocator : GetAllocatorForLabel(identifier);
        if (allocator != nullptr && IsTempLabel(label) && allocator->Contains(pointer))
        {
            if (void* block = allocator->Reallocate(pointer, size, int(alignment)))
                return block;
            // The temporary allocator cannot hold it: move it to the default allocator.
            if (allocator != GetAllocatorForLabel(kMemDefaultId))
                return Reallocate(pointer, size, alignment, kMemDefault, options, file, line);
        }
    }

    if (allocator != nullptr && allocator->Contains(pointer))
    {
        void* block = allocator->Reallocate(pointer, size, int(alignment));
        if (block == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, alignment, label, file, line);
        return block;
    }

    // The block belongs to another allocator: move it.
    BaseAllocator* owner = FindAllocatorForPointer(pointer);
    if (owner == nullptr)
    {
        DebugStringToFile("Reallocating a pointer that no allocator owns", 0, file != nullptr ? file : "", line,
                          kError);
        return nullptr;
    }
    size_t oldSize = owner->GetPointerSize(pointer);
    void* block = Allocate(size, alignment, label, options, file, line);
    if (block == nullptr)
        return nullptr;
    memcpy(block, pointer, oldSize < size ? oldSize : size);
    owner->Deallocate(pointer);
    return block;
}

void MemoryManager::Deallocate(void* pointer, MemLabelId label)
{
    if (pointer == nullptr)
        return;
    if (__builtin_expect(!m_IsActive, 0))
    {
        if (BaseAllocator* owner = FindAllocatorForPointer(pointer))
            owner->Deallocate(pointer);
        return;
    }

    // A bucket block is the bucket allocator's whatever the label (the fronts free it so).
    if (m_BucketAllocator->ContainsBlock(pointer))
    {
        m_BucketAllocator->DeallocateBlock(pointer);
        return;
    }
    MemLabelIdentifier identifier = label.identifier;
    if (identifier == kMemTempAllocId)
    {
        if (!m_FrameTempAllocator->TryDeallocate(pointer))
            Deallocate(pointer, kMemDefault);
        return;
    }
    BaseAllocator* allocator = GetAllocatorForLabel(identifier);
    if (allocator == nullptr || !allocator->TryDeallocate(pointer))
        Deallocate(pointer);
}

void MemoryManager::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (BaseAllocator* owner = FindAllocatorForPointer(pointer))
    {
        owner->Deallocate(pointer);
        return;
    }
    // No allocator owns it. It is not handed to the system's free: a pointer that did not
    // come from there (a stack address, a block freed twice, memory of a foreign allocator)
    // would corrupt the system heap.
    if (m_IsActive)
        DebugStringToFile("Freeing a pointer that no allocator owns; it is left alone", 0, "", 0, kError);
}

BaseAllocator* MemoryManager::FindAllocatorForPointer(const void* pointer)
{
    if (pointer == nullptr)
        return nullptr;
    // Overflow blocks of the temporary job allocator lie inside blocks of the overflow label's
    // allocator (which comes first in the list); they must be found as the job allocator's.
    if (m_TempJobAllocator != nullptr && m_TempJobAllocator->GetOverflowAllocationCount() != 0 &&
        m_TempJobAllocator->Contains(pointer))
        return m_TempJobAllocator;
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        if (m_Allocators[i]->Contains(pointer))
            return m_Allocators[i];
    }
    if (m_FallbackAllocator->Contains(pointer))
        return m_FallbackAllocator;
    {
        EngineMutex::AutoLock lock(m_CustomAllocatorMutex);
        for (BaseAllocator* custom : m_CustomAllocators)
        {
            if (custom != nullptr && custom->Contains(pointer))
                return custom;
        }
    }
    if (m_FrameTempAllocator != nullptr && m_FrameTempAllocator->Contains(pointer))
        return m_FrameTempAllocator;
    return nullptr;
}

MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    EngineMutex::AutoLock lock(m_CustomAllocatorMutex);
    for (int i = 0; i < kMaxCustomAllocators; ++i)
    {
        if (m_CustomAllocators[i] == nullptr)
        {
            __atomic_store_n(&m_CustomAllocators[i], allocator, __ATOMIC_RELEASE);
            return MemLabelId(MemLabelIdentifier(kMemLabelCount + i));
        }
    }
    return kMemInvalidAlloc;
}

void MemoryManager::RemoveCustomAllocator(BaseAllocator* allocator)
{
    EngineMutex::AutoLock lock(m_CustomAllocatorMutex);
    for (BaseAllocator*& custom : m_CustomAllocators)
    {
        if (custom == allocator)
            __atomic_store_n(&custom, static_cast<BaseAllocator*>(nullptr), __ATOMIC_RELEASE);
    }
}

void MemoryManager::ThreadInitialize(size_t blockSize)
{
    bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && !m_IsInitialized)
        InitializeMainThreadAllocators();
    // Before the main thread's set-up there is no temporary front yet; such a thread's
    // temporary requests are served like any other until then.
    if (m_FrameTempAllocator == nullptr || m_FrameTempAllocator->IsAssigned())
        return;
    if (blockSize == 0)
        blockSize = mainThread ? kMainThreadTempBlockSize : kOtherThreadTempBlockSize;
    if (kSystemBlocksOnly)
        blockSize = 0;
    StackAllocator* stack = KAVRI_NEW(StackAllocator, kMemManager)(blockSize, "ALLOC_TEMP_THREAD");
    m_FrameTempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();

    if (!CurrentThreadIsMainThread())
    {
        if (m_BucketAllocator != nullptr)
            m_BucketAllocator->ThreadCleanup();
        if (m_FrameTempAllocator != nullptr)
            m_FrameTempAllocator->ThreadCleanup();
        return;
    }

    // The main thread ends: shut the manager down.
    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->ThreadCleanup();
    if (m_IsActive)
        ShutdownMainThreadAllocators();
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
    m_FallbackAllocator->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadTempAllocatorResize(size_t size)
{
    if (m_FrameTempAllocator == nullptr || kSystemBlocksOnly)
        return;
    if (StackAllocator* stack = m_FrameTempAllocator->GetCurrentAllocator())
        stack->Resize(size);
}

void MemoryManager::ThreadTempFrameMaintenance()
{
    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->FrameMaintenance(false);
}

size_t MemoryManager::GetTotalAllocatedMemory()
{
    size_t total = 0;
    if (m_FrameTempAllocator != nullptr)
        total += m_FrameTempAllocator->GetAllocatedMemorySize();
    if (m_BucketAllocator != nullptr)
        total += m_BucketAllocator->GetAllocatedMemorySize();
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetAllocatedMemorySize();
    EngineMutex::AutoLock lock(m_CustomAllocatorMutex);
    for (BaseAllocator* custom : m_CustomAllocators)
    {
        if (custom != nullptr)
            total += custom->GetAllocatedMemorySize();
    }
    return total;
}

size_t MemoryManager::GetTotalReservedMemory()
{
    size_t total = 0;
    if (m_FrameTempAllocator != nullptr)
        total += m_FrameTempAllocator->GetReservedMemorySize();
    if (m_BucketAllocator != nullptr)
        total += m_BucketAllocator->GetReservedMemorySize();
    for (int i = 0; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetReservedMemorySize();
    EngineMutex::AutoLock lock(m_CustomAllocatorMutex);
    for (BaseAllocator* custom : m_CustomAllocators)
    {
        if (custom != nullptr)
            total += custom->GetReservedMemorySize();
    }
    return total;
}

size_t MemoryManager::GetTotalUnusedReservedMemory()
{
    size_t reserved = GetTotalReservedMemory();
    size_t allocated = GetTotalAllocatedMemory();
    return reserved > allocated ? reserved - allocated : 0;
}

size_t MemoryManager::GetRegisteredSystemMemory() { return GetSystemMemoryInUse(); }

size_t MemoryManager::GetMemoryOverview(char* buffer, size_t capacity, size_t length)
{
    if (capacity == 0)
        return 0;
    if (length >= capacity)
        length = capacity - 1;
    buffer[length] = '\0';
    length = AppendFormat(buffer, capacity, length, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        length = AppendFormat(buffer, capacity, length, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                              allocator->GetName(), allocator->GetAllocatedMemorySize(),
                              allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedMemorySize());
    }
    return length;
}

void MemoryManager::OutOfMemoryError(size_t size, size_t alignment, MemLabelId label, const char* file, int line)
{
    // Built on the stack: the heap is what just failed.
    char text[4096];
    size_t length = 0;
    text[0] = '\0';
    length = AppendFormat(text, sizeof(text), length, "Could not allocate memory: System out of memory!\n");
    length = AppendFormat(text, sizeof(text), length, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n",
                          size, int(alignment), GetMemoryLabelName(label.identifier));
    length = AppendFormat(text, sizeof(text), length, "Allocation happend at: Line:%d in %s\n", line,
                          file != nullptr ? file : "");
    GetMemoryOverview(text, sizeof(text), length);
    printf_console("%s", text);
    DebugStringToFile(text, 0, "", 0, kError | kFatal | kReportFailure);
}
