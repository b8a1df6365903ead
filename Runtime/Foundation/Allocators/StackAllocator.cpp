#include "Runtime/Foundation/Allocators/StackAllocator.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/SystemMemory.h"

namespace
{
const size_t kMinimumAlignment = 16;
const size_t kOneMegabyte = 1024 * 1024;

inline size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

inline char* AlignUp(char* pointer, size_t alignment)
{
    return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(pointer), alignment));
}

// Alignments below 16 are served as 16 so that the header words before every block stay
// naturally aligned; the memory manager never asks for less anyway.
inline size_t EffectiveAlignment(int alignment)
{
    size_t value = alignment > 0 ? size_t(alignment) : kMinimumAlignment;
    return value < kMinimumAlignment ? kMinimumAlignment : AlignUp(value, kMinimumAlignment);
}

inline BaseAllocator* GetOverflowAllocator() { return GetMemoryManager().GetAllocator(kMemTempJobAlloc); }
}

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(nullptr), m_BlockSize(0), m_Top(nullptr), m_OverflowBytes(0), m_OverflowPeak(0)
{
    AllocateBlock(blockSize);
}

StackAllocator::~StackAllocator() { FreeBlock(); }

void StackAllocator::AllocateBlock(size_t size)
{
    // The block is system memory (16-byte aligned): it must not come back through the memory
    // manager, which may be routing this very thread's temporary requests here.
    m_Block = size != 0 ? static_cast<char*>(SystemAlignedAllocate(size)) : nullptr;
    m_BlockSize = m_Block != nullptr ? size : 0;
    m_ReservedBytes = m_BlockSize;
}

void StackAllocator::FreeBlock()
{
    SystemAlignedFree(m_Block);
    m_Block = nullptr;
    m_BlockSize = 0;
    m_ReservedBytes = 0;
}

size_t StackAllocator::ComputeGrownBlockSize(size_t blockSize, uint64_t overflowPeak)
{
    const uint64_t needed = uint64_t(blockSize) + overflowPeak;
    uint64_t size = 1;
    while (size < needed)
        size = size > kOneMegabyte ? size + kOneMegabyte : size * 2;
    return size_t(size);
}

void* StackAllocator::AllocateOverflow(size_t size, int alignment)
{
    BaseAllocator* overflow = GetOverflowAllocator();
    if (overflow == nullptr || overflow == this)
        return nullptr;
    void* pointer = overflow->Allocate(size, int(EffectiveAlignment(alignment)));
    if (pointer == nullptr)
        return nullptr;
    m_OverflowBytes += overflow->GetPointerSize(pointer);
    if (m_OverflowBytes > m_OverflowPeak)
        m_OverflowPeak = m_OverflowBytes;
    return pointer;
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    const size_t align = EffectiveAlignment(alignment);
    const size_t headerSize = AlignUp(sizeof(Header), align);
    char* freePosition = m_Top != nullptr ? m_Top + SizeOf(m_Top) : m_Block;
    char* candidate = AlignUp(freePosition, align);
    char* blockEnd = m_Block + m_BlockSize;

    // Compare in sizes, not pointers, so that huge requests cannot wrap around.
    if (m_Block == nullptr || candidate >= blockEnd || size > size_t(blockEnd - candidate) ||
        AlignUp(headerSize + size, align) > size_t(blockEnd - candidate))
        return AllocateOverflow(size, alignment);

    char* user = candidate + headerSize;
    Header* header = HeaderOf(user);
    header->previousTop = m_Top;
    header->sizeAndFreed = size << 1;
    m_Top = user;
    RegisterAllocation(size, sizeof(Header));
    return user;
}

void StackAllocator::ReleaseInBlock(char* pointer)
{
    RegisterDeallocation(SizeOf(pointer), sizeof(Header));
    if (pointer != m_Top)
    {
        // Below the top: reclaimed once everything above it is gone.
        HeaderOf(pointer)->sizeAndFreed |= 1;
        return;
    }
    m_Top = HeaderOf(m_Top)->previousTop;
    while (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndFreed & 1) != 0)
        m_Top = HeaderOf(m_Top)->previousTop;
}

bool StackAllocator::IsOverflowBlock(const void* pointer)
{
    // Only blocks this stack handed out may be released into the job allocator; a foreign
    // pointer (say, a temporary block served by the default allocator before this thread had a
    // stack) must not be freed there.
    if (m_OverflowBytes == 0)
        return false;
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr && overflow != this && overflow->Contains(pointer);
}

