/*
 * Serves short-lived allocations by bumping an atomic offset in the current block, and sends what
 * no block can take to the memory manager under the overflow label. A 16-byte header below each
 * user pointer records where the memory came from, so freeing needs no search. Allocating takes
 * the mutex only when a current block must be found or replaced. Space inside a block is not
 * reclaimed piecemeal: its offset returns to zero only when it is made current again with no live
 * allocations.
 */
#include "Runtime/Foundation/Allocators/TempJobAllocator.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/SystemMemory.h"

namespace
{
// Sits directly below the user pointer; the minimum alignment of 16 keeps its 64-bit field
// aligned.
struct AllocationHeader
{
    uint64_t size;
    uint32_t info; // distance << 9 | (1 for overflow, else block index * 2)
    uint32_t tag;
};
static_assert(sizeof(AllocationHeader) == TempJobAllocator::kHeaderSize, "header layout");

inline AllocationHeader* HeaderOf(const void* pointer)
{
    return reinterpret_cast<AllocationHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) -
                                               sizeof(AllocationHeader));
}

const uint32_t kOverflowBit = 1;
// The low nine bits hold the overflow flag or the doubled block index, at most 63 * 2 = 126. A
// block at distance 29 in block 3 stores (29 << 9) | 6 = 14854.
const int kDistanceShift = 9;
}

// Reserves no memory; the first request that fits a block takes it.
TempJobAllocator::TempJobAllocator(size_t blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name), m_CurrentBlock(-1), m_BlockCount(0), m_OverflowAllocations(0), m_BlockSize(blockSize),
      m_MaxBlocks(maxBlocks < kMaxBlocks ? maxBlocks : int(kMaxBlocks))
{
}

// Does not look at live counts, so every pointer carved from a block is invalid afterwards.
TempJobAllocator::~TempJobAllocator()
{
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        SystemAlignedFree(m_Blocks[i].memory.load(std::memory_order_relaxed));
}

void* TempJobAllocator::WriteHeader(char* base, size_t size, size_t alignment, uint32_t info)
{
    // Leaves room for the header, then rounds up. For alignment 16, a base at address 131 gives
    // (131 + 31) & ~15 = 160, a distance of 29.
    uintptr_t user =
        (reinterpret_cast<uintptr_t>(base) + sizeof(AllocationHeader) + alignment - 1) & ~uintptr_t(alignment - 1);
    AllocationHeader* header = HeaderOf(reinterpret_cast<void*>(user));
    header->size = size;
    header->info = (uint32_t(user - reinterpret_cast<uintptr_t>(base)) << kDistanceShift) | info;
    header->tag = kLiveTag;
    return reinterpret_cast<void*>(user);
}

