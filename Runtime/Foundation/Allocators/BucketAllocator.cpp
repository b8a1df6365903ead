/*
 * Serves small blocks by size class, each class having a shared stack of free blocks. An empty
 * stack is refilled by carving a 16 KB block out of a large region through one atomic cursor; when
 * the region is used up, another is added under a lock, and regions stay until the destructor.
 * With thread caches on, a stack holds batches instead of single blocks, and a thread takes or
 * returns a whole batch at a time, so caching must be switched on before the first region exists.
 * Blocks in a cache count as used, and the statistics subtract them again.
 */
#include "Runtime/Foundation/Allocators/BucketAllocator.h"
#include <pthread.h>
#include <cstring>
#include <mutex>
#include "Runtime/Foundation/Memory/SystemMemory.h"

namespace
{
// Rounds down: 16 gives 4, and so does 24. Zero gives 0.
int Log2(size_t value)
{
    int shift = 0;
    while ((size_t(1) << (shift + 1)) <= value)
        ++shift;
    return shift;
}

// The carve cursor packs two values: the region index in these low bits and the byte offset in the
// rest. Offsets move in 16 KB steps, which leave the index bits alone.
const uint64_t kRegionIndexMask = (uint64_t(1) << BucketAllocator::kRegionIndexBits) - 1;
// Blocks are 16-byte aligned, so the low 4 bits of their addresses are free to hold it.
const uintptr_t kBatchLengthMask = 15; // batch length - 1, in the low bits of a batch head's second word
static_assert(BucketAllocator::kCacheBatch <= 16, "the batch length must fit in 4 bits");

// The allocator whose thread caches are on (one per process), the lock of its cache list,
// and the key whose destructor flushes a thread's cache when the thread ends. All constant-
// or once-initialised, so usable during static initialisation.
std::atomic<BucketAllocator*> s_CachingAllocator{nullptr};
std::mutex s_CacheRegistryMutex;
pthread_once_t s_ThreadExitKeyOnce = PTHREAD_ONCE_INIT;
pthread_key_t s_ThreadExitKey;

inline uintptr_t LoadBatchWord(AtomicNode* head)
{
    return reinterpret_cast<uintptr_t>(__atomic_load_n(&head->data[0], __ATOMIC_RELAXED));
}

// Packs the address of the batch's second block and the length into one word: a rest of 0x1000 and
// a length of 16 give 0x100F. The head's link word cannot hold that address, because the stack
// uses it to chain batches.
inline void StoreBatchWord(AtomicNode* head, AtomicNode* rest, int length)
{
    __atomic_store_n(&head->data[0], reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(rest) | uintptr_t(length - 1)),
                     __ATOMIC_RELAXED);
}
}

BucketAllocator::BucketAllocator(const char* name, size_t granularity, int sizeClassCount, size_t regionSize,
                                 int maxRegions)
    : BaseAllocator(name), m_GranularityShift(Log2(granularity)), m_MaxBlockSize(0), m_RegionSize(regionSize),
      m_MaxRegions(maxRegions < kMaxRegions ? maxRegions : int(kMaxRegions)),
      m_SizeClassCount(sizeClassCount < kMaxSizeClasses ? sizeClassCount : int(kMaxSizeClasses)),
      m_UseThreadCaches(false), m_RegionCount(0)
      // The offset starts at the region size, so the first growth adds region 0.
      ,
      m_CarveCursor(uint64_t(regionSize)), m_Regions(), m_Caches(nullptr)
{
    // Uses the capped class count, so sizes beyond the last bucket are not promised: granularity
    // 16 with 8 classes gives 128.
    m_MaxBlockSize = granularity * m_SizeClassCount;
    for (int i = 0; i < m_SizeClassCount; ++i)
    {
        m_Buckets[i].blockSize = int32_t(granularity * (i + 1));
        // Rounds the distance between blocks up to 16 so that each stays aligned: a block size of
        // 24 gets a stride of 32.
        m_Buckets[i].blockStride = int32_t((m_Buckets[i].blockSize + 15) & ~15);
    }
}

