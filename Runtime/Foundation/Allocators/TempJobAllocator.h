#pragma once
// "ALLOC_TEMP_JOB": short-lived job memory carved lock-free from a few large blocks. Each
// block counts its live allocations and is recycled once that count drops to zero; when every
// block is busy, requests overflow to the kMemTempOverflow label.
//
// Header of each allocation, just before the user pointer (16 bytes):
//   the requested size (64-bit);
//   (distance from the allocation's base to the user pointer) << 9, plus 1 for an overflow
//   allocation or the block index times 2;
//   the tag 0xCACEF00D, overwritten with 0xCDCDCDCD when the block is freed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Allocators/BaseAllocator.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"

class TempJobAllocator : public BaseAllocator
{
public:
    enum
    {
        kMaxBlocks = 64,
        kHeaderSize = 16
    };
    static const uint32_t kLiveTag = 0xCACEF00D;
    static const uint32_t kFreedTag = 0xCDCDCDCD;

    TempJobAllocator(size_t blockSize, int maxBlocks, const char* name);
    ~TempJobAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetPointerSize(void* pointer) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetNumberOfAllocations() const override;

    size_t GetBlockSize() const { return m_BlockSize; }
    int GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int GetOverflowAllocationCount() const { return m_OverflowAllocations.load(std::memory_order_acquire); }
    // The block an allocation was carved from, -1 for an overflow allocation.
    static int GetBlockIndexOfPointer(const void* pointer);

private:
    struct Block
    {
        std::atomic<char*> memory{nullptr};
        std::atomic<size_t> usedBytes{0};
        std::atomic<int32_t> liveAllocations{0};
    };

    bool IsInBlock(const void* pointer) const;
    bool IsLiveOverflowAllocation(const void* pointer);
    // Under the lock: makes an idle block (or a new one) current; false when none is left.
    bool TakeNewBlockLocked(int currentIndex);
    void* AllocateOverflow(size_t space, size_t size, size_t alignment);
    static void* WriteHeader(char* base, size_t size, size_t alignment, uint32_t info);

    Block m_Blocks[kMaxBlocks];
    std::atomic<int> m_CurrentBlock; // -1: none
    std::atomic<int> m_BlockCount;
    std::atomic<int> m_OverflowAllocations;
    size_t m_BlockSize;
    int m_MaxBlocks;
    EngineMutex m_Mutex;
};