bool StackAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    if (IsInBlock(pointer))
    {
        ReleaseInBlock(static_cast<char*>(pointer));
        return true;
    }
    if (!IsOverflowBlock(pointer))
        return false;
    BaseAllocator* overflow = GetOverflowAllocator();
    const uint64_t size = overflow->GetPointerSize(pointer);
    m_OverflowBytes -= size < m_OverflowBytes ? size : m_OverflowBytes;
    overflow->Deallocate(pointer);
    return true;
}

void StackAllocator::Deallocate(void* pointer) { TryDeallocate(pointer); }

void* StackAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);

    const size_t align = EffectiveAlignment(alignment);
    if (!IsInBlock(pointer))
    {
        if (!IsOverflowBlock(pointer))
            return nullptr; // not ours: the caller falls back to another allocator
        BaseAllocator* overflow = GetOverflowAllocator();
        const uint64_t oldSize = overflow->GetPointerSize(pointer);
        void* result = overflow->Reallocate(pointer, size, int(align));
        if (result == nullptr)
            return nullptr;
        m_OverflowBytes -= oldSize < m_OverflowBytes ? oldSize : m_OverflowBytes;
        m_OverflowBytes += overflow->GetPointerSize(result);
        if (m_OverflowBytes > m_OverflowPeak)
            m_OverflowPeak = m_OverflowBytes;
        return result;
    }

    char* user = static_cast<char*>(pointer);
    Header* header = HeaderOf(user);
    const size_t oldSize = header->sizeAndFreed >> 1;
    const bool isTop = user == m_Top;
    const bool aligned = (reinterpret_cast<uintptr_t>(user) & (align - 1)) == 0;
    if ((isTop || size <= oldSize) && aligned)
    {
        char* blockEnd = m_Block + m_BlockSize;
        // The space this block may use: its own, plus what lies free above the top.
        const size_t available = isTop ? size_t(blockEnd - user) : oldSize;
        if (size <= available)
        {
            header->sizeAndFreed = (size << 1) | (header->sizeAndFreed & 1);
            m_UsedBytes = m_UsedBytes - oldSize + size;
            if (m_UsedBytes > m_PeakUsedBytes)
                m_PeakUsedBytes = m_UsedBytes;
            return user;
        }
    }

    void* result = Allocate(size, alignment);
    if (result == nullptr)
        return nullptr; // the old block stays valid
    memcpy(result, user, oldSize < size ? oldSize : size);
    // Look the old block up again: the new one may have been placed above it, so it is no
    // longer the top and is only marked freed.
    ReleaseInBlock(user);
    return result;
}

bool StackAllocator::Contains(const void* pointer)
{
    if (pointer != nullptr && pointer == m_Top)
        return true;
    if (m_Top != nullptr && IsInBlock(pointer))
        return true;
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr && overflow != this && overflow->Contains(pointer);
}

size_t StackAllocator::GetPointerSize(void* pointer)
{
    if (pointer == nullptr)
        return 0;
    if (IsInBlock(pointer))
        return SizeOf(pointer);
    // Overflow blocks carry the job allocator's header, not ours.
    BaseAllocator* overflow = GetOverflowAllocator();
    if (overflow != nullptr && overflow != this && overflow->Contains(pointer))
        return overflow->GetPointerSize(pointer);
    return 0;
}

void StackAllocator::FrameMaintenance(bool)
{
    // A stack made without a block (the memory manager's, in sanitizer builds) keeps sending
    // everything to the overflow.
    if (m_Top != nullptr || m_OverflowBytes != 0 || m_OverflowPeak == 0 || m_BlockSize == 0)
        return;
    const size_t newSize = ComputeGrownBlockSize(m_BlockSize, m_OverflowPeak);
    FreeBlock();
    AllocateBlock(newSize);
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
}

void StackAllocator::Resize(size_t newBlockSize)
{
    if (newBlockSize == m_BlockSize)
        return;
    if (m_Top != nullptr)
    {
        // Moving the block would leave every live temporary pointer dangling.
        char message[160];
        snprintf(message, sizeof(message),
                 "Cannot resize the temporary allocator's block to %zu bytes while it holds allocations", newBlockSize);
        ErrorString(message);
        return;
    }
    FreeBlock();
    AllocateBlock(newBlockSize);
}
