#pragma once
// The front of the general-purpose labels ("ALLOC_DEFAULT", "ALLOC_GFX", ...): blocks of up
// to 128 bytes come from the shared lock-free bucket allocator; larger ones from an unlocked
// heap on the main thread and from a locked heap on every other thread. A block of the main
// heap freed on another thread is queued and released by the main thread on its next
// allocation or frame maintenance.
#include <atomic>
#include <cstddef>
#include "Runtime/Foundation/Allocators/BaseAllocator.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"

class BucketAllocator;
class DynamicHeapAllocator;

class DualThreadAllocator : public BaseAllocator
{
public:
    DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator, DynamicHeapAllocator* mainAllocator,
                        DynamicHeapAllocator* threadAllocator);
    ~DualThreadAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Allocate from the calling thread's heap without asking the bucket allocator first (for
    // callers that just did).
    void* AllocateWithoutBucket(size_t size, int alignment);
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetPointerSize(void* pointer) override;
    bool CheckIntegrity() override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetNumberOfAllocations() const override;

    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    DynamicHeapAllocator* GetMainAllocator() const { return m_MainAllocator; }
    DynamicHeapAllocator* GetThreadAllocator() const { return m_ThreadAllocator; }
    // Blocks waiting in the delayed-free queue.
    size_t GetDelayedFreeCount();
    // Whether blocks wait for the main thread (which releases them before it allocates).
    bool HasPendingDelayedFrees() const
    {
        DelayedFreeQueue* queue = m_DelayedFreeQueue.load(std::memory_order_acquire);
        return queue != nullptr && queue->pending.load(std::memory_order_relaxed);
    }

private:
    struct DelayedFreeQueue
    {
        void** entries;
        size_t count;
        size_t capacity;
        std::atomic<bool> pending;
        EngineMutex mutex;
    };

    DynamicHeapAllocator* GetCurrentHeap(bool mainThread) const;
    void QueueDelayedFree(void* pointer);
    void ProcessDelayedFrees();
    inline void ProcessPendingDelayedFrees();
    void DestroyDelayedFreeQueue();

    BucketAllocator* m_BucketAllocator;
    DynamicHeapAllocator* m_MainAllocator;             // main thread only, no lock
    DynamicHeapAllocator* m_ThreadAllocator;           // every other thread, locked
    std::atomic<DelayedFreeQueue*> m_DelayedFreeQueue; // created on first use
};
