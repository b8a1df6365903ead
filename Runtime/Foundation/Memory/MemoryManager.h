#pragma once
// The process-wide memory manager. It exists from the first allocation (built inside static
// initialisation in a static arena, without the heap), owns every allocator and routes each
// request to the allocator its label selects.
//
// States: built (only "ALLOC_FALLBACK" serves), active (after the main thread's
// ThreadInitialize: labels route to their allocators) and shut down (after the main thread's
// ThreadCleanup: "ALLOC_FALLBACK" serves again).
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"

class BaseAllocator;
class DynamicHeapAllocator;
class BucketAllocator;
class DualThreadAllocator;
class TLSAllocator;
class TempJobAllocator;

class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kMaxCustomAllocators = 512,
        kLabelFlagTemporary = 2
    };

    // Only GetMemoryManager constructs the manager (in the static arena).
    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Requests. The alignment is rounded up to a multiple of 16 and a size of 0 allocates
    // 1 byte. Bit 0 of options (kAllocateOptionReturnNullIfOutOfMemory) suppresses the
    // out-of-memory report.
    void* Allocate(size_t size, size_t alignment, MemLabelId label, int options = 0, const char* file = "",
                   int line = 0);
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelId label, int options = 0,
                     const char* file = "", int line = 0);
    void Deallocate(void* pointer, MemLabelId label);
    // For a pointer whose label is not at hand: frees it through its owner.
    void Deallocate(void* pointer);

    // The allocator that owns the pointer, or null.
    BaseAllocator* FindAllocatorForPointer(const void* pointer);
    // The allocator that serves the label (custom labels: their slot, null when empty).
    BaseAllocator* GetAllocator(MemLabelId label);

    // Per-thread set-up: the first call on the main thread builds the main-thread allocators;
    // every call gives the calling thread its temporary stack (512 KB on the main thread,
    // 64 KB elsewhere; a non-zero blockSize overrides it).
    void ThreadInitialize(size_t blockSize = 0);
    // Per-thread clean-up; on the main thread this is the shutdown of the manager.
    void ThreadCleanup();
    // Once per frame with false; at shutdown with true.
    void FrameMaintenance(bool cleanup);
    // The calling thread's temporary stack only.
    void ThreadTempAllocatorResize(size_t size);
    void ThreadTempFrameMaintenance();

    // Totals over the temporary front, the bucket allocator, the list and custom allocators.
    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();

    // Bytes taken from the system by all allocators (the process-wide counter).
    static size_t GetRegisteredSystemMemory();

    // Appends "Memory overview\n\n" and one line per list allocator to buffer, which holds
    // capacity bytes and stays zero-terminated; returns the new length of the text in it.
    size_t GetMemoryOverview(char* buffer, size_t capacity, size_t length = 0);

    // Custom allocators take labels from kMemLabelCount (102) up; kMemInvalidAlloc when all
    // 512 slots are in use. The caller keeps ownership of the allocator.
    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(BaseAllocator* allocator);

    bool IsInitialized() const { return m_IsInitialized; }
    bool IsActive() const { return m_IsActive; }
    bool IsTempLabel(MemLabelId label) const;

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetFallbackAllocator() const;
    BaseAllocator* GetBucketAllocator() const;
    BaseAllocator* GetFrameTempAllocator() const;
    // The main-thread and other-thread heaps behind a list slot (null for non-dual slots).
    BaseAllocator* GetMainAllocatorAtIndex(int index) const;
    BaseAllocator* GetThreadAllocatorAtIndex(int index) const;

private:
    void InitializeMainThreadAllocators();
    void ShutdownMainThreadAllocators();
    BaseAllocator* GetAllocatorForLabel(MemLabelIdentifier identifier) const;
    void OutOfMemoryError(size_t size, size_t alignment, MemLabelId label, const char* file, int line);

    struct LabelInfo
    {
        BaseAllocator* allocator;
        DualThreadAllocator* front; // the allocator when it is a dual-thread front, else null
        int flags;
    };

    int32_t m_NumAllocators;
    volatile bool m_IsInitialized;
    volatile bool m_IsActive;

    TLSAllocator* m_FrameTempAllocator;
    BucketAllocator* m_BucketAllocator;
    DynamicHeapAllocator* m_FallbackAllocator;
    TempJobAllocator* m_TempJobAllocator;

    BaseAllocator* m_Allocators[kMaxAllocators];
    BaseAllocator* m_MainAllocators[kMaxAllocators];
    BaseAllocator* m_ThreadAllocators[kMaxAllocators];

    BaseAllocator* m_CustomAllocators[kMaxCustomAllocators];
    EngineMutex m_CustomAllocatorMutex;

    LabelInfo m_Labels[kMemLabelCount];
};

// Builds the manager on first use; every allocation entry point goes through it.
MemoryManager* CreateMemoryManager();
extern MemoryManager* g_MemoryManager;

inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = g_MemoryManager;
    if (__builtin_expect(manager == nullptr, 0))
        manager = CreateMemoryManager();
    return *manager;
}
