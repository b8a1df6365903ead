#pragma once
// Lock-free allocator for small blocks (up to granularity x size classes bytes; 128 in the
// player). Memory comes in regions carved into 16 KB blocks; each 16 KB block serves one size
// class and starts with a word holding that class's block size, so the class of any pointer
// is read from the start of its 16 KB block. Free blocks sit on one lock-free stack per class.
// Memory is never returned before destruction.
//
// The process's shared small-block allocator also keeps a small cache of free blocks per
// thread and class (EnableThreadCaches), so that the common allocate/free pair touches no
// shared state at all. Caches trade with the shared stacks in batches of kCacheBatch blocks:
// a batch is one node of the shared stack whose second word points at the rest of the batch
// (linked through their first words), with the batch length minus one in its low 4 bits.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Allocators/BaseAllocator.h"
#include "Runtime/Foundation/Threads/AtomicStack.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"

class BucketAllocator;

// One thread's cached free blocks; constant-initialised thread-local storage.
struct BucketThreadCache
{
    enum
    {
        kMaxSizeClasses = 16
    };
    AtomicNode* heads[kMaxSizeClasses] = {};           // linked through their first words
    std::atomic<int32_t> counts[kMaxSizeClasses] = {}; // written by the owning thread only
    BucketAllocator* owner = nullptr;                  // the caching allocator, once registered
    BucketThreadCache* previous = nullptr;             // the owner's list of registered caches
    BucketThreadCache* next = nullptr;
};

class BucketAllocator : public BaseAllocator
{
public:
    enum
    {
        kBlockSize = 16 * 1024, // the unit given to one size class
        kMaxSizeClasses = BucketThreadCache::kMaxSizeClasses,
        kMaxRegions = 16,
        kRegionIndexBits = 8,            // low bits of the carving cursor name the region
        kCacheBatch = 16,                // blocks moved between a thread cache and the shared stack
        kCacheCapacity = 3 * kCacheBatch // a cache holding more gives a batch back
    };

    BucketAllocator(const char* name, size_t granularity, int sizeClassCount, size_t regionSize, int maxRegions);
    ~BucketAllocator() override;

    // Turns the per-thread caches on; only before the first allocation, and for one allocator
    // of the process at a time (the caches are process-wide thread-local storage). Answers
    // whether they are on.
    bool EnableThreadCaches();
    bool UsesThreadCaches() const { return m_UseThreadCaches; }

    void* Allocate(size_t size, int alignment) override { return AllocateBlock(size, alignment); }
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override { DeallocateBlock(pointer); }
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override { return ContainsBlock(pointer); }
    size_t GetPointerSize(void* pointer) override;

    // "used" and the allocation count leave out blocks resting in thread caches; the peak is
    // taken when caches trade with the shared stacks and counts other threads' cached blocks.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetNumberOfAllocations() const override;

    // Gives the calling thread's cached blocks back to the shared stacks (also done when a
    // thread ends).
    void ThreadCleanup() override;

    // Non-virtual fast paths for the fronts.
    inline void* AllocateBlock(size_t size, int alignment);
    inline void DeallocateBlock(void* pointer);
    inline bool ContainsBlock(const void* pointer) const;
    // The size class's block size of a pointer known to be inside a region.
    static size_t GetBlockSizeOfBucketPointer(const void* pointer);

    size_t GetMaxBlockSize() const { return m_MaxBlockSize; }
    size_t GetRegionSize() const { return m_RegionSize; }
    int GetRegionCount() const { return m_RegionCount.load(std::memory_order_acquire); }

    typedef BucketThreadCache ThreadCache;

private:
    // One size class; cache-line aligned so classes used by different threads don't share.
    struct alignas(64) Bucket
    {
        AtomicStack freeBlocks;
        std::atomic<int32_t> usedBlocks{0}; // out of the shared stack: in use or in caches
        std::atomic<int32_t> growCount{0};  // 16 KB blocks given to this class
        std::atomic<int32_t> peakUsedBlocks{0};
        std::atomic<int32_t> canGrow{1};
        int32_t blockSize = 0;
        int32_t blockStride = 0;
        EngineMutex growMutex;
    };

    struct Region
    {
        char* start;
        char* end;
        char* alignedStart; // first 16 KB-aligned address
    };

