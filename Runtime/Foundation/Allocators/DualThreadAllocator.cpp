/*
 * Routes each request to one of three allocators: the optional bucket allocator gets the first
 * try, then the heap that belongs to the calling thread. A free finds its owner by address, and a
 * block of the unlocked main heap released on another thread goes into a mutex-guarded array
 * instead. The main thread empties that array before its own allocations and in frame maintenance,
 * so such a block stays allocated in the main heap until then. The queue is built on first use
 * from the thread heap and is taken down by the main thread's cleanup or the destructor.
 */
#include "Runtime/Foundation/Allocators/DualThreadAllocator.h"
#include <cstring>
#include <mutex>
#include <new>
#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include "Runtime/Foundation/Allocators/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/ThreadIdentity.h"

namespace
{
// Serialises the lazy creation of the delayed-free queues. std::mutex is constant-initialised,
// so it is usable before (and after) this file's dynamic initialisers.
std::mutex s_DelayedFreeQueueCreationMutex;

const size_t kMinimumDelayedFreeCapacity = 128;
}

DualThreadAllocator::DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator,
                                         DynamicHeapAllocator* mainAllocator, DynamicHeapAllocator* threadAllocator)
    : BaseAllocator(name), m_BucketAllocator(bucketAllocator), m_MainAllocator(mainAllocator),
      m_ThreadAllocator(threadAllocator), m_DelayedFreeQueue(nullptr)
{
}

DualThreadAllocator::~DualThreadAllocator() { DestroyDelayedFreeQueue(); }

DynamicHeapAllocator* DualThreadAllocator::GetCurrentHeap(bool mainThread) const
{
    return mainThread ? m_MainAllocator : m_ThreadAllocator;
}

inline void DualThreadAllocator::ProcessPendingDelayedFrees()
{
    // The acquire load pairs with the release store in QueueDelayedFree, so a non-null queue is
    // seen fully initialised. The flag is read without the mutex to keep this cheap on every
    // allocation; a stale false only postpones the release to a later call.
    DelayedFreeQueue* queue = m_DelayedFreeQueue.load(std::memory_order_acquire);
    if (queue != nullptr && queue->pending.load(std::memory_order_relaxed) && CurrentThreadIsMainThread())
        ProcessDelayedFrees();
}

void* DualThreadAllocator::Allocate(size_t size, int alignment)
{
    ProcessPendingDelayedFrees();
    if (m_BucketAllocator != nullptr)
    {
        // Null comes back for sizes above the bucket maximum or alignments above 16, and the
        // request then falls through to a heap.
        if (void* block = m_BucketAllocator->AllocateBlock(size, alignment))
            return block;
    }
    return GetCurrentHeap(CurrentThreadIsMainThread())->AllocateWithoutBucket(size, alignment);
}

void* DualThreadAllocator::AllocateWithoutBucket(size_t size, int alignment)
{
    ProcessPendingDelayedFrees();
    return GetCurrentHeap(CurrentThreadIsMainThread())->AllocateWithoutBucket(size, alignment);
}

bool DualThreadAllocator::TryDeallocate(void* pointer)
{
    // Null counts as handled, so Deallocate(nullptr) logs nothing.
    if (pointer == nullptr)
        return true;
    // The range check has to come first: DeallocateBlock reads the size class from the start of
    // the pointer's 16 KB block, which is meaningful only inside a bucket region.
    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
    {
        m_BucketAllocator->DeallocateBlock(pointer);
        return true;
    }
    if (CurrentThreadIsMainThread())
        return m_MainAllocator->TryDeallocate(pointer) || m_ThreadAllocator->TryDeallocate(pointer);

    if (m_ThreadAllocator->TryDeallocate(pointer))
        return true;
    // The main heap takes no lock, so its blocks are handed to the main thread. Only blocks it
    // really owns are queued: anything else is not this allocator's, and the caller looks up
    // the owner instead of having the main thread free a stranger's block later.
    if (!m_MainAllocator->Contains(pointer))
        return false;
    QueueDelayedFree(pointer);
    return true;
}

void DualThreadAllocator::Deallocate(void* pointer)
{
    if (!TryDeallocate(pointer))
        DebugStringToFile("DualThreadAllocator: freeing a pointer this allocator does not own; ignored", 0, __FILE__,
                          __LINE__, kError);
}

