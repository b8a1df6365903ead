/*
 * Serves a request from the bucket allocator if there is one, then from pools managed by TLSF, and
 * otherwise from a system block recorded in an ordered map. Frees and queries search in the same
 * order: buckets, pools by address range, then the map. The Locked methods expect the caller to
 * have dealt with the main lock; where they change a list or the map, they take the mutex just
 * when locking is off. A pool's live-block count decides when it becomes the spare or goes back to
 * the system.
 */
#include "Runtime/Foundation/Allocators/DynamicHeapAllocator.h"
#include <cstdint>
#include <cstring>
#include "External/TLSF/tlsf.h"
#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/SystemMemory.h"
#include "Runtime/Foundation/Threads/ThreadIdentity.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"

namespace
{
// The alignment must be a power of two for the mask to work: 20 with 16 gives 35 & ~15 = 32. A
// value within alignment - 1 of the top of size_t wraps to 0.
inline size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// AllocateLarge relies on this minimum: with an alignment of 4 the user pointer could lie 4 bytes
// into the block, too close to its start for two header words.
inline size_t NormalizeAlignment(int alignment) { return alignment < 16 ? 16 : size_t(alignment); }

// Bytes in front of the pool's control structure: the pool record, kept 16-byte aligned.
const size_t kPoolRecordSpace = 64;
// Pools smaller than this are not worth creating (the control structure alone is ~3 KB).
const size_t kMinimumPoolSize = 16 * 1024;
// The two header words in front of a large block's user pointer.
const size_t kLargeHeaderSize = 8;
}

DynamicHeapAllocator::DynamicHeapAllocator(size_t poolIncrement, size_t smallBlockLimit, bool useLocking,
                                           BucketAllocator* bucketAllocator, const char* name)
    : BaseAllocator(name), m_BucketAllocator(bucketAllocator), m_SmallBlockLimit(smallBlockLimit),
      m_UseLocking(useLocking), m_PoolIncrement(poolIncrement)
{
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolList* list : lists)
    {
        while (list->first != nullptr)
            DestroyPool(*list, list->first);
    }
    for (auto& [user, record] : m_LargeAllocations)
        SystemAlignedFree(record.memory);
    m_LargeAllocations.clear();
}

// 1100 with alignment 16 first becomes 1104; its highest bit is 10, so the step is 32 and the
// result 1120. Alignment and step are both powers of two, so the second rounding keeps the
// alignment. Size 0 counts as 1.
size_t DynamicHeapAllocator::RoundPoolRequestSize(size_t size, size_t alignment)
{
    size_t realSize = RoundUp(size == 0 ? 1 : size, alignment);
    if (realSize > 32)
    {
        int highestBit = 63 - __builtin_clzll(realSize);
        realSize = RoundUp(realSize, size_t(1) << (highestBit - 5));
    }
    return realSize;
}

// A missing neighbour means that the list's own end pointer must move instead. list.spare is left
// as it is; DestroyPool clears it separately.
void DynamicHeapAllocator::Unlink(PoolList& list, PoolRecord* pool)
{
    if (pool->previous)
        pool->previous->next = pool->next;
    else
        list.first = pool->next;
    if (pool->next)
        pool->next->previous = pool->previous;
    else
        list.last = pool->previous;
    pool->previous = pool->next = nullptr;
}

void DynamicHeapAllocator::PushFront(PoolList& list, PoolRecord* pool)
{
    pool->previous = nullptr;
    pool->next = list.first;
    if (list.first)
        list.first->previous = pool;
    else
        list.last = pool;
    list.first = pool;
}

void* DynamicHeapAllocator::Allocate(size_t size, int alignment)
{
    if (m_BucketAllocator != nullptr)
    {
        if (void* block = m_BucketAllocator->AllocateBlock(size, alignment))
            return block;
    }
    return AllocateWithoutBucket(size, alignment);
}

