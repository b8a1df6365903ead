#pragma once
// A per-thread stack of temporary memory (label kMemTempAlloc). One block is carved from its
// current top; blocks are freed in any order, but space is reclaimed only once everything above
// it is freed. Requests the block cannot hold go to the temporary job allocator, and between
// frames a stack that overflowed is regrown so the next frame fits.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Allocators/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
public:
    // The block is allocated at once; reserved becomes its size.
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    StackAllocator(const StackAllocator&) = delete;
    StackAllocator& operator=(const StackAllocator&) = delete;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    // Frees blocks of this stack and overflow blocks it handed out; false for anything else.
    bool TryDeallocate(void* pointer) override;
    // True for the top, for any pointer inside the block while the stack holds allocations, and
    // for any block the temporary job allocator contains.
    bool Contains(const void* pointer) override;
    size_t GetPointerSize(void* pointer) override;

    // Between frames: when the stack is empty and it overflowed since the last growth, replace
    // the block by one large enough for the block plus the overflow peak. A stack made without
    // a block never gets one this way.
    void FrameMaintenance(bool cleanup) override;

    // Replaces the block by one of the new size. Only possible while the stack is empty (live
    // blocks would move); otherwise the request is refused with an error.
    void Resize(size_t newBlockSize);

    size_t GetBlockSize() const { return m_BlockSize; }
    bool IsEmpty() const { return m_Top == nullptr; }
    // Bytes currently held in the temporary job allocator for this stack, and the largest
    // that figure reached since the last growth.
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }
    bool IsInBlock(const void* pointer) const { return pointer >= m_Block && pointer < m_Block + m_BlockSize; }

    // The block sizes maintenance grows to: the first power of two not below the need, but
    // past 1 MB in steps of 1 MB.
    static size_t ComputeGrownBlockSize(size_t blockSize, uint64_t overflowPeak);

    // Each allocation inside the block is preceded by this header (16 bytes).
    struct Header
    {
        char* previousTop;   // user pointer of the allocation below, null for the first
        size_t sizeAndFreed; // size * 2, bit 0 set once the block was freed below the top
    };

private:
    static Header* HeaderOf(const void* userPointer)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(userPointer)) - sizeof(Header));
    }
    static size_t SizeOf(const void* userPointer) { return HeaderOf(userPointer)->sizeAndFreed >> 1; }

    void* AllocateOverflow(size_t size, int alignment);
    bool IsOverflowBlock(const void* pointer);
    void ReleaseInBlock(char* pointer);
    void AllocateBlock(size_t size);
    void FreeBlock();

    char* m_Block;      // 16-byte aligned system memory
    size_t m_BlockSize; // bytes
    char* m_Top;        // user pointer of the most recent live allocation; null when empty
    uint64_t m_OverflowBytes;
    uint64_t m_OverflowPeak;
};
