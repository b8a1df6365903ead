#pragma once
// The unused-asset collection: a mark-and-sweep over all live objects that destroys every object
// no longer reachable from the scene, the game managers, objects protected by hide flag 32 and,
// optionally, the managed heap. Objects from files keep their instance-ID mappings and can be read
// again later. Main thread only, while the loading thread waits.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"

class Object;
struct GarbageCollectorState;

// State passed to every MarkDependencies override.
struct GarbageCollectorThreadState
{
    void* managedLivenessHandle; // null when the managed heap does not take part
    GarbageCollectorState* state;
    dynamic_array<int32_t> stack; // entry indices still to visit
    int processedRootCount;
    float markingSeconds;
    RemapPPtrTransfer transfer; // marks every instance ID it is given

    explicit GarbageCollectorThreadState(GarbageCollectorState& collectorState);
};

// Marks the object of the ID when it is a candidate and not yet marked, and queues it for a visit
// of its fields when its class is followed.
void MarkInstanceIDDependency(int instanceID, GarbageCollectorThreadState& threadState);

// Whether the walk visits the fields of objects of exactly this class.
bool IsFollowedClassForGarbageCollection(int classID);

// Runs the whole collection on the main thread.
void UnloadUnusedAssets(bool includeManagedObjects);