void* TempJobAllocator::Allocate(size_t size, int alignment)
{
    size_t align = alignment < 16 ? 16 : size_t(alignment);
    if (size >= SIZE_MAX / 2 || align >= SIZE_MAX / 4)
        return nullptr; // the space needed would wrap around
    // Worst case of header, padding and payload, so any base will do: 100 bytes at alignment 16
    // take 131.
    size_t space = size + align + sizeof(AllocationHeader) - 1;
    if (space < m_BlockSize)
    {
        for (;;)
        {
            int current = m_CurrentBlock.load();
            if (current < 0)
            {
                // No block yet: take the first. Otherwise "none" means every block was busy,
                // and a block becomes current again as soon as it empties.
                if (m_BlockCount.load() != 0)
                    break;
                EngineMutex::AutoLock lock(m_Mutex);
                if (m_BlockCount.load() == 0 && !TakeNewBlockLocked(-1))
                    break;
                // Another thread may have installed the block while this one waited for the lock,
                // so the current index is read afresh.
                continue;
            }
            Block& block = m_Blocks[current];
            block.liveAllocations.fetch_add(1);
            // A block read as current long ago may have been recycled since: allocate only
            // from the block that is current now (its live count now pins it).
            if (m_CurrentBlock.load() == current)
            {
                // The offset advances even when the request does not fit, so it can exceed the
                // block size. With 900 of 1000 bytes used, a request for 131 leaves 1031, and
                // later requests fail here too until the block is recycled.
                size_t used = block.usedBytes.fetch_add(space);
                if (used + space <= m_BlockSize)
                    return WriteHeader(block.memory.load(std::memory_order_relaxed) + used, size, align,
                                       uint32_t(current) * 2);
            }
            // Full (or no longer current): let go of it and move the allocator to a new block.
            if (block.liveAllocations.fetch_sub(1) == 1 && m_CurrentBlock.load() < 0)
            {
                EngineMutex::AutoLock lock(m_Mutex);
                if (m_CurrentBlock.load() < 0 && block.liveAllocations.load() == 0)
                {
                    // The offset is reset before the index is published, because threads carve
                    // without the lock as soon as they see the index.
                    block.usedBytes.store(0);
                    m_CurrentBlock.store(current);
                }
            }
            EngineMutex::AutoLock lock(m_Mutex);
            // If another thread has already switched blocks, the loop simply retries with the new
            // one. Otherwise no block can be had, and -1 sends this and later requests to
            // overflow.
            if (m_CurrentBlock.load() == current && !TakeNewBlockLocked(current))
            {
                m_CurrentBlock.compare_exchange_strong(current, -1);
                break;
            }
        }
    }
    return AllocateOverflow(space, size, align);
}

bool TempJobAllocator::TakeNewBlockLocked(int currentIndex)
{
    int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
    {
        Block& block = m_Blocks[i];
        // The current block is skipped even when idle: a thread could pass the check in Allocate
        // and carve from it while its offset is being reset.
        if (i != currentIndex && block.liveAllocations.load() == 0)
        {
            block.usedBytes.store(0);
            m_CurrentBlock.store(i);
            return true;
        }
    }
    if (count >= m_MaxBlocks)
        return false;
    char* memory = static_cast<char*>(SystemAlignedAllocate(m_BlockSize));
    if (memory == nullptr)
        return false;
    Block& block = m_Blocks[count];
    block.memory.store(memory);
    block.usedBytes.store(0);
    block.liveAllocations.store(0);
    // Raised only after the block is filled in, since readers walk the table up to this count
    // without the lock.
    m_BlockCount.store(count + 1);
    m_CurrentBlock.store(count);
    return true;
}

void* TempJobAllocator::AllocateOverflow(size_t space, size_t size, size_t alignment)
{
    // Quietly: a failure is reported once, by the request that reached this allocator.
    char* base = static_cast<char*>(GetMemoryManager().Allocate(
        space, 16, kMemTempOverflow, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (base == nullptr)
        return nullptr;
    m_OverflowAllocations.fetch_add(1);
    return WriteHeader(base, size, alignment, kOverflowBit);
}

int TempJobAllocator::GetBlockIndexOfPointer(const void* pointer)
{
    uint32_t info = HeaderOf(pointer)->info;
    return (info & kOverflowBit) ? -1 : int((info & ((1u << kDistanceShift) - 1)) >> 1);
}

void TempJobAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    AllocationHeader* header = HeaderOf(pointer);
    if (header->tag != kLiveTag)
    {
        DebugStringToFile(
            "TempJobAllocator: freeing a block that is not live (freed twice, or not from this allocator); ignored", 0,
            __FILE__, __LINE__, kError);
        return;
    }
    // Marked before the memory is given up, so that a second free finds a tag that is not live.
    // The info word stays intact for the steps below.
    header->tag = kFreedTag;
    uint32_t info = header->info;
    if (info & kOverflowBit)
    {
        m_OverflowAllocations.fetch_sub(1);
        // The manager must get back the base it returned, which lies the stored distance below the
        // user pointer.
        GetMemoryManager().Deallocate(static_cast<char*>(pointer) - (info >> kDistanceShift), kMemTempOverflow);
        return;
    }

    int index = int((info & ((1u << kDistanceShift) - 1)) >> 1);
    Block& block = m_Blocks[index];
    if (block.liveAllocations.fetch_sub(1) == 1 && m_CurrentBlock.load() < 0)
    {
        // Every block was busy; this one is idle now and becomes current again.
        EngineMutex::AutoLock lock(m_Mutex);
        // Both conditions are tested again under the lock, as another thread may have installed a
        // block or pinned this one meanwhile.
        if (m_CurrentBlock.load() < 0 && block.liveAllocations.load() == 0)
        {
            block.usedBytes.store(0);
            m_CurrentBlock.store(index);
        }
    }
}

bool TempJobAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

// Tests the address range only, so freed or not yet carved addresses inside a block also match.
bool TempJobAllocator::IsInBlock(const void* pointer) const
{
    const char* p = static_cast<const char*>(pointer);
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        if (p >= memory && p < memory + m_BlockSize)
            return true;
    }
    return false;
}