void* DynamicHeapAllocator::AllocateWithoutBucket(size_t size, int alignment)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    return AllocateLocked(size, NormalizeAlignment(alignment));
}

void* DynamicHeapAllocator::AllocateFromPool(PoolList& list, PoolRecord* pool, size_t realSize, size_t alignment)
{
    void* block = tlsf_memalign(pool->tlsf, alignment, realSize);
    if (block == nullptr)
        return nullptr;
    // The first block taken from the spare pool ends its role as spare; otherwise FrameMaintenance
    // would destroy a pool in use.
    if (pool->liveBlocks++ == 0 && list.spare == pool)
        list.spare = nullptr;
    // Counts TLSF's block size, which can exceed realSize; FreeLocked registers the size it reads
    // back the same way.
    RegisterAllocation(tlsf_block_size(block), sizeof(size_t));
    return block;
}

// With a pool increment of 1 MB, a request under 256 KB may search the whole list and create a
// pool, one from there up to 1 MB tries just the first pool, and a bigger one goes straight to
// AllocateLarge. With an increment of 0 both size tests fail.
void* DynamicHeapAllocator::AllocateLocked(size_t size, size_t alignment)
{
    size_t realSize = RoundPoolRequestSize(size, alignment);
    PoolList& list = realSize < m_SmallBlockLimit ? m_SmallPools : m_LargePools;

    if (size < m_PoolIncrement && list.first != nullptr)
    {
        if (void* block = AllocateFromPool(list, list.first, realSize, alignment))
            return block;
    }

    if (size < m_PoolIncrement / 4)
    {
        // The first pool was tried above; the others from the last to the second. A pool that
        // serves the request moves to the front, where the next request looks first.
        for (PoolRecord* pool = list.last; pool != nullptr && pool != list.first; pool = pool->previous)
        {
            if (void* block = AllocateFromPool(list, pool, realSize, alignment))
            {
                // With locking on, the caller already holds the mutex; otherwise it is taken here,
                // since other threads may be walking the list in FindPool.
                OptionalLock structureLock(m_Mutex, !m_UseLocking);
                Unlink(list, pool);
                PushFront(list, pool);
                return block;
            }
        }
        // The alignment is added as room for the padding an aligned block may need.
        if (PoolRecord* pool = CreatePool(list, realSize + alignment))
        {
            if (void* block = AllocateFromPool(list, pool, realSize, alignment))
                return block;
            DestroyPool(list, pool);
        }
    }

    return AllocateLarge(size, alignment);
}

// Halves the pool size each time the system refuses, while it stays over twice the request. For an
// increment of 1 MB and a requestSize of 200720 it tries 1048576 and 524288 bytes, then stops
// because 262144 is below 401440. After a null result AllocateLocked falls back to a large
// allocation.
DynamicHeapAllocator::PoolRecord* DynamicHeapAllocator::CreatePool(PoolList& list, size_t requestSize)
{
    for (size_t poolSize = m_PoolIncrement; poolSize > 2 * requestSize && poolSize >= kMinimumPoolSize; poolSize /= 2)
    {
        char* memory = static_cast<char*>(SystemAlignedAllocate(poolSize));
        if (memory == nullptr)
            continue;
        void* tlsf = tlsf_create_with_pool(memory + kPoolRecordSpace, poolSize - kPoolRecordSpace);
        if (tlsf == nullptr)
        {
            SystemAlignedFree(memory);
            return nullptr;
        }
        static_assert(sizeof(PoolRecord) <= kPoolRecordSpace, "the pool record must fit in front of the pool");
        PoolRecord* pool = reinterpret_cast<PoolRecord*>(memory);
        pool->tlsf = tlsf;
        pool->memory = memory;
        pool->size = poolSize;
        pool->liveBlocks = 0;
        // The record's data is filled in before it is linked, so a query on another thread can't
        // find a half-filled pool.
        OptionalLock structureLock(m_Mutex, !m_UseLocking);
        PushFront(list, pool);
        m_ReservedBytes += poolSize;
        m_BookKeepingBytes += kPoolRecordSpace + tlsf_size() + tlsf_pool_overhead();
        return pool;
    }
    return nullptr;
}