BucketAllocator::~BucketAllocator()
{
    if (m_UseThreadCaches)
    {
        // Detach every thread's cache: their blocks are about to go with the regions.
        std::lock_guard<std::mutex> lock(s_CacheRegistryMutex);
        for (ThreadCache* cache = m_Caches; cache != nullptr;)
        {
            ThreadCache* next = cache->next;
            for (int i = 0; i < kMaxSizeClasses; ++i)
            {
                cache->heads[i] = nullptr;
                cache->counts[i].store(0, std::memory_order_relaxed);
            }
            // A cache without an owner is skipped by the thread-exit flush, and its thread can
            // register with a later caching allocator.
            cache->owner = nullptr;
            cache->previous = cache->next = nullptr;
            cache = next;
        }
        m_Caches = nullptr;
        // The exchange needs a variable for the expected value, and it empties the slot only if
        // this allocator holds it.
        BucketAllocator* self = this;
        s_CachingAllocator.compare_exchange_strong(self, nullptr);
    }
    int count = m_RegionCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        SystemAlignedFree(m_Regions[i].start);
}

bool BucketAllocator::EnableThreadCaches()
{
    if (m_UseThreadCaches)
        return true;
    if (m_RegionCount.load(std::memory_order_acquire) != 0)
        return false; // blocks already on the stacks are not in batches
    // A thread has a single cache with a single owner, so just one allocator in the process may
    // win this slot.
    BucketAllocator* expected = nullptr;
    if (!s_CachingAllocator.compare_exchange_strong(expected, this))
        return false;
    m_UseThreadCaches = true;
    return true;
}

// Keeps the count of blocks taken off the shared stack and raises the peak when it grows. The
// blocks left in the calling thread's cache are taken off first: a batch of 16 with 15 cached
// raises the peak by one block, not 16. A failed exchange reloads the peak, so the loop ends once
// another thread has stored a higher one.
void BucketAllocator::NoteUsedBlocks(Bucket& bucket, int32_t delta, int32_t cachedHere)
{
    int32_t used = bucket.usedBlocks.fetch_add(delta, std::memory_order_relaxed) + delta;
    if (delta <= 0)
        return;
    int32_t inUse = used - cachedHere;
    int32_t peak = bucket.peakUsedBlocks.load(std::memory_order_relaxed);
    while (inUse > peak && !bucket.peakUsedBlocks.compare_exchange_weak(peak, inUse, std::memory_order_relaxed))
    {
    }
}

// Pops a node, growing the bucket as often as needed; null means that the stack was empty and
// growth failed. Since the pop comes first, blocks freed later are still handed out after growth
// has been given up.
AtomicNode* BucketAllocator::PopShared(Bucket& bucket)
{
    for (;;)
    {
        if (AtomicNode* node = bucket.freeBlocks.Pop())
            return node;
        if (bucket.canGrow.load(std::memory_order_acquire) == 0)
            return nullptr;
        // Read before waiting for the lock: a changed count afterwards means that another thread
        // has grown the bucket, so this one goes back to popping.
        int32_t growCount = bucket.growCount.load(std::memory_order_acquire);
        EngineMutex::AutoLock lock(bucket.growMutex);
        // Another thread may have added a 16 KB block while this one waited.
        if (growCount == bucket.growCount.load(std::memory_order_acquire) && !GrowBucket(bucket))
            return nullptr;
    }
}

void* BucketAllocator::AllocateUncached(size_t index)
{
    Bucket& bucket = m_Buckets[index];
    AtomicNode* node = PopShared(bucket);
    if (node != nullptr)
        NoteUsedBlocks(bucket, 1, 0);
    return node;
}

