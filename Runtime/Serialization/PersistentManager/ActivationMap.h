#pragma once
// The persistent manager's activation map: produced objects waiting to be registered and
// awoken, by instance ID. Guarded by the integration mutex. Internal to the persistent manager.
#include <cstdint>
#include <functional>
#include <sparsehash/dense_hash_map>
#include "Runtime/Foundation/Containers/DenseHashMapRoom.h"
#include "Runtime/Foundation/Containers/HashMapAllocator.h"
#include "Runtime/Foundation/Hash/ConsecutiveKeyHash.h"
#include "Runtime/ObjectModel/BaseObject/InstanceIDMap.h"

class Object;

// A value of the activation map: a produced object waiting to be registered and awoken.
struct ActivationEntry
{
    Object* object = nullptr; // first, so that the entry packs into 16 bytes
    int32_t instanceID = 0;
    bool complete = false;      // read and AwakeFromLoadThreaded has run
    bool readRequested = false; // some load has taken responsibility for reading it
};

// The IDs that meet in the activation map are runs of consecutive even numbers (a file's objects
// get base + 2 * local identifier, or the next free IDs one after another). Halved, they are
// consecutive keys: producing, reading, moving and awakening a file's objects then walk the
// table nearly in order instead of missing the cache on every object.
struct ActivationMapHashFunctor
{
    size_t operator()(int32_t instanceID) const { return HashConsecutiveKeys(static_cast<uint32_t>(instanceID) >> 1); }
};

struct ActivationMap
{
    typedef google::dense_hash_map<int32_t, ActivationEntry, ActivationMapHashFunctor, std::equal_to<int32_t>,
                                   HashMapAllocator<std::pair<const int32_t, ActivationEntry>, kMemSerializationId>>
        Map;

    ActivationMap()
    {
        // Neither key is ever a file object's ID (those are positive).
        map.set_empty_key(-1);
        map.set_deleted_key(-2);
        // Filled and emptied once per load: it keeps its buckets (see ReserveDenseHashMap).
        map.set_resizing_parameters(0.0f, 0.5f);
    }

    // Every insertion, removal and clearing goes through these, so that the deleted buckets
    // are counted.
    ActivationEntry& Insert(int32_t instanceID, const ActivationEntry& entry)
    {
        ReserveDenseHashMap(map, erasedSinceCleared, 1);
        return map.insert(std::make_pair(instanceID, entry)).first->second;
    }
    void Erase(Map::iterator entry)
    {
        map.erase(entry);
        erasedSinceCleared++;
    }
    void Reserve(size_t count) { ReserveDenseHashMap(map, erasedSinceCleared, count); }
    void Clear() { ClearDenseHashMap(map, erasedSinceCleared); }

    Map map;
    size_t erasedSinceCleared = 0;
    // False only when no entry waits unrequested (set with every such entry, cleared by a scan
    // that found none), so that a load finishing with everything read skips the scan.
    bool mayHoldUnrequested = false;
};