// Doesn't check for live blocks: outside the destructor, the callers pass an empty pool. The
// record lies inside the memory being freed, so its fields are read before the last call.
void DynamicHeapAllocator::DestroyPool(PoolList& list, PoolRecord* pool)
{
    {
        OptionalLock structureLock(m_Mutex, !m_UseLocking);
        Unlink(list, pool);
    }
    if (list.spare == pool)
        list.spare = nullptr;
    m_ReservedBytes -= pool->size;
    m_BookKeepingBytes -= kPoolRecordSpace + tlsf_size() + tlsf_pool_overhead();
    SystemAlignedFree(pool->memory);
}

// For 100 bytes aligned to 16 the system block has 119 bytes: the user pointer is at offset 16,
// the size word at 12 holds 201, the padding word at 8 holds 12, and 3 bytes remain behind the
// block. Rounding up from offset 4 moves the user pointer at most alignment + 3 bytes in, which is
// why systemSize adds that much.
void* DynamicHeapAllocator::AllocateLarge(size_t size, size_t alignment)
{
    // A size near the top of the address space would wrap around in the sums below.
    size_t systemSize = size + alignment + 3;
    bool representable = size < SIZE_MAX / 2 && systemSize > size;
    char* memory = representable ? static_cast<char*>(SystemAlignedAllocate(systemSize)) : nullptr;
    // The user pointer is the first multiple of the alignment at least 4 bytes in; with the
    // system's 16-byte alignment that leaves room for both header words.
    char* user = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(memory) + 4, alignment));
    bool recorded = false;
    if (memory != nullptr)
    {
        OptionalLock structureLock(m_Mutex, !m_UseLocking);
        // The map entry needs memory too; if that fails, the system block is given back below.
        try
        {
            m_LargeAllocations.emplace(reinterpret_cast<uintptr_t>(user),
                                       LargeAllocation{memory, user, systemSize, size});
            recorded = true;
        }
        catch (const std::bad_alloc&)
        {
        }
    }
    if (!recorded)
    {
        SystemAlignedFree(memory);
        printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return nullptr;
    }
    char* sizeWord = user - 4;
    char* paddingWord = user - kLargeHeaderSize;
    memset(memory, 0xAA, size_t(paddingWord - memory));
    uint32_t header = uint32_t(size * 2 + 1);
    uint32_t padding = uint32_t(sizeWord - memory);
    memcpy(sizeWord, &header, sizeof(header));
    memcpy(paddingWord, &padding, sizeof(padding));
    // Nothing may touch the header and the padding behind the block: the address sanitizer
    // reports such accesses as it would to its own red zones.
    KAVRI_POISON_MEMORY(memory, size_t(user - memory));
    KAVRI_POISON_MEMORY(user + size, systemSize - size - size_t(user - memory));

    // Grows by the requested size, not systemSize; FreeLocked subtracts the same amount.
    m_ReservedBytes += size;
    RegisterAllocation(size, systemSize - size + sizeof(LargeAllocation));
    return user;
}

// Tests the range of the whole system block, so a match doesn't prove that the pointer is the
// start of a block.
DynamicHeapAllocator::PoolRecord* DynamicHeapAllocator::FindPool(const void* pointer, PoolList** list)
{
    const char* p = static_cast<const char*>(pointer);
    PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolList* candidate : lists)
    {
        for (PoolRecord* pool = candidate->first; pool != nullptr; pool = pool->next)
        {
            if (p >= pool->memory && p < pool->memory + pool->size)
            {
                if (list)
                    *list = candidate;
                return pool;
            }
        }
    }
    return nullptr;
}