void* BucketAllocator::AllocateCachedSlow(size_t index)
{
    ThreadCache& cache = t_BucketThreadCache;
    // The first slow allocation on a thread brings its cache into the list.
    if (cache.owner != this)
    {
        if (cache.owner != nullptr)
            return nullptr; // not possible while one allocator caches; refuse rather than mix
        RegisterCache(cache);
    }
    Bucket& bucket = m_Buckets[index];
    AtomicNode* batch = PopShared(bucket);
    if (batch == nullptr)
        return nullptr;
    uintptr_t word = LoadBatchWord(batch);
    int32_t length = int32_t(word & kBatchLengthMask) + 1;
    // The cache is empty here: the rest of the batch becomes its list.
    cache.heads[index] = reinterpret_cast<AtomicNode*>(word & ~kBatchLengthMask);
    // The batch's first block goes to the caller and the rest are cached: a batch of 16 counts 15
    // here but 16 as used.
    AddCount(cache.counts[index], length - 1);
    NoteUsedBlocks(bucket, length, cache.counts[index].load(std::memory_order_relaxed));
    return batch;
}

void BucketAllocator::DeallocateCachedSlow(void* pointer, size_t index)
{
    ThreadCache& cache = t_BucketThreadCache;
    if (cache.owner == nullptr)
    {
        // A thread may free a block before it has allocated one. Registering sets the owner, so
        // the repeated free does not come back to this branch.
        RegisterCache(cache);
        DeallocateBlock(pointer);
        return;
    }
    // Not possible while one allocator caches; a batch of one keeps the stack's format.
    AtomicNode* node = static_cast<AtomicNode*>(pointer);
    StoreBatchWord(node, nullptr, 1);
    m_Buckets[index].freeBlocks.Push(node);
    m_Buckets[index].usedBlocks.fetch_sub(1, std::memory_order_relaxed);
}

// Links the cache into the allocator's list, where the statistics and the destructor find it, and
// arranges for it to be flushed when the thread ends.
void BucketAllocator::RegisterCache(ThreadCache& cache)
{
    pthread_once(&s_ThreadExitKeyOnce,
                 [] { pthread_key_create(&s_ThreadExitKey, &BucketAllocator::FlushCacheAtThreadExit); });
    std::lock_guard<std::mutex> lock(s_CacheRegistryMutex);
    cache.owner = this;
    cache.previous = nullptr;
    cache.next = m_Caches;
    if (m_Caches)
        m_Caches->previous = &cache;
    m_Caches = &cache;
    // The key's destructor runs at thread exit only for a value that is not null, so this line is
    // what arms the flush.
    pthread_setspecific(s_ThreadExitKey, &cache);
}

void BucketAllocator::FlushCacheAtThreadExit(void* pointer)
{
    ThreadCache* cache = static_cast<ThreadCache*>(pointer);
    std::lock_guard<std::mutex> lock(s_CacheRegistryMutex);
    // The owner is read under the lock because the allocator's destructor clears it under the same
    // lock; null means there is nothing left to flush.
    if (BucketAllocator* owner = cache->owner)
    {
        owner->FlushCache(*cache);
        if (cache->previous)
            cache->previous->next = cache->next;
        else
            owner->m_Caches = cache->next;
        if (cache->next)
            cache->next->previous = cache->previous;
        cache->owner = nullptr;
        cache->previous = cache->next = nullptr;
    }
}

void BucketAllocator::ThreadCleanup()
{
    if (!m_UseThreadCaches || t_BucketThreadCache.owner != this)
        return;
    FlushCacheAtThreadExit(&t_BucketThreadCache);
    // Disarms the exit flush, as the cache is already empty. A later allocation on this thread
    // registers it again.
    pthread_setspecific(s_ThreadExitKey, nullptr);
}

