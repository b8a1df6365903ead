#include "Runtime/Serialization/UnloadUnused/UnloadUnusedAssets.h"
#include <atomic>
#include <functional>
#include <sparsehash/dense_hash_map>
#include "Runtime/Foundation/Containers/HashMapAllocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/ObjectModel/BaseObject/InstanceIDMap.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

namespace
{
// The word kept per live object.
enum : uint32_t
{
    kClassIDMask = (1u << 29) - 1, // bits 0-28
    kMarkedBit = 1u << 29,
    kPersistentBit = 1u << 30,
    kDontUnloadBit = 1u << 31 // the object's hide flag 32
};

typedef google::dense_hash_map<int32_t, int32_t, InstanceIDHashFunctor, std::equal_to<int32_t>,
                               HashMapAllocator<std::pair<const int32_t, int32_t>, kMemTempAllocId>>
    IndexOfInstanceIDMap;

const uint32_t kGarbageCollectionTransferFlags = 0x2002000;
}

struct GarbageCollectorState
{
    struct Entry
    {
        Object* object;
        uint32_t bits;

        int classID() const { return static_cast<int>(bits & kClassIDMask); }
        bool marked() const { return (bits & kMarkedBit) != 0; }
        bool persistent() const { return (bits & kPersistentBit) != 0; }
    };

    dynamic_array<Entry> objects;
    dynamic_array<int32_t> roots;
    std::atomic<int> rootCursor;
    IndexOfInstanceIDMap indexOfInstanceID;
    int objectCountBefore;
    bool includeManagedObjects;

    GarbageCollectorState()
        : objects(kMemTempAlloc), roots(kMemDynamicArray), rootCursor(0), objectCountBefore(0),
          includeManagedObjects(false)
    {
        indexOfInstanceID.set_empty_key(-1);
        indexOfInstanceID.set_deleted_key(-2);
    }

    // Marks an entry not marked yet and, when its class is followed, queues it for a visit of its
    // fields.
    void Mark(int index, dynamic_array<int32_t>& toVisit)
    {
        Entry& entry = objects[index];
        if (entry.marked())
            return;
        entry.bits |= kMarkedBit;
        if (IsFollowedClassForGarbageCollection(entry.classID()))
            toVisit.push_back(index);
    }
    // Marks an entry as a root: its fields are visited in the marking loop when it is followed.
    void MarkAsRoot(int index) { Mark(index, roots); }
};

namespace
{
// Marks every instance ID the transfer visits; the IDs themselves stay unchanged.
class MarkIDFunctor : public GenerateIDFunctor
{
public:
    explicit MarkIDFunctor(GarbageCollectorThreadState& threadState) : m_ThreadState(threadState) {}
    int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        MarkInstanceIDDependency(oldInstanceID, m_ThreadState);
        return oldInstanceID;
    }

private:
    GarbageCollectorThreadState& m_ThreadState;
};

int CountLiveObjects()
{
    const InstanceIdToObjectPtrHashMap* table = Object::GetInstanceIDTable();
    return table != nullptr ? static_cast<int>(table->size()) : 0;
}

float TicksToMilliseconds(TimeTicks ticks) { return static_cast<float>(TicksToNanoseconds(ticks)) * 1e-6f; }

void MarkObjectDependencies(int index, GarbageCollectorThreadState& threadState)
{
    const GarbageCollectorState::Entry entry = threadState.state->objects[index];
    Object* object = entry.object;
    const bool persistent = entry.persistent();
    // Classes with marking code of their own: mark what the object keeps alive directly instead
    // of walking its fields (those classes' subsystems, once built).

    if (entry.classID() == ClassID(MonoBehaviour) && threadState.managedLivenessHandle != nullptr)
    {
        if (persistent)
        {
            if (Kavri::Component* component = dynamic_pptr_cast<Kavri::Component>(object))
            {
                if (component->GetGameObjectPtr() != nullptr)
                    MarkInstanceIDDependency(component->GetGameObjectPtr()->GetInstanceID(), threadState);
            }
        }
        ScriptingHost& host = GetScriptingHost();
        MarkInstanceIDDependency(host.GetBehaviourScript(*object), threadState);
        host.LivenessFromBehaviour(*object, threadState.managedLivenessHandle);
        return;
    }

    // Every persistent pointer field of the object.
    object->VirtualRedirectTransfer(threadState.transfer);
}

void DrainStack(GarbageCollectorThreadState& threadState)
{
    while (!threadState.stack.empty())
    {
        const int index = threadState.stack.back();
        threadState.stack.pop_back();
        MarkObjectDependencies(index, threadState);
    }
}

void ManagedObjectsReached(const int32_t* instanceIDs, int count, void* userData)
{
    GarbageCollectorThreadState& threadState = *static_cast<GarbageCollectorThreadState*>(userData);
    for (int i = 0; i < count; ++i)
        MarkInstanceIDDependency(instanceIDs[i], threadState);
}

