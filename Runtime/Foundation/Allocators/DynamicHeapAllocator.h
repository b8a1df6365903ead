#pragma once
// A general-purpose heap: pools of system memory, each managed by a two-level segregated-fit
// allocator, for requests below a quarter of the pool increment; anything larger is a "large
// allocation" taken from the system on its own. Small requests (below the small-block limit)
// and the rest use separate pool lists so small blocks don't fragment the big pools. A pool
// emptied by a free is kept as the list's spare until the next frame maintenance (or until
// another pool of the list empties), so that a block allocated and freed again and again does
// not create and destroy a pool each time; every other emptied pool goes back to the system at
// once. A pool increment of 0 makes every block a large allocation of its own (the memory
// manager's heaps in sanitizer builds, where the sanitizer must see every block).
//
// With locking off the heap belongs to the main thread: its operations take no lock, except
// that changes to the pool and large-allocation lists are made under the lock so that other
// threads may still ask Contains/GetPointerSize (which lock whenever the caller is not the
// main thread).
#include <cstddef>
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Allocators/BaseAllocator.h"
#include "Runtime/Foundation/Memory/SystemMemoryAllocator.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"

class BucketAllocator;

class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolIncrement, size_t smallBlockLimit, bool useLocking,
                         BucketAllocator* bucketAllocator, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Allocate without asking the bucket allocator first (for callers that just did).
    void* AllocateWithoutBucket(size_t size, int alignment);
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    // Any pointer inside a bucket block, a pool or a large block.
    bool Contains(const void* pointer) override;
    size_t GetPointerSize(void* pointer) override;
    // Checks and walks every pool; true when all are consistent.
    bool CheckIntegrity() override;
    // Returns the spare pools to the system (the owning thread, or any thread when locking is on).
    void FrameMaintenance(bool cleanup) override;

    size_t GetPoolIncrement() const { return m_PoolIncrement; }
    int GetPoolCount();
    int GetLargeAllocationCount();

    // The size a request is rounded to before it goes to a pool: the alignment, then above
    // 32 bytes a multiple of 2^(k-5), k being the position of the highest set bit.
    static size_t RoundPoolRequestSize(size_t size, size_t alignment);

private:
    struct PoolRecord
    {
        PoolRecord* previous;
        PoolRecord* next;
        void* tlsf;
        char* memory; // the system block; this record sits at its start
        size_t size;  // bytes of the system block
        size_t liveBlocks;
    };

    struct PoolList
    {
        PoolRecord* first = nullptr;
        PoolRecord* last = nullptr;
        PoolRecord* spare = nullptr; // an empty pool still in the list, or null
    };

    struct LargeAllocation
    {
        void* memory; // the system block
        void* userPointer;
        size_t systemSize; // request + alignment + 3
        size_t requestedSize;
    };

    void* AllocateLocked(size_t size, size_t alignment);
    void* AllocateFromPool(PoolList& list, PoolRecord* pool, size_t realSize, size_t alignment);
    PoolRecord* CreatePool(PoolList& list, size_t requestSize);
    void DestroyPool(PoolList& list, PoolRecord* pool);
    void* AllocateLarge(size_t size, size_t alignment);
    bool FreeLocked(void* pointer);
    PoolRecord* FindPool(const void* pointer, PoolList** list);
    // interior: also a pointer inside the block, as Contains answers for pools too.
    LargeAllocation* FindLarge(const void* pointer, bool interior);
    bool ContainsLocked(const void* pointer);
    size_t GetPointerSizeLocked(void* pointer);

    static void Unlink(PoolList& list, PoolRecord* pool);
    static void PushFront(PoolList& list, PoolRecord* pool);

    // Held around every operation when locking is on; otherwise only around list changes
    // and around queries from threads other than the main thread.
    class OptionalLock
    {
    public:
        OptionalLock(EngineMutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr)
        {
            if (m_Mutex)
                m_Mutex->Lock();
        }
        ~OptionalLock()
        {
            if (m_Mutex)
                m_Mutex->Unlock();
        }
        OptionalLock(const OptionalLock&) = delete;
        OptionalLock& operator=(const OptionalLock&) = delete;

    private:
        EngineMutex* m_Mutex;
    };

    BucketAllocator* m_BucketAllocator; // may be null
    size_t m_SmallBlockLimit;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    EngineMutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolIncrement;
    // Large allocations by user pointer. Ordered, so that a pointer inside a block finds it;
    // in sanitizer builds every block of the memory manager's heaps is one of these.
    typedef std::map<uintptr_t, LargeAllocation, std::less<uintptr_t>,
                     SystemMemoryAllocator<std::pair<const uintptr_t, LargeAllocation>>>
        LargeAllocationMap;
    LargeAllocationMap m_LargeAllocations;
};