// Moves up to one batch from the front of the cache to the shared stack; the list must not be
// empty. With batches of 16, a cache of 20 goes back as 16 and then 4.
void BucketAllocator::FlushBatch(ThreadCache& cache, size_t index)
{
    AtomicNode* first = cache.heads[index];
    AtomicNode* last = first;
    int length = 1;
    while (length < kCacheBatch && LoadLink(last) != nullptr)
    {
        last = LoadLink(last);
        ++length;
    }
    cache.heads[index] = LoadLink(last);
    // The batch must end in null, because whoever takes it uses the remainder directly as a cache
    // list.
    StoreLink(last, nullptr);
    AddCount(cache.counts[index], -length);
    // Must come before the push, which reuses the head's link word and lets other threads take the
    // batch.
    StoreBatchWord(first, length > 1 ? LoadLink(first) : nullptr, length);
    Bucket& bucket = m_Buckets[index];
    bucket.freeBlocks.Push(first);
    NoteUsedBlocks(bucket, -length, 0);
}

void BucketAllocator::FlushCache(ThreadCache& cache)
{
    for (int i = 0; i < m_SizeClassCount; ++i)
    {
        while (cache.heads[i] != nullptr)
            FlushBatch(cache, size_t(i));
    }
}

bool BucketAllocator::GrowBucket(Bucket& bucket)
{
    for (;;)
    {
        // Each caller claims its own 16 KB without a lock. A claim past the region's end is simply
        // dropped, and the loop tries again once a region has been added.
        uint64_t cursor = m_CarveCursor.fetch_add(kBlockSize, std::memory_order_acq_rel);
        uint64_t regionIndex = cursor & kRegionIndexMask;
        uint64_t offset = cursor & ~kRegionIndexMask;
        // The strict comparison gives up the last 16 KB of a region whose size is a multiple of
        // that, which makes room for alignedStart lying up to 16 KB - 1 past the start. In a 64 KB
        // region, offsets 16 KB and 32 KB pass and 48 KB does not.
        if (offset + kBlockSize < m_RegionSize && regionIndex < uint64_t(m_RegionCount.load(std::memory_order_acquire)))
        {
            char* block = m_Regions[regionIndex].alignedStart + offset;
            *reinterpret_cast<int32_t*>(block) = bucket.blockSize;
            // Chain the new blocks (single blocks, or batches when caching) first, then
            // publish them with one push.
            size_t stride = size_t(bucket.blockStride);
            int perNode = m_UseThreadCaches ? int(kCacheBatch) : 1;
            AtomicNode* firstNode = nullptr;
            AtomicNode* lastNode = nullptr;
            char* end = block + kBlockSize;
            // Starting 16 bytes in keeps the head free and the blocks aligned. A stride of 32
            // gives 511 blocks; in batches of 16 that is 31 full ones and a last one of 15.
            for (char* p = block + 16; p + stride <= end;)
            {
                AtomicNode* head = reinterpret_cast<AtomicNode*>(p);
                AtomicNode* previous = nullptr;
                int length = 0;
                for (; length < perNode && p + stride <= end; ++length, p += stride)
                {
                    AtomicNode* node = reinterpret_cast<AtomicNode*>(p);
                    if (previous != nullptr)
                        StoreLink(previous, node);
                    previous = node;
                }
                if (m_UseThreadCaches)
                {
                    StoreLink(previous, nullptr);
                    // Saves the second block's address now, because chaining the next batch
                    // overwrites this head's link.
                    StoreBatchWord(head, length > 1 ? LoadLink(head) : nullptr, length);
                }
                if (lastNode != nullptr)
                    StoreLink(lastNode, head);
                else
                    firstNode = head;
                lastNode = head;
            }
            bucket.freeBlocks.PushAll(firstNode, lastNode);
            bucket.growCount.fetch_add(1, std::memory_order_acq_rel);
            return true;
        }
        if (!AddRegion(cursor))
        {
            // Neither the present regions nor a new one can supply this bucket, so later callers
            // with an empty stack fail without taking the grow lock.
            int32_t expected = 1;
            bucket.canGrow.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
            return false;
        }
    }
}

