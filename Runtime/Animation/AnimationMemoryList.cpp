/*
 * Hands out memory by moving a cursor through the newest block of a chain. When a request does not
 * fit, another block is chained and the rest of the old one stays unused. Freeing walks the chain
 * from its first block; no destructors run for objects placed in it.
 */
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

// A block: this header, up to 15 bytes of slack, then `length` usable bytes from `data`.
struct AnimationMemoryBlock
{
    AnimationMemoryBlock* next;
    uint8_t* data;
    size_t length;
};

namespace
{
// The header and the worst alignment slack after it (a fixed 27 bytes would only cover a header
// of 4-byte pointers).
constexpr size_t kBlockOverhead = sizeof(AnimationMemoryBlock) + 15;

AnimationMemoryBlock* NewAnimationMemoryBlock(size_t length)
{
    void* memory = KAVRI_MALLOC_ALIGNED(kMemAnimation, length + kBlockOverhead, 16);
    AnimationMemoryBlock* block = static_cast<AnimationMemoryBlock*>(memory);
    const uintptr_t afterHeader = reinterpret_cast<uintptr_t>(block + 1);
    block->next = nullptr;
    // Rounds up to a multiple of 16. With a 24-byte header at offset 0, data starts at offset 32,
    // using 8 of the 15 slack bytes.
    block->data = reinterpret_cast<uint8_t*>((afterHeader + 15) & ~uintptr_t(15));
    block->length = length;
    return block;
}

void ChainBlock(AnimationMemoryList& list, size_t length)
{
    AnimationMemoryBlock* block = NewAnimationMemoryBlock(length);
    if (list.m_Current == nullptr)
        list.m_First = block;
    else
        list.m_Current->next = block;
    list.m_Current = block;
    list.m_Cursor = block->data;
}
} // namespace

AnimationMemoryList::~AnimationMemoryList() { AnimationMemoryListFree(*this); }

void* AnimationMemoryList::Allocate(size_t size, size_t alignment)
{
    return AnimationMemoryListAllocate(*this, size, alignment < 4 ? 4 : alignment);
}

void* AnimationMemoryListAllocate(AnimationMemoryList& list, size_t size, size_t alignment)
{
    if (list.m_Current == nullptr)
        ChainBlock(list, list.m_DefaultBlockSize);
    const AnimationMemoryBlock& block = *list.m_Current;
    // Counts the worst padding, so the aligned piece is sure to end inside the block. A request
    // for 10000 bytes aligned to 16 needs 10015, more than the default 4096, and gets a block of
    // that size.
    if (block.data + block.length < list.m_Cursor + size + alignment - 1)
    {
        const size_t needed = size + alignment - 1;
        ChainBlock(list, needed > list.m_DefaultBlockSize ? needed : list.m_DefaultBlockSize);
    }
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(list.m_Cursor) + alignment - 1) & ~uintptr_t(alignment - 1);
    list.m_Cursor = reinterpret_cast<uint8_t*>(aligned) + size;
    return reinterpret_cast<void*>(aligned);
}

void AnimationMemoryListReserve(AnimationMemoryList& list, size_t length)
{
    if (length == 0)
        return;
    ChainBlock(list, length);
}

void AnimationMemoryListFree(AnimationMemoryList& list)
{
    for (AnimationMemoryBlock* block = list.m_First; block != nullptr;)
    {
        AnimationMemoryBlock* next = block->next;
        KAVRI_FREE(kMemAnimation, block);
        block = next;
    }
    // Cleared so that the list can be used again and a second free, such as the destructor's,
    // finds nothing.
    list.m_First = nullptr;
    list.m_Current = nullptr;
    list.m_Cursor = nullptr;
}
