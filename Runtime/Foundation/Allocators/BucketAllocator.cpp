#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include <cstring>
#include "Runtime/Foundation/Memory/SystemMemory.h"

namespace
{
int Log2(size_t value)
{
    int shift = 0;
    while ((size_t(1) << (shift + 1)) <= value)
        ++shift;
    return shift;
}

const uint64_t kRegionIndexMask = (uint64_t(1) << BucketAllocator::kRegionIndexBits) - 1;
}

BucketAllocator::BucketAllocator(const char* name, size_t granularity, int sizeClassCount, size_t regionSize, int maxRegions)
    : BaseAllocator(name)
    , m_Granularity(granularity)
    , m_GranularityShift(Log2(granularity))
    , m_MaxBlockSize(granularity * sizeClassCount)
    , m_RegionSize(regionSize)
    , m_MaxRegions(maxRegions < kMaxRegions ? maxRegions : int(kMaxRegions))
    , m_SizeClassCount(sizeClassCount < kMaxSizeClasses ? sizeClassCount : int(kMaxSizeClasses))
    , m_RegionCount(0)
    // The offset starts at the region size, so the first growth adds region 0.
    , m_CarveCursor(uint64_t(regionSize))
    , m_Regions()
{
    m_MaxBlockSize = granularity * m_SizeClassCount;
    for (int i = 0; i < m_SizeClassCount; ++i)
    {
        m_Buckets[i].blockSize = int32_t(granularity * (i + 1));
        m_Buckets[i].blockStride = int32_t((m_Buckets[i].blockSize + 15) & ~15);
    }
}

BucketAllocator::~BucketAllocator()
{
    int count = m_RegionCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        SystemAlignedFree(m_Regions[i].start);
}

void* BucketAllocator::AllocateSlow(Bucket& bucket)
{
    for (;;)
    {
        if (bucket.canGrow.load(std::memory_order_acquire) == 0)
            return nullptr;
        int32_t growCount = bucket.growCount.load(std::memory_order_acquire);
        {
            EngineMutex::AutoLock lock(bucket.growMutex);
            // Another thread may have added a 16 KB block while this one waited.
            if (growCount == bucket.growCount.load(std::memory_order_acquire) && !GrowBucket(bucket))
                return nullptr;
        }
        AtomicNode* node = bucket.freeBlocks.Pop();
        if (node == nullptr)
            continue;
        int32_t used = bucket.usedBlocks.fetch_add(1, std::memory_order_relaxed) + 1;
        int32_t peak = bucket.peakUsedBlocks.load(std::memory_order_relaxed);
        while (used > peak && !bucket.peakUsedBlocks.compare_exchange_weak(peak, used, std::memory_order_relaxed))
        {
        }
        return node;
    }
}

bool BucketAllocator::GrowBucket(Bucket& bucket)
{
    for (;;)
    {
        uint64_t cursor = m_CarveCursor.fetch_add(kBlockSize, std::memory_order_acq_rel);
        uint64_t regionIndex = cursor & kRegionIndexMask;
        uint64_t offset = cursor & ~kRegionIndexMask;
        if (offset + kBlockSize < m_RegionSize && regionIndex < uint64_t(m_RegionCount.load(std::memory_order_acquire)))
        {
            char* block = m_Regions[regionIndex].alignedStart + offset;
            *reinterpret_cast<int32_t*>(block) = bucket.blockSize;
            // Chain the new blocks first, then publish them with one push.
            char* first = block + 16;
            char* last = first;
            size_t stride = size_t(bucket.blockStride);
            for (char* p = first + stride; p + stride <= block + kBlockSize; p += stride)
            {
                reinterpret_cast<AtomicNode*>(last)->_next = reinterpret_cast<AtomicNode*>(p);
                last = p;
            }
            bucket.freeBlocks.PushAll(reinterpret_cast<AtomicNode*>(first), reinterpret_cast<AtomicNode*>(last));
            bucket.growCount.fetch_add(1, std::memory_order_acq_rel);
            return true;
        }
        if (!AddRegion(cursor))
        {
            int32_t expected = 1;
            bucket.canGrow.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
            return false;
        }
    }
}

bool BucketAllocator::AddRegion(uint64_t observedCursor)
{
    EngineMutex::AutoLock lock(m_RegionMutex);
    uint64_t cursor = m_CarveCursor.load(std::memory_order_acquire);
    // Another thread already added a region: carve again.
    bool sameRegion = (cursor & kRegionIndexMask) == (observedCursor & kRegionIndexMask);
    bool regionFull = (cursor & ~kRegionIndexMask) + kBlockSize >= m_RegionSize;
    int count = m_RegionCount.load(std::memory_order_acquire);
    if (!(sameRegion && regionFull) && count > 0)
        return true;
    if (count >= m_MaxRegions)
        return false;
    char* memory = static_cast<char*>(SystemAlignedAllocate(m_RegionSize));
    if (memory == nullptr)
        return false;
    Region& region = m_Regions[count];
    region.start = memory;
    region.end = memory + m_RegionSize;
    region.alignedStart = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(memory) + kBlockSize - 1) & ~uintptr_t(kBlockSize - 1));
    m_ReservedBytes += m_RegionSize;
    m_RegionCount.store(count + 1, std::memory_order_release);
    // The first aligned 16 KB slot stays unused, as the cursor's offset starts past it.
    m_CarveCursor.store(uint64_t(count) | kBlockSize, std::memory_order_release);
    return true;
}

void* BucketAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return AllocateBlock(size, alignment);
    if (size == 0)
    {
        DeallocateBlock(pointer);
        return nullptr;
    }
    size_t oldSize = GetBlockSizeOfBucketPointer(pointer);
    if (oldSize >= size && alignment <= 16)
        return pointer;
    void* result = AllocateBlock(size, alignment);
    if (result == nullptr)
        return nullptr;
    memcpy(result, pointer, oldSize < size ? oldSize : size);
    DeallocateBlock(pointer);
    return result;
}

bool BucketAllocator::TryDeallocate(void* pointer)
{
    if (!ContainsBlock(pointer))
        return false;
    DeallocateBlock(pointer);
    return true;
}

size_t BucketAllocator::GetPointerSize(void* pointer)
{
    return ContainsBlock(pointer) ? GetBlockSizeOfBucketPointer(pointer) : 0;
}

size_t BucketAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_SizeClassCount; ++i)
        total += size_t(m_Buckets[i].usedBlocks.load(std::memory_order_relaxed)) * m_Buckets[i].blockSize;
    return total;
}

size_t BucketAllocator::GetReservedMemorySize() const
{
    return size_t(m_RegionCount.load(std::memory_order_acquire)) * m_RegionSize;
}

size_t BucketAllocator::GetPeakAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_SizeClassCount; ++i)
        total += size_t(m_Buckets[i].peakUsedBlocks.load(std::memory_order_relaxed)) * m_Buckets[i].blockSize;
    return total;
}

size_t BucketAllocator::GetBookKeepingMemorySize() const
{
    // The 16-byte head of every 16 KB block.
    size_t blocks = 0;
    for (int i = 0; i < m_SizeClassCount; ++i)
        blocks += size_t(m_Buckets[i].growCount.load(std::memory_order_relaxed));
    return blocks * 16;
}

size_t BucketAllocator::GetNumberOfAllocations() const
{
    size_t total = 0;
    for (int i = 0; i < m_SizeClassCount; ++i)
        total += size_t(m_Buckets[i].usedBlocks.load(std::memory_order_relaxed));
    return total;
}
