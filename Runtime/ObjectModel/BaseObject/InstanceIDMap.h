#pragma once
// The instance-ID table: live instance ID -> object. A sparsehash dense_hash_map with 131072
// buckets from the start, growing by the library's rule and never shrinking (deleted buckets
// are cleared out in place before they would make it grow), -1 as its empty key and -2 as its
// deleted key (neither is ever a valid instance ID), hashed with Robert Jenkins' 32-bit integer
// mix. It keeps its buckets when objects go: emptied by an unload, it would
// otherwise drop to 32 buckets and rehash a dozen times on the next load. Changes run under the
// object-creation lock (or on the main thread while nothing loads); main-thread lookups take no
// lock.
#include <cstdint>
#include <functional>
#include <utility>
#include <sparsehash/dense_hash_map>
#include "Runtime/Foundation/Containers/DenseHashMapRoom.h"
#include "Runtime/Foundation/Containers/HashMapAllocator.h"

class Object;

// Robert Jenkins' six-step 32-bit integer hash.
inline uint32_t HashInstanceID(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

struct InstanceIDHashFunctor
{
    size_t operator()(int32_t instanceID) const { return HashInstanceID(static_cast<uint32_t>(instanceID)); }
};

typedef google::dense_hash_map<int32_t, Object*, InstanceIDHashFunctor, std::equal_to<int32_t>,
                               HashMapAllocator<std::pair<const int32_t, Object*>, kMemBaseObjectId>>
    InstanceIdToObjectPtrHashMapBase;

class InstanceIdToObjectPtrHashMap : public InstanceIdToObjectPtrHashMapBase
{
public:
    enum
    {
        kInitialBuckets = 0x20000, // 131072
        kEmptyKey = -1,
        kDeletedKey = -2
    };

    // The library keeps its table at most half full, so room for kInitialBuckets / 2 - 1
    // entries is exactly kInitialBuckets buckets.
    InstanceIdToObjectPtrHashMap() : InstanceIdToObjectPtrHashMapBase(kInitialBuckets / 2 - 1)
    {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
        set_resizing_parameters(0.0f, kMaxLoadFactor);
    }
    static constexpr float kMaxLoadFactor = 0.5f; // the library's default growth rule

    // Adds an entry (an ID already present keeps its object; false then). Deleted buckets left
    // by removals are cleared out first when they would make the table grow.
    bool Add(int32_t instanceID, Object* object)
    {
        ReserveDenseHashMap(*this, m_ErasedSinceCleared, 1);
        return insert(std::make_pair(instanceID, object)).second;
    }
    // Room for `count` more entries: one growth up front instead of rehashes along the way.
    void Reserve(size_t count) { ReserveDenseHashMap(*this, m_ErasedSinceCleared, count); }
    void Remove(iterator entry)
    {
        erase(entry);
        m_ErasedSinceCleared++;
    }

private:
    size_t m_ErasedSinceCleared = 0;
};
