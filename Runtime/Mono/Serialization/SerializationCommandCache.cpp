/*
 * Keeps the compiled lists of a class behind an atomic pointer in its slot. The first look-up
 * through an empty slot compiles the cached kinds into a private cache and then tries to publish
 * it, so another thread sees either no cache or a finished one. Later look-ups only scan the
 * entries by key. The lists handed out live inside the cache and must not be used after the slot
 * is destroyed.
 */
#include "Runtime/Mono/Serialization/SerializationCommandCache.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/Serialization/ScriptTransferKinds.h"
#include "Runtime/Mono/Serialization/SerializationCommandBuilder.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

namespace
{
// Must not be smaller than the number of cached keys, because filling the entries does no bounds
// check.
const int kMaximumCacheEntries = 7;

struct SerializationCommandCacheEntry
{
    SerializationCommandKey key{0, 0};
    SerializationCommandList list;
};
} // namespace

struct SerializationCommandCache
{
    int count = 0;
    SerializationCommandCacheEntry entries[kMaximumCacheEntries];
    AllowNameConversions* renames = nullptr; // former field names of the type-tree reader's list
};

SerializationCommandCacheSlot::~SerializationCommandCacheSlot()
{
    DestroySerializationCommandCache(cache.exchange(nullptr));
}

SerializationCommandCache* BuildSerializationCommandCache(MonoClass* klass, bool& depthLimitReported)
{
    SerializationCommandCache* cache = KAVRI_NEW_ALIGNED(SerializationCommandCache, kMemMono, 16)();
    AllowNameConversions* renames = KAVRI_NEW(AllowNameConversions, kMemMono)(true);
    // Every cached kind at once, so that the published cache never changes again.
    const SerializationCommandKey kCachedKeys[] = {kCommandKey<StreamedBinaryRead<false>>,
                                                   kCommandKey<StreamedBinaryWrite<false>>, kCommandKey<ProxyTransfer>,
                                                   kCommandKey<RemapPPtrTransfer>, kCommandKey<SafeBinaryRead>};
    for (const SerializationCommandKey key : kCachedKeys)
    {
        SerializationCommandCacheEntry& entry = cache->entries[cache->count++];
        entry.key = key;
        // The flag goes in and comes back out: if the first list logs the depth message, the
        // remaining four start with it set and stay silent.
        entry.list.depthLimitReported = depthLimitReported;
        CompileSerializationCommands(key, klass, entry.list, key == kCommandKey<SafeBinaryRead> ? renames : nullptr);
        depthLimitReported = depthLimitReported || entry.list.depthLimitReported;
    }
    cache->renames = renames;
    return cache;
}

void DestroySerializationCommandCache(SerializationCommandCache* cache)
{
    if (cache == nullptr)
        return;
    // Runs before the cache is freed, since the cache holds a plain pointer that would otherwise
    // be lost.
    if (cache->renames != nullptr)
        KAVRI_DELETE(cache->renames, kMemMono);
    KAVRI_DELETE(cache, kMemMono);
}

const SerializationCommandList* GetSerializationCommands(SerializationCommandCacheSlot* slot, MonoClass* klass,
                                                         SerializationCommandKey key, bool& depthLimitReported,
                                                         const AllowNameConversions** renames)
{
    if (slot == nullptr)
        return nullptr;
    // Acquire pairs with the release of the publishing exchange, so a thread that sees the pointer
    // also sees the filled lists.
    SerializationCommandCache* cache = slot->cache.load(std::memory_order_acquire);
    if (cache == nullptr)
    {
        SerializationCommandCache* built = BuildSerializationCommandCache(klass, depthLimitReported);
        SerializationCommandCache* expected = nullptr;
        // On failure the exchange stores the winner's pointer in expected, which is why no second
        // load is needed.
        if (slot->cache.compare_exchange_strong(expected, built, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            cache = built;
        }
        else
        {
            // Another thread published first: its cache is the one every thread uses.
            DestroySerializationCommandCache(built);
            cache = expected;
        }
    }
    // Filled in before the search, so the caller receives the table even when no list matches its
    // key.
    if (renames != nullptr)
        *renames = cache->renames;
    for (int i = 0; i < cache->count; ++i)
    {
        if (cache->entries[i].key == key)
            return &cache->entries[i].list;
    }
    return nullptr;
}
