#pragma once
// The compiled command lists of one script class, one per cached transfer kind. A script cache
// (MonoScriptCache) holds one SerializationCommandCacheSlot: it stays empty until the first
// transfer of one of the class's instances compiles every cached list at once and publishes
// them with one compare-and-swap; after that the lists are only read, from any thread. The
// slot frees what it holds when the script cache goes (the lists point into the class, and
// script caches are rebuilt when the assemblies reload).
#include <atomic>
#include "Runtime/Mono/MonoTypes.h"

struct SerializationCommandCache;
struct SerializationCommandList;
struct SerializationCommandKey;
class AllowNameConversions;

struct SerializationCommandCacheSlot
{
    SerializationCommandCacheSlot() = default;
    SerializationCommandCacheSlot(const SerializationCommandCacheSlot&) = delete;
    SerializationCommandCacheSlot& operator=(const SerializationCommandCacheSlot&) = delete;
    ~SerializationCommandCacheSlot();

    std::atomic<SerializationCommandCache*> cache{nullptr};
};

// Compiles the five cached lists of a class. depthLimitReported is shared by the five
// compilations (the depth message is logged once for them all) and is set when it was logged.
SerializationCommandCache* BuildSerializationCommandCache(MonoClass* klass, bool& depthLimitReported);
void DestroySerializationCommandCache(SerializationCommandCache* cache);

// The commands compiled for key, or null when slot is null or the cache keeps no list for key
// (byte-swapped reading). Builds and publishes the cache from klass on first use; of two threads
// racing to publish, the loser frees its own and uses the winner's. renames (when given)
// receives the former field names the type-tree reader accepts (null when none).
const SerializationCommandList* GetSerializationCommands(SerializationCommandCacheSlot* slot, MonoClass* klass,
                                                         SerializationCommandKey key, bool& depthLimitReported,
                                                         const AllowNameConversions** renames = nullptr);
