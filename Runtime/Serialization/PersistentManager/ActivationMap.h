#pragma once
// The persistent manager's activation map: produced objects waiting to be registered and
// awoken, by instance ID. Guarded by the integration mutex. Internal to the persistent manager.
#include <cstdint>
#include <functional>
#include <sparsehash/dense_hash_map>
#include "Runtime/ObjectModel/BaseObject/InstanceIDMap.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

template<class T>
class ActivationMapAllocator : public stl_allocator<T, kMemSerializationId>
{
public:
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template<class U>
    struct rebind
    {
        typedef ActivationMapAllocator<U> other;
    };

    ActivationMapAllocator() noexcept {}
    template<class U>
    ActivationMapAllocator(const ActivationMapAllocator<U>&) noexcept {}

    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }
    template<class U>
    bool operator==(const ActivationMapAllocator<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const ActivationMapAllocator<U>&) const noexcept { return false; }
};

// The IDs that meet in the activation map are runs of consecutive even numbers (a file's objects
// get base + 2 * local identifier, or the next free IDs one after another). Halving keeps such
// runs in neighbouring buckets, so producing, reading, moving and awakening a file's objects walk
// the table in order instead of missing the cache on every object; the high bits folded in
// spread IDs that differ only by large powers of two.
struct ActivationMapHashFunctor
{
    size_t operator()(int32_t instanceID) const
    {
        const uint32_t id = static_cast<uint32_t>(instanceID);
        return size_t((id >> 1) ^ (id >> 17) ^ (id >> 27));
    }
};

struct ActivationMap
{
    typedef google::dense_hash_map<int32_t, ActivationEntry, ActivationMapHashFunctor, std::equal_to<int32_t>,
                                   ActivationMapAllocator<std::pair<const int32_t, ActivationEntry>>>
        Map;

    ActivationMap()
    {
        // Neither key is ever a file object's ID (those are positive).
        map.set_empty_key(-1);
        map.set_deleted_key(-2);
        // The hash spreads a file's runs of IDs without collisions, so the table may fill more
        // than the library's default of one half: a file's worth of entries takes half the memory.
        map.max_load_factor(0.8f);
    }

    Map map;
    // False only when no entry waits unrequested (set with every such entry, cleared by a scan
    // that found none), so that a load finishing with everything read skips the scan.
    bool mayHoldUnrequested = false;
};