void DestroyCollectedObjects(const dynamic_array<int32_t>& instanceIDs)
{
    if (instanceIDs.empty())
        return;
    // Batch deletion: out of the table in batches under the object-creation lock, freed on the
    // batch-deletion thread. The objects stay mapped to their files, so objects from files are
    // read again on the next dereference.
    DeleteObjectsByInstanceID(instanceIDs.data(), static_cast<int>(instanceIDs.size()));
}
}

GarbageCollectorThreadState::GarbageCollectorThreadState(GarbageCollectorState& collectorState)
    : managedLivenessHandle(nullptr), state(&collectorState), stack(kMemDynamicArray), processedRootCount(0),
      markingSeconds(0.0f), transfer(static_cast<TransferInstructionFlags>(kGarbageCollectionTransferFlags), false)
{
}

bool IsFollowedClassForGarbageCollection(int classID)
{
    switch (classID)
    {
        case ClassID(Texture):
        case ClassID(Texture2D):
        case ClassID(Mesh):
        case ClassID(TagManager):
        case ClassID(RenderTexture):
        case ClassID(Cubemap):
        case ClassID(MonoScript):
        case ClassID(Texture3D):
        case ClassID(AssetBundle):
        case ClassID(ResourceManager):
        case ClassID(NetworkManager):
        case ClassID(PreloadData):
        case ClassID(WebCamTexture):
        case ClassID(SparseTexture): return false;
        default: return true;
    }
}

void MarkInstanceIDDependency(int instanceID, GarbageCollectorThreadState& threadState)
{
    if (instanceID == 0)
        return;
    GarbageCollectorState& state = *threadState.state;
    IndexOfInstanceIDMap::const_iterator found = state.indexOfInstanceID.find(instanceID);
    if (found != state.indexOfInstanceID.end())
        state.Mark(found->second, threadState.stack);
}

namespace
{
// What the collection makes of a live object before marking.
enum class LiveObjectRole
{
    kCandidate, // collected unless marked from a root
    kRoot,      // kept, and its references mark what they reach
    kSurvivor   // kept, and left out of the collection
};

LiveObjectRole RoleOfLiveObject(const GarbageCollectorState::Entry& entry)
{
    const int classID = entry.classID();
    const bool persistent = entry.persistent();
    const bool dontUnload = (entry.bits & kDontUnloadBit) != 0;
    // Scene objects are never collected; what their components reference is kept by the
    // components, which are roots.
    if (!persistent && (Object::IsDerivedFromClassID(classID, ClassID(GameObject)) ||
                        Object::IsDerivedFromClassID(classID, ClassID(Transform))))
        return LiveObjectRole::kSurvivor;
    if (!persistent && classID == ClassID(MonoBehaviour))
    {
        Kavri::Component* component = dynamic_pptr_cast<Kavri::Component>(entry.object);
        return (component != nullptr && component->GetGameObjectPtr() != nullptr) || dontUnload
                   ? LiveObjectRole::kRoot
                   : LiveObjectRole::kCandidate;
    }
    if (!persistent && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return LiveObjectRole::kRoot;
    if (classID == ClassID(AssetBundle))
        return LiveObjectRole::kSurvivor;
    return dontUnload ? LiveObjectRole::kRoot : LiveObjectRole::kCandidate;
}

void CollectLiveObjects(GarbageCollectorState& state)
{
    // The object model's walk over its live objects, not the table's buckets, which are far more.
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(ClassID(Object), &live);
    state.objects.reserve(live.size());
    for (Object* object : live)
    {
        GarbageCollectorState::Entry entry;
        entry.object = object;
        entry.bits = static_cast<uint32_t>(object->GetClassID()) & kClassIDMask;
        if (object->IsPersistent())
            entry.bits |= kPersistentBit;
        if (object->TestHideFlag(kDontUnloadUnusedAsset))
            entry.bits |= kDontUnloadBit;
        state.objects.push_back(entry);
    }
}

// FindLiveObjects: every live object, then roots chosen and what survives anyway dropped.
void FindLiveObjects(GarbageCollectorState& state)
{
    CollectLiveObjects(state);
    size_t count = state.objects.size();
    for (size_t i = 0; i < count;)
    {
        const LiveObjectRole role = RoleOfLiveObject(state.objects[i]);
        if (role == LiveObjectRole::kSurvivor)
        {
            // Entries after i are not processed yet, so no root index refers to the moved one.
            state.objects[i] = state.objects[count - 1];
            --count;
            continue;
        }
        if (role == LiveObjectRole::kRoot)
            state.MarkAsRoot(static_cast<int>(i));
        ++i;
    }
    state.objects.resize_uninitialized(count);
}

// CreateObjectMapping: only the candidates (unmarked entries) can be found by ID.
void CreateObjectMapping(GarbageCollectorState& state)
{
    state.indexOfInstanceID.resize(state.objects.size() * 2);
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        if (!state.objects[i].marked())
            state.indexOfInstanceID[state.objects[i].object->GetInstanceID()] = static_cast<int32_t>(i);
    }
}

void MarkManagersAsRoots(GarbageCollectorState& state)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        IndexOfInstanceIDMap::const_iterator found = state.indexOfInstanceID.find(manager->GetInstanceID());
        if (found != state.indexOfInstanceID.end())
            state.MarkAsRoot(found->second);
    }
}

