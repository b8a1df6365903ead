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

// What the collection needs of the scripting host, which sits above it (InstallScriptingGlueHooks
// fills every entry). Null entries take the generic path.
struct UnloadUnusedAssetsHooks
{
    // Managed liveness: begin (object count, callback receiving reached engine objects' instance
    // IDs, user data) -> handle (null: the managed heap does not take part); from statics; from
    // one behaviour's managed roots; end.
    void* (*livenessBegin)(int objectCount, void (*reached)(const int32_t* instanceIDs, int count, void* userData),
                           void* userData);
    void (*livenessFromStatics)(void* handle);
    void (*livenessFromBehaviour)(Object* behaviour, void* handle);
    void (*livenessEnd)(void* handle);
    // The behaviour's script instance ID (0 when none).
    int (*getBehaviourScript)(Object* behaviour);
    // Runs a behaviour's script teardown callbacks before it is destroyed.
    void (*runTeardownCallbacks)(Object* behaviour);
};
void SetUnloadUnusedAssetsHooks(const UnloadUnusedAssetsHooks* hooks);
