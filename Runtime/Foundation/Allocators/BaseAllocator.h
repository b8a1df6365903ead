#pragma once
// The interface of every allocator. The memory manager holds one per label and routes each
// request to it; the statistics feed the memory overview and the managed profiler API.
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* pointer, size_t size, int alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    // Frees the block when this allocator owns it; answers whether it did.
    virtual bool TryDeallocate(void* pointer);
    virtual bool Contains(const void* pointer) = 0;
    virtual size_t GetPointerSize(void* pointer) = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_UsedBytes; }         // "used"
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes; }      // "reserved"
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakUsedBytes; } // "peak"
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingBytes; }
    virtual size_t GetNumberOfAllocations() const { return m_NumAllocations; }

    // Per-thread set-up and clean-up; the temporary front binds the given stack allocator
    // to the calling thread.
    virtual void ThreadInitialize(BaseAllocator* allocator) {}
    virtual void ThreadCleanup() {}
    // Called once per frame with false, and at shutdown with true.
    virtual void FrameMaintenance(bool cleanup) {}

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Accounting helpers for allocators that keep their figures in the fields below (inline:
    // every heap allocation and free goes through them).
    void RegisterAllocation(size_t size, size_t overhead)
    {
        ++m_NumAllocations;
        m_UsedBytes += size;
        m_BookKeepingBytes += overhead;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
    }
    void RegisterDeallocation(size_t size, size_t overhead)
    {
        --m_NumAllocations;
        m_UsedBytes -= size;
        m_BookKeepingBytes -= overhead;
    }

    const char* m_Name;             // not owned, e.g. "ALLOC_DEFAULT_MAIN"
    uint32_t m_AllocatorIdentifier; // from a process-wide counter
    size_t m_NumAllocations;
    size_t m_UsedBytes;
    size_t m_ReservedBytes;
    size_t m_PeakUsedBytes;
    size_t m_BookKeepingBytes;
};