// With 256-byte blocks at 0x1000 and 0x2000, the pointer 0x1050 leads upper_bound to 0x2000 and
// one step back to 0x1000, which matches if interior is set. 0x1100 is just past the end and gives
// null.
DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLarge(const void* pointer, bool interior)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    // The block starting at or before the pointer.
    auto next = m_LargeAllocations.upper_bound(p);
    if (next == m_LargeAllocations.begin())
        return nullptr;
    LargeAllocation& record = std::prev(next)->second;
    uintptr_t user = reinterpret_cast<uintptr_t>(record.userPointer);
    if (p == user || (interior && p > user && p < user + record.requestedSize))
        return &record;
    return nullptr;
}

// Returns false, with nothing changed, for a pointer outside the pools and the map. A pointer
// inside a pool must be the start of a live block, because TLSF reads the header in front of it.
bool DynamicHeapAllocator::FreeLocked(void* pointer)
{
    PoolList* list = nullptr;
    if (PoolRecord* pool = FindPool(pointer, &list))
    {
        size_t blockSize = tlsf_block_size(pointer);
        tlsf_free(pool->tlsf, pointer);
        RegisterDeallocation(blockSize, sizeof(size_t));
        // This pool can't already be the spare, because AllocateFromPool cleared that role with
        // its first block.
        if (--pool->liveBlocks == 0)
        {
            // The first pool to empty stays as the spare; it serves the next requests without
            // a new system allocation and goes back at the next frame maintenance.
            if (list->spare == nullptr)
                list->spare = pool;
            else
                DestroyPool(*list, pool);
        }
        return true;
    }

    auto found = m_LargeAllocations.find(reinterpret_cast<uintptr_t>(pointer));
    if (found == m_LargeAllocations.end())
        return false;
    // Copied because erase destroys the entry. The entry goes before the memory does, so a query
    // on another thread can't find a block already freed.
    LargeAllocation record = found->second;
    {
        OptionalLock structureLock(m_Mutex, !m_UseLocking);
        m_LargeAllocations.erase(found);
    }
    m_ReservedBytes -= record.requestedSize;
    RegisterDeallocation(record.requestedSize, record.systemSize - record.requestedSize + sizeof(LargeAllocation));
    SystemAlignedFree(record.memory);
    return true;
}

bool DynamicHeapAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
    {
        m_BucketAllocator->DeallocateBlock(pointer);
        return true;
    }
    OptionalLock lock(m_Mutex, m_UseLocking);
    return FreeLocked(pointer);
}

void DynamicHeapAllocator::Deallocate(void* pointer)
{
    if (!TryDeallocate(pointer))
        DebugStringToFile("DynamicHeapAllocator: freeing a pointer this heap does not own; ignored", 0, __FILE__,
                          __LINE__, kError);
}

// When a resize fails, the old block stays valid: it is released after the new one exists and the
// bytes are copied.
void* DynamicHeapAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }

    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
    {
        if (size <= m_BucketAllocator->GetMaxBlockSize() && alignment <= 16)
        {
            if (void* block = m_BucketAllocator->Reallocate(pointer, size, alignment))
                return block;
        }
        size_t oldSize = BucketAllocator::GetBlockSizeOfBucketPointer(pointer);
        void* block = Allocate(size, alignment);
        if (block == nullptr)
            return nullptr;
        memcpy(block, pointer, oldSize < size ? oldSize : size);
        m_BucketAllocator->DeallocateBlock(pointer);
        return block;
    }

    size_t align = NormalizeAlignment(alignment);
    // Held to the end of the method, which is why AllocateLocked and FreeLocked are called below
    // rather than the public methods that lock for themselves.
    OptionalLock lock(m_Mutex, m_UseLocking);
    size_t oldSize;
    if (PoolRecord* pool = FindPool(pointer, nullptr))
    {
        oldSize = tlsf_block_size(pointer);
        // Resizes within the same pool, in place or by moving. If the pool has no room, the old
        // block is untouched and AllocateLocked may find space elsewhere.
        if (void* block = tlsf_realloc(pool->tlsf, pointer, align, RoundUp(size, align)))
        {
            size_t newSize = tlsf_block_size(block);
            // One live block is still one live block, so the used bytes change but liveBlocks
            // doesn't.
            m_UsedBytes = m_UsedBytes - oldSize + newSize;
            if (m_UsedBytes > m_PeakUsedBytes)
                m_PeakUsedBytes = m_UsedBytes;
            return block;
        }
    }
    else if (LargeAllocation* record = FindLarge(pointer, false))
    {
        // A large block is moved to a new allocation even when it shrinks.
        oldSize = record->requestedSize;
    }
    else
    {
        return nullptr; // not ours: the caller's owner lookup handles it
    }

    void* block = AllocateLocked(size, align);
    if (block == nullptr)
        return nullptr;
    memcpy(block, pointer, oldSize < size ? oldSize : size);
    FreeLocked(pointer);
    return block;
}