// True means that carving is worth another try, not that this call added the region. If two
// threads find region 0 full, the first adds region 1; the second then sees another index in the
// cursor and returns at once.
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
    // Rounds up to the next 16 KB boundary: 0x5000 becomes 0x8000.
    region.alignedStart =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(memory) + kBlockSize - 1) & ~uintptr_t(kBlockSize - 1));
    // The region's fields are written before the count, and the count before the cursor, so a
    // thread that reads the new index finds a region ready. Claims made meanwhile on the old
    // cursor lie past the full region, so overwriting it loses no blocks.
    m_RegionCount.store(count + 1, std::memory_order_release);
    // The first aligned 16 KB slot stays unused, as the cursor's offset starts past it.
    m_CarveCursor.store(uint64_t(count) | kBlockSize, std::memory_order_release);
    return true;
}

// Stays in place while the block is large enough: 20 bytes in a 32-byte block can grow to 30. Null
// acts as an allocation and size 0 as a free. If no new block can be had, the result is null and
// the old block stays valid.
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
    // The old block can also be the larger one, when the move was forced by an alignment above 16,
    // so the smaller size is copied.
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
    // Ownership is checked first, since the size lookup is meant for pointers into a bucket;
    // others give 0.
    return ContainsBlock(pointer) ? GetBlockSizeOfBucketPointer(pointer) : 0;
}

// Fills the first m_SizeClassCount entries and leaves the rest unset. Counters change while they
// are read, so a result can be negative: used is read as 0, a thread then takes a batch of 16, and
// its 15 cached blocks give -15. The callers count that as 0.
void BucketAllocator::CountBlocksInUse(int32_t inUse[kMaxSizeClasses]) const
{
    for (int i = 0; i < m_SizeClassCount; ++i)
        inUse[i] = m_Buckets[i].usedBlocks.load(std::memory_order_relaxed);
    if (!m_UseThreadCaches)
        return;
    // Keeps caches from joining or leaving the list during the walk.
    std::lock_guard<std::mutex> lock(s_CacheRegistryMutex);
    for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
    {
        for (int i = 0; i < m_SizeClassCount; ++i)
            inUse[i] -= cache->counts[i].load(std::memory_order_relaxed);
    }
}

// Counts whole blocks, so a request smaller than its size class appears at the class's size.
size_t BucketAllocator::GetAllocatedMemorySize() const
{
    int32_t inUse[kMaxSizeClasses];
    CountBlocksInUse(inUse);
    size_t total = 0;
    for (int i = 0; i < m_SizeClassCount; ++i)
        total += size_t(inUse[i] > 0 ? inUse[i] : 0) * size_t(m_Buckets[i].blockSize);
    return total;
}

size_t BucketAllocator::GetNumberOfAllocations() const
{
    int32_t inUse[kMaxSizeClasses];
    CountBlocksInUse(inUse);
    size_t total = 0;
    for (int i = 0; i < m_SizeClassCount; ++i)
        total += size_t(inUse[i] > 0 ? inUse[i] : 0);
    return total;
}

// Whole regions, including the parts not yet carved.
size_t BucketAllocator::GetReservedMemorySize() const
{
    return size_t(m_RegionCount.load(std::memory_order_acquire)) * m_RegionSize;
}

// Adds up the peaks of the classes, which may have come at different times, so the sum can exceed
// what was in use at any one moment.
size_t BucketAllocator::GetPeakAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_SizeClassCount; ++i)
        total += size_t(m_Buckets[i].peakUsedBlocks.load(std::memory_order_relaxed)) * size_t(m_Buckets[i].blockSize);
    return total;
}

size_t BucketAllocator::GetBookKeepingMemorySize() const
{
    // The 16-byte head of every 16 KB block.
    size_t blocks = 0;
    // The grow count goes up once for each 16 KB block carved, so it doubles as the number of
    // heads.
    for (int i = 0; i < m_SizeClassCount; ++i)
        blocks += size_t(m_Buckets[i].growCount.load(std::memory_order_relaxed));
    return blocks * 16;
}