// Inside a block of the overflow label's allocator, so the header words are readable; the tag
// and the overflow bit tell this allocator's blocks from the others. For another block they may
// be that allocator's own header, which the address sanitizer guards; reading them is still
// safe, so the read is not checked.
__attribute__((no_sanitize_address)) static bool HasLiveOverflowHeader(const void* pointer)
{
    const uint32_t tag = *reinterpret_cast<const uint32_t*>(static_cast<const char*>(pointer) - sizeof(uint32_t));
    return tag == TempJobAllocator::kLiveTag && (HeaderOf(pointer)->info & kOverflowBit) != 0;
}

bool TempJobAllocator::IsLiveOverflowAllocation(const void* pointer)
{
    if (m_OverflowAllocations.load() == 0)
        return false;
    BaseAllocator* overflowAllocator = GetMemoryManager().GetAllocator(kMemTempOverflow);
    // Containment must be settled before the header is read, since an arbitrary pointer may have
    // no readable memory below it. The comparison with this allocator prevents endless recursion
    // through Contains.
    if (overflowAllocator == nullptr || overflowAllocator == this || !overflowAllocator->Contains(pointer))
        return false;
    return HasLiveOverflowHeader(pointer);
}

bool TempJobAllocator::Contains(const void* pointer) { return IsInBlock(pointer) || IsLiveOverflowAllocation(pointer); }

size_t TempJobAllocator::GetPointerSize(void* pointer) { return size_t(HeaderOf(pointer)->size); }

// A block that is large enough and suitably aligned is returned unchanged, header included:
// shrinking 100 bytes to 40 still reports 100. If a move fails, null is returned and the old block
// stays live.
void* TempJobAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }
    size_t align = alignment < 16 ? 16 : size_t(alignment);
    size_t oldSize = size_t(HeaderOf(pointer)->size);
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(pointer) & (align - 1)) == 0)
        return pointer;
    void* block = Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    // The new size can be the smaller one here, when only the alignment forced the move.
    memcpy(block, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return block;
}

// Counts carved space, headers and padding included, in blocks that have live allocations;
// overflow memory is left out. The clamp is needed because failed requests push the offset past
// the end.
size_t TempJobAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveAllocations.load(std::memory_order_relaxed) > 0)
        {
            size_t used = m_Blocks[i].usedBytes.load(std::memory_order_relaxed);
            total += used < m_BlockSize ? used : m_BlockSize;
        }
    }
    return total;
}

size_t TempJobAllocator::GetReservedMemorySize() const
{
    return size_t(m_BlockCount.load(std::memory_order_acquire)) * m_BlockSize;
}

// A momentary figure: a thread in the middle of Allocate holds a count on a block even if it gets
// nothing from it.
size_t TempJobAllocator::GetNumberOfAllocations() const
{
    size_t total = size_t(m_OverflowAllocations.load(std::memory_order_relaxed));
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        total += size_t(m_Blocks[i].liveAllocations.load(std::memory_order_relaxed));
    return total;
}