void DualThreadAllocator::QueueDelayedFree(void* pointer)
{
    DelayedFreeQueue* queue = m_DelayedFreeQueue.load(std::memory_order_acquire);
    if (queue == nullptr)
    {
        std::lock_guard<std::mutex> creationLock(s_DelayedFreeQueueCreationMutex);
        // Second look under the lock: another thread may have created the queue since the first
        // load, and a second one would replace it and lose its entries.
        queue = m_DelayedFreeQueue.load(std::memory_order_acquire);
        if (queue == nullptr)
        {
            void* memory = m_ThreadAllocator->Allocate(sizeof(DelayedFreeQueue), alignof(DelayedFreeQueue));
            queue = new (memory) DelayedFreeQueue();
            queue->entries = nullptr;
            queue->count = 0;
            queue->capacity = 0;
            queue->pending.store(false, std::memory_order_relaxed);
            // Published last, after every field is set, because readers use the pointer without
            // taking the creation lock.
            m_DelayedFreeQueue.store(queue, std::memory_order_release);
        }
    }

    EngineMutex::AutoLock lock(queue->mutex);
    if (queue->count == queue->capacity)
    {
        // Capacity doubles from a floor of 128: 0 gives 128, then 256, then 512.
        size_t capacity =
            queue->capacity * 2 < kMinimumDelayedFreeCapacity ? kMinimumDelayedFreeCapacity : queue->capacity * 2;
        // Kept in a local until checked, so a failed growth leaves the old array and its queued
        // blocks intact.
        void** entries =
            static_cast<void**>(m_ThreadAllocator->Reallocate(queue->entries, capacity * sizeof(void*), 16));
        if (entries == nullptr)
        {
            // Nowhere to remember the block: leaking it is the only safe choice.
            DebugStringToFile("DualThreadAllocator: out of memory for the delayed-free queue; block leaked", 0,
                              __FILE__, __LINE__, kError);
            return;
        }
        queue->entries = entries;
        queue->capacity = capacity;
    }
    queue->entries[queue->count++] = pointer;
    queue->pending.store(true, std::memory_order_release);
}

// Main thread only, since it frees into the unlocked heap; both callers check that before calling.
void DualThreadAllocator::ProcessDelayedFrees()
{
    DelayedFreeQueue* queue = m_DelayedFreeQueue.load(std::memory_order_acquire);
    if (queue == nullptr)
        return;
    EngineMutex::AutoLock lock(queue->mutex);
    // Cleared under the mutex that QueueDelayedFree holds while setting it, so a block queued
    // after this drain raises the flag again.
    queue->pending.store(false, std::memory_order_relaxed);
    for (size_t i = 0; i < queue->count; ++i)
    {
        if (!m_MainAllocator->TryDeallocate(queue->entries[i]))
            DebugStringToFile("DualThreadAllocator: a queued block is no longer owned by the main heap; ignored", 0,
                              __FILE__, __LINE__, kError);
    }
    queue->count = 0;
}

void DualThreadAllocator::DestroyDelayedFreeQueue()
{
    // The exchange detaches the queue first, so a repeated call, such as the destructor after
    // ThreadCleanup, finds null and returns.
    DelayedFreeQueue* queue = m_DelayedFreeQueue.exchange(nullptr, std::memory_order_acq_rel);
    if (queue == nullptr)
        return;
    {
        // The inner scope releases the lock before the mutex is destroyed along with the queue.
        EngineMutex::AutoLock lock(queue->mutex);
        for (size_t i = 0; i < queue->count; ++i)
            m_MainAllocator->TryDeallocate(queue->entries[i]);
        queue->count = 0;
        m_ThreadAllocator->Deallocate(queue->entries);
    }
    queue->~DelayedFreeQueue();
    m_ThreadAllocator->Deallocate(queue);
}

size_t DualThreadAllocator::GetDelayedFreeCount()
{
    DelayedFreeQueue* queue = m_DelayedFreeQueue.load(std::memory_order_acquire);
    if (queue == nullptr)
        return 0;
    EngineMutex::AutoLock lock(queue->mutex);
    return queue->count;
}

void* DualThreadAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }

    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
    {
        if (void* block = m_BucketAllocator->Reallocate(pointer, size, alignment))
            return block;
        // This is the block size of the class, not the size once requested: moving a 128-byte
        // block to 200 bytes copies 128.
        size_t oldSize = BucketAllocator::GetBlockSizeOfBucketPointer(pointer);
        void* block = Allocate(size, alignment);
        if (block == nullptr)
            return nullptr;
        memcpy(block, pointer, oldSize < size ? oldSize : size);
        // Freed only after the copy, because freeing overwrites the block's first word with a
        // free-list link. If the allocation above fails, the old block is still valid and still
        // the caller's.
        m_BucketAllocator->DeallocateBlock(pointer);
        return block;
    }

    bool mainThread = CurrentThreadIsMainThread();
    // The heap's own Reallocate bypasses Allocate, so waiting blocks are released here.
    if (mainThread)
        ProcessPendingDelayedFrees();
    BaseAllocator* heap = GetCurrentHeap(mainThread);
    BaseAllocator* otherHeap = GetCurrentHeap(!mainThread);
    if (heap->Contains(pointer))
        return heap->Reallocate(pointer, size, alignment);
    if (!otherHeap->Contains(pointer))
        return nullptr; // not ours: the caller's owner lookup handles it

    // The block migrates to the calling thread's heap. A worker growing a 300-byte main-heap block
    // to 500 gets thread-heap memory, and the old block is queued.
    size_t oldSize = otherHeap->GetPointerSize(pointer);
    void* block = heap->Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    memcpy(block, pointer, oldSize < size ? oldSize : size);
    // Goes through this class rather than otherHeap, so that off the main thread a main-heap block
    // is queued instead of freed directly.
    Deallocate(pointer);
    return block;
}

bool DualThreadAllocator::Contains(const void* pointer)
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
        return true;
    bool mainThread = CurrentThreadIsMainThread();
    return GetCurrentHeap(mainThread)->Contains(pointer) || GetCurrentHeap(!mainThread)->Contains(pointer);
}

size_t DualThreadAllocator::GetPointerSize(void* pointer)
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
        return BucketAllocator::GetBlockSizeOfBucketPointer(pointer);
    bool mainThread = CurrentThreadIsMainThread();
    BaseAllocator* heap = GetCurrentHeap(mainThread);
    if (heap->Contains(pointer))
        return heap->GetPointerSize(pointer);
    // The second heap is asked without a Contains check, so the pointer must belong to this
    // allocator.
    return GetCurrentHeap(!mainThread)->GetPointerSize(pointer);
}

bool DualThreadAllocator::CheckIntegrity()
{
    bool consistent = m_ThreadAllocator->CheckIntegrity();
    // Off the main thread the unlocked heap is skipped, and the result then speaks for the thread
    // heap alone. The call stands left of && so that it runs even when the first check failed.
    if (CurrentThreadIsMainThread())
        consistent = m_MainAllocator->CheckIntegrity() && consistent;
    return consistent;
}

size_t DualThreadAllocator::GetAllocatedMemorySize() const
{
    // Bucket blocks are not included, here or in the other totals below.
    return m_MainAllocator->GetAllocatedMemorySize() + m_ThreadAllocator->GetAllocatedMemorySize();
}

size_t DualThreadAllocator::GetReservedMemorySize() const
{
    return m_MainAllocator->GetReservedMemorySize() + m_ThreadAllocator->GetReservedMemorySize();
}

size_t DualThreadAllocator::GetPeakAllocatedMemorySize() const
{
    // The two peaks may fall at different times, so the sum is an upper bound: peaks of 10 MB and
    // 6 MB report 16 MB even if they never coincided.
    return m_MainAllocator->GetPeakAllocatedMemorySize() + m_ThreadAllocator->GetPeakAllocatedMemorySize();
}

size_t DualThreadAllocator::GetBookKeepingMemorySize() const
{
    return m_MainAllocator->GetBookKeepingMemorySize() + m_ThreadAllocator->GetBookKeepingMemorySize();
}

size_t DualThreadAllocator::GetNumberOfAllocations() const
{
    return m_MainAllocator->GetNumberOfAllocations() + m_ThreadAllocator->GetNumberOfAllocations();
}

void DualThreadAllocator::ThreadCleanup()
{
    // The queue is shared by all threads, so a worker that ends must leave it alone.
    if (CurrentThreadIsMainThread())
        DestroyDelayedFreeQueue();
}

void DualThreadAllocator::FrameMaintenance(bool cleanup)
{
    if (!CurrentThreadIsMainThread())
        return;
    ProcessDelayedFrees();
    DelayedFreeQueue* queue = m_DelayedFreeQueue.load(std::memory_order_acquire);
    if (cleanup && queue != nullptr)
    {
        // The queue itself stays: other threads may still hold it. Only its array goes.
        EngineMutex::AutoLock lock(queue->mutex);
        // Another thread may have queued a block since the drain above; the array is then kept.
        // Otherwise capacity drops to 0 and the next queued block allocates a new array.
        if (queue->count == 0)
        {
            m_ThreadAllocator->Deallocate(queue->entries);
            queue->entries = nullptr;
            queue->capacity = 0;
        }
    }
    // Last: the frees above may have left pools empty.
    m_MainAllocator->FrameMaintenance(cleanup);
    m_ThreadAllocator->FrameMaintenance(cleanup);
}