bool DynamicHeapAllocator::ContainsLocked(const void* pointer)
{
    return FindPool(pointer, nullptr) != nullptr || FindLarge(pointer, true) != nullptr;
}

bool DynamicHeapAllocator::Contains(const void* pointer)
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
        return true;
    OptionalLock lock(m_Mutex, m_UseLocking || !CurrentThreadIsMainThread());
    return ContainsLocked(pointer);
}

// For a pool block this is TLSF's size, which can exceed the request; for a large block it is the
// exact request. 0 means that the pointer wasn't found.
size_t DynamicHeapAllocator::GetPointerSizeLocked(void* pointer)
{
    if (FindPool(pointer, nullptr) != nullptr)
        return tlsf_block_size(pointer);
    if (LargeAllocation* record = FindLarge(pointer, false))
        return record->requestedSize;
    return 0;
}

size_t DynamicHeapAllocator::GetPointerSize(void* pointer)
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(pointer))
        return BucketAllocator::GetBlockSizeOfBucketPointer(pointer);
    OptionalLock lock(m_Mutex, m_UseLocking || !CurrentThreadIsMainThread());
    return GetPointerSizeLocked(pointer);
}

// A spare holds no live blocks here, since its first new block would have cleared the role. The
// argument has no effect.
void DynamicHeapAllocator::FrameMaintenance(bool)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolList* list : lists)
    {
        if (list->spare != nullptr)
            DestroyPool(*list, list->spare);
    }
}

// Takes the mutex in either locking mode. Large allocations aren't checked.
bool DynamicHeapAllocator::CheckIntegrity()
{
    OptionalLock lock(m_Mutex, true);
    bool consistent = true;
    PoolList* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolList* list : lists)
    {
        for (PoolRecord* pool = list->first; pool != nullptr; pool = pool->next)
        {
            size_t liveBlocks = 0;
            // The lambda captures nothing, so it converts to a plain function pointer; the counter
            // reaches it through the user argument.
            tlsf_walk_pool(
                tlsf_get_pool(pool->tlsf),
                [](void*, size_t, int used, void* user) {
                    if (used)
                        ++*static_cast<size_t*>(user);
                },
                &liveBlocks);
            consistent = consistent && tlsf_check(pool->tlsf) == 0 && tlsf_check_pool(tlsf_get_pool(pool->tlsf)) == 0 &&
                         liveBlocks == pool->liveBlocks;
        }
    }
    return consistent;
}

// A spare pool is still linked, so it counts too.
int DynamicHeapAllocator::GetPoolCount()
{
    OptionalLock lock(m_Mutex, true);
    int count = 0;
    for (PoolRecord* pool = m_SmallPools.first; pool != nullptr; pool = pool->next)
        ++count;
    for (PoolRecord* pool = m_LargePools.first; pool != nullptr; pool = pool->next)
        ++count;
    return count;
}

int DynamicHeapAllocator::GetLargeAllocationCount()
{
    OptionalLock lock(m_Mutex, true);
    return int(m_LargeAllocations.size());
}
