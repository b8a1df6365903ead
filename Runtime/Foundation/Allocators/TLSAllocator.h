#pragma once
// "ALLOC_TEMP_THREAD": the front the memory manager holds for temporary memory. It routes each
// request to the calling thread's own StackAllocator, found through a thread-local slot. A thread
// without one gets null (false) and the manager serves the request elsewhere.
#include <atomic>
#include <cstddef>
#include "Runtime/Foundation/Allocators/BaseAllocator.h"

class StackAllocator;

class TLSAllocator : public BaseAllocator
{
public:
    // Threads whose stack allocators are counted in the statistics.
    enum
    {
        kMaxThreads = 128
    };

    // Only one instance may exist (the thread slot is process-wide); a second one is logged as
    // an error but still works on the same slot.
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    TLSAllocator(const TLSAllocator&) = delete;
    TLSAllocator& operator=(const TLSAllocator&) = delete;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetPointerSize(void* pointer) override;
    // Whether the calling thread has a stack allocator.
    bool IsAssigned() const override;
    bool CheckIntegrity() override { return true; }

    // Sums over every registered thread's stack allocator.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // Binds the given StackAllocator to the calling thread (it takes ownership).
    void ThreadInitialize(BaseAllocator* stackAllocator) override;
    // Destroys the calling thread's stack allocator (KAVRI_DELETE under kMemManager).
    void ThreadCleanup() override;
    // Frame maintenance of the calling thread's stack allocator.
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's stack allocator, null when none.
    StackAllocator* GetCurrentAllocator() const;

private:
    size_t SumOverThreads(size_t (BaseAllocator::*query)() const) const;

    // Registered stacks, null for free entries; guarded by a process-wide lock.
    std::atomic<StackAllocator*> m_Threads[kMaxThreads];
};