    static AtomicNode* LoadLink(AtomicNode* node) { return __atomic_load_n(&node->_next, __ATOMIC_RELAXED); }
    static void StoreLink(AtomicNode* node, AtomicNode* next)
    {
        __atomic_store_n(&node->_next, next, __ATOMIC_RELAXED);
    }
    static void AddCount(std::atomic<int32_t>& count, int32_t delta)
    {
        count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    // Pops one node of the class's shared stack, growing the class when it is empty.
    AtomicNode* PopShared(Bucket& bucket);
    void* AllocateUncached(size_t index);
    void* AllocateCachedSlow(size_t index);
    void DeallocateCachedSlow(void* pointer, size_t index);
    void RegisterCache(ThreadCache& cache);
    void FlushBatch(ThreadCache& cache, size_t index);
    void FlushCache(ThreadCache& cache);
    static void FlushCacheAtThreadExit(void* cache);
    void NoteUsedBlocks(Bucket& bucket, int32_t delta, int32_t cachedHere);
    // Blocks per class out of the shared stacks and not resting in a thread cache.
    void CountBlocksInUse(int32_t inUse[kMaxSizeClasses]) const;
    bool GrowBucket(Bucket& bucket);
    // Adds a region when the cursor still names observedCursor's full region; true when the
    // caller should try carving again.
    bool AddRegion(uint64_t observedCursor);

    int m_GranularityShift; // log2 of the granularity: a block's size class is (size - 1) >> shift
    size_t m_MaxBlockSize;
    size_t m_RegionSize;
    int m_MaxRegions;
    int m_SizeClassCount;
    bool m_UseThreadCaches;
    std::atomic<int> m_RegionCount;
    std::atomic<uint64_t> m_CarveCursor; // region index | byte offset of the next 16 KB block
    Region m_Regions[kMaxRegions];
    EngineMutex m_RegionMutex;
    ThreadCache* m_Caches; // registered thread caches, guarded by the cache registry lock
    Bucket m_Buckets[kMaxSizeClasses];
};

// The calling thread's cache of the caching allocator. Defined here so that the fast paths
// inlined into the fronts reach it directly.
inline constinit thread_local BucketThreadCache t_BucketThreadCache{};

inline bool BucketAllocator::ContainsBlock(const void* pointer) const
{
    int count = m_RegionCount.load(std::memory_order_acquire);
    const char* p = static_cast<const char*>(pointer);
    for (int i = 0; i < count; ++i)
    {
        if (p >= m_Regions[i].start && p < m_Regions[i].end)
            return true;
    }
    return false;
}

inline size_t BucketAllocator::GetBlockSizeOfBucketPointer(const void* pointer)
{
    uintptr_t blockStart = reinterpret_cast<uintptr_t>(pointer) & ~uintptr_t(kBlockSize - 1);
    return *reinterpret_cast<const int32_t*>(blockStart);
}

inline void* BucketAllocator::AllocateBlock(size_t size, int alignment)
{
    if (size > m_MaxBlockSize || alignment > 16)
        return nullptr;
    size_t index = size == 0 ? 0 : (size - 1) >> m_GranularityShift;
    if (!m_UseThreadCaches)
        return AllocateUncached(index);
    ThreadCache& cache = t_BucketThreadCache;
    AtomicNode* node = cache.heads[index];
    if (__builtin_expect(node == nullptr, 0))
        return AllocateCachedSlow(index);
    cache.heads[index] = LoadLink(node);
    AddCount(cache.counts[index], -1);
    return node;
}

inline void BucketAllocator::DeallocateBlock(void* pointer)
{
    size_t index = (GetBlockSizeOfBucketPointer(pointer) - 1) >> m_GranularityShift;
    if (!m_UseThreadCaches)
    {
        Bucket& bucket = m_Buckets[index];
        bucket.freeBlocks.Push(static_cast<AtomicNode*>(pointer));
        bucket.usedBlocks.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    ThreadCache& cache = t_BucketThreadCache;
    if (__builtin_expect(cache.owner != this, 0))
        return DeallocateCachedSlow(pointer, index);
    AtomicNode* node = static_cast<AtomicNode*>(pointer);
    StoreLink(node, cache.heads[index]);
    cache.heads[index] = node;
    int32_t count = cache.counts[index].load(std::memory_order_relaxed) + 1;
    cache.counts[index].store(count, std::memory_order_relaxed);
    if (__builtin_expect(count > kCacheCapacity, 0))
        FlushBatch(cache, index);
}