// Visits every root's fields and everything they reach, the managed statics' reach first.
void MarkFromRoots(GarbageCollectorThreadState& threadState)
{
    GarbageCollectorState& state = *threadState.state;
    const TimeTicks markStart = GetHighResolutionTicks();
    DrainStack(threadState);
    for (;;)
    {
        const int rootIndex = state.rootCursor.fetch_sub(1) - 1;
        if (rootIndex < 0)
            break;
        MarkObjectDependencies(state.roots[rootIndex], threadState);
        ++threadState.processedRootCount;
        DrainStack(threadState);
    }
    threadState.markingSeconds += static_cast<float>(TicksToNanoseconds(ElapsedHighResolutionTicks(markStart))) * 1e-9f;
}

// MarkObjects: the managers and the chosen roots, and with the managed heap what it reaches.
void MarkObjects(GarbageCollectorState& state)
{
    MarkManagersAsRoots(state);

    GarbageCollectorThreadState threadState(state);
    MarkIDFunctor markFunctor(threadState);
    threadState.transfer.SetGenerateIDFunctor(&markFunctor);
    threadState.stack.reserve(state.objects.size());
    state.rootCursor.store(static_cast<int>(state.roots.size()));

    ScriptingHost& host = GetScriptingHost();
    if (state.includeManagedObjects)
    {
        threadState.managedLivenessHandle =
            host.BeginLivenessWalk(static_cast<int>(state.objects.size()), &ManagedObjectsReached, &threadState);
        if (threadState.managedLivenessHandle != nullptr)
            host.LivenessFromStatics(threadState.managedLivenessHandle);
    }
    MarkFromRoots(threadState);
    if (threadState.managedLivenessHandle != nullptr)
        host.EndLivenessWalk(threadState.managedLivenessHandle);
}

// DeleteObjects: every unmarked entry, its behaviours' teardown callbacks run first.
void DeleteObjects(GarbageCollectorState& state)
{
    dynamic_array<int32_t> unused(kMemTempAlloc);
    dynamic_array<int32_t> behaviours(kMemTempAlloc);
    for (const GarbageCollectorState::Entry& entry : state.objects)
    {
        if (entry.marked())
            continue;
        unused.push_back(entry.object->GetInstanceID());
        if (entry.classID() == ClassID(MonoBehaviour))
            behaviours.push_back(entry.object->GetInstanceID());
    }
    ScriptingHost& host = GetScriptingHost();
    for (int32_t instanceID : behaviours)
    {
        if (Object* behaviour = Object::IDToPointer(instanceID))
            host.RunTeardownCallbacks(*behaviour);
    }
    // The entries hold raw pointers that deletion invalidates; only IDs are used from here on.
    state.objects.clear();
    DestroyCollectedObjects(unused);
}

// Runs one phase of the collection on the state; its time in milliseconds.
float TimedPhase(void (*phase)(GarbageCollectorState&), GarbageCollectorState& state)
{
    const TimeTicks phaseStart = GetHighResolutionTicks();
    phase(state);
    return TicksToMilliseconds(ElapsedHighResolutionTicks(phaseStart));
}
} // namespace

void UnloadUnusedAssets(bool includeManagedObjects)
{
    const TimeTicks totalStart = GetHighResolutionTicks();
    GarbageCollectorState state;
    state.includeManagedObjects = includeManagedObjects;
    state.objectCountBefore = CountLiveObjects();

    const float findLiveObjectsMs = TimedPhase(&FindLiveObjects, state);
    const float createObjectMappingMs = TimedPhase(&CreateObjectMapping, state);
    const float markObjectsMs = TimedPhase(&MarkObjects, state);
    if (CountLiveObjects() != state.objectCountBefore)
        ErrorString(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    const float deleteObjectsMs = TimedPhase(&DeleteObjects, state);

    const int countAfter = CountLiveObjects();
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                   state.objectCountBefore - countAfter, countAfter);
    printf_console(
        "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
        TicksToMilliseconds(ElapsedHighResolutionTicks(totalStart)), findLiveObjectsMs, createObjectMappingMs,
        markObjectsMs, deleteObjectsMs);
}
