#pragma once
// Fixed-size blocks handed out from larger chunks ("bubbles") taken from the memory manager
// under the pool's label. Free blocks form a singly linked list through their first word, so
// the most recently freed block is reused first. A pool takes no lock: its owner serialises
// access. Pools that live for the whole run can be registered as static pools; their memory is
// released at shutdown.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabels.h"

class MemoryPool
{
public:
    // threadCheck and name are accepted for callers' documentation only. The block size is at
    // least a pointer (a free block holds the free list's next pointer); the bubble size is
    // rounded up to a multiple of 4096. No memory is taken here.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabelId label = kMemPoolAlloc,
               int alignment = 16);
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // One block; null (with an error) when no bubble can be added.
    void* Allocate();
    // One block when size fits it; otherwise null after an error.
    void* Allocate(size_t size);
    // Returns a block of this pool to the free list; null is ignored.
    void Deallocate(void* pointer);

    // Frees every bubble; the pool stays usable and takes a fresh bubble on the next Allocate.
    void DeallocateAll();
    // Forgets every free block without freeing anything (the bubbles stay allocated).
    void Reset();
    // Adds bytes / (blocks per bubble * block size) + 1 bubbles at once, growth switched off
    // or not.
    void PreallocateMemory(size_t bytes);

    // Whether Allocate may add bubbles when the free list is empty (on by default).
    void SetAllowGrowth(bool allow) { m_AllowGrowth = allow; }
    bool GetAllowGrowth() const { return m_AllowGrowth; }

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBubbleSize() const { return m_BubbleSize; }
    size_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // The static pool registry. A registered pool (made with KAVRI_NEW under kMemPoolAlloc) is
    // destroyed and freed by StaticDestroy at shutdown.
    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticInitialize();
    static void StaticDestroy();
    static size_t GetStaticMemoryPoolCount();

private:
    bool AddBubble();

    uint32_t m_BlockSize;       // bytes, at least sizeof(void*)
    uint32_t m_BubbleSize;      // bytes, a multiple of 4096
    uint32_t m_BlocksPerBubble; // bubble size / block size; the remainder stays unused
    dynamic_array<void*> m_Bubbles;
    void* m_FreeHead; // first free block; its first word points to the next
    bool m_AllowGrowth;
    uint32_t m_Alignment; // of the bubbles
    MemLabelId m_Label;
};
