/*
 * Cuts blocks of one size from bubbles and keeps the free ones in a linked list stored in the
 * blocks themselves. Allocate pops the head and adds a bubble when the list is empty; Deallocate
 * pushes a block back, while the bubbles are freed all together. A separate registry owns the
 * pools registered with it and deletes them at shutdown.
 */
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
const uint32_t kBubbleGranularity = 4096;

// Blocks may sit at any multiple of the block size inside a bubble, so the free-list link is
// read and written bytewise rather than through a (possibly misaligned) pointer.
inline void* ReadNext(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

inline void WriteNext(void* block, void* next) { memcpy(block, &next, sizeof(next)); }

dynamic_array<MemoryPool*>* s_StaticPools = nullptr;

// Keeps an existing registry, so a pool can be registered before or after StaticInitialize runs.
void CreateStaticPoolRegistry()
{
    if (s_StaticPools == nullptr)
        s_StaticPools = KAVRI_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy,
                                                          kRuntimeInitializeOrderStorage);
}

// For 48-byte blocks and a requested bubble of 4000 bytes, the bubble becomes 4096 bytes and holds
// 85 blocks, with 16 bytes left over. An alignment of 0 or less becomes 16.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemLabelId label, int alignment)
    : m_Bubbles(label), m_FreeHead(nullptr), m_AllowGrowth(true),
      m_Alignment(alignment > 0 ? uint32_t(alignment) : 16u), m_Label(label)
{
    m_BlockSize = blockSize < int(sizeof(void*)) ? uint32_t(sizeof(void*)) : uint32_t(blockSize);
    const uint32_t requested = bubbleSize > 0 ? uint32_t(bubbleSize) : 0u;
    m_BubbleSize = (requested + kBubbleGranularity - 1) / kBubbleGranularity * kBubbleGranularity;
    if (m_BubbleSize < m_BlockSize)
    {
        // A bubble must hold at least one block, or every Allocate would add an empty bubble.
        m_BubbleSize = (m_BlockSize + kBubbleGranularity - 1) / kBubbleGranularity * kBubbleGranularity;
    }
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool() { DeallocateAll(); }

bool MemoryPool::AddBubble()
{
    char* bubble = static_cast<char*>(
        malloc_internal(m_BubbleSize, m_Alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (bubble == nullptr)
        return false;
    m_Bubbles.push_back(bubble);

    // Thread the blocks in address order; the last one continues with the old free list.
    for (uint32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        WriteNext(bubble + size_t(i) * m_BlockSize, bubble + size_t(i + 1) * m_BlockSize);
    // Linking to the old head keeps blocks that are already free, as PreallocateMemory adds
    // several bubbles in a row.
    WriteNext(bubble + size_t(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = bubble;
    return true;
}

void* MemoryPool::Allocate()
{
    // The order of the tests matters: AddBubble runs just when the list is empty and growth is
    // allowed.
    if (m_FreeHead == nullptr && (!m_AllowGrowth || !AddBubble()))
    {
        DebugStringToFile("out of memory!", 0, __FILE__, __LINE__, kError);
        return nullptr;
    }
    void* block = m_FreeHead;
    m_FreeHead = ReadNext(block);
    return block;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        char message[128];
        snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d",
                 int(size), int(m_BlockSize));
        DebugStringToFile(message, 0, __FILE__, __LINE__, kError);
        return nullptr;
    }
    return Allocate();
}

// The pointer must come from this pool and must not be free already: freeing the head a second
// time would make it its own successor, and Allocate would keep returning it.
void MemoryPool::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    WriteNext(pointer, m_FreeHead);
    m_FreeHead = pointer;
}

// Blocks still handed out become invalid, since their bubbles are freed too.
void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        free_alloc_internal(bubble, m_Label);
    m_Bubbles.clear();
    m_FreeHead = nullptr;
}

void MemoryPool::Reset() { m_FreeHead = nullptr; }

// With 85 blocks of 48 bytes per bubble, 8160 bytes give 8160 / 4080 + 1 = 3 bubbles, and 0 bytes
// still give one. After a failure the bubbles already added stay.
void MemoryPool::PreallocateMemory(size_t bytes)
{
    const size_t bubbles = bytes / (size_t(m_BlocksPerBubble) * m_BlockSize) + 1;
    const bool allowGrowth = m_AllowGrowth;
    m_AllowGrowth = true;
    for (size_t i = 0; i < bubbles; ++i)
    {
        if (!AddBubble())
        {
            DebugStringToFile("out of memory!", 0, __FILE__, __LINE__, kError);
            break;
        }
    }
    m_AllowGrowth = allowGrowth;
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    CreateStaticPoolRegistry();
    dynamic_array<MemoryPool*>& pools = *s_StaticPools;
    if (pools.size() == pools.capacity())
    {
        // Grow by half the capacity, at least to the size needed.
        const size_t grown = pools.capacity() + pools.capacity() / 2;
        // A capacity of 4 grows to 6; at 0 the half adds nothing, so the size needed, 1, is used.
        pools.reserve(grown > pools.size() + 1 ? grown : pools.size() + 1);
    }
    pools.push_back(pool);
}

void MemoryPool::StaticInitialize() { CreateStaticPoolRegistry(); }

// The pools go first because the registry holds the pointers to them. Clearing s_StaticPools makes
// a second call do nothing.
void MemoryPool::StaticDestroy()
{
    if (s_StaticPools == nullptr)
        return;
    for (MemoryPool* pool : *s_StaticPools)
        KAVRI_DELETE(pool, kMemPoolAlloc);
    KAVRI_DELETE(s_StaticPools, kMemPoolAlloc);
    s_StaticPools = nullptr;
}

size_t MemoryPool::GetStaticMemoryPoolCount() { return s_StaticPools != nullptr ? s_StaticPools->size() : 0; }
