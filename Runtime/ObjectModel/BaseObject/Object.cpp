#include "Runtime/ObjectModel/BaseObject/Object.h"
#include <algorithm>
#include <atomic>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/InstanceIDMap.h"
#include "Runtime/ObjectModel/BaseObject/PersistentObjectHooks.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistryTables.h"

InstanceIdToObjectPtrHashMap* Object::ms_IDToPointer = nullptr;

namespace
{
// Run-time instance IDs: each allocation subtracts 2 and hands out the new value, so the first
// run-time object gets -12. DoneLoadingManagers moves the counter to -10000.
int s_RuntimeIDCounter = -10;
const int kRuntimeIDCounterAfterManagers = -10000;

bool s_DisableImmediateDestruction = false;

// Constructed on first use (at the latest by the object model's start-up step) and destroyed
// at exit, after every user.
EngineMutex& GetObjectCreationMutex()
{
    static EngineMutex mutex;
    return mutex;
}

} // namespace

// Every object that has an entry in the instance-ID table, in no particular order; each knows
// its place (m_LiveIndex), so removal swaps the last one into the gap. Walks over the live
// objects go through this list: the table's buckets outnumber the objects by far. It lives and
// changes with the table, under the same rules, and keeps room for as many objects as the
// table has before it grows, so it moves its storage only where the table rehashes anyway.
class TabledObjectList
{
public:
    static dynamic_array<Object*>* s_Objects;

    static void Add(Object* object)
    {
        object->m_LiveIndex = static_cast<int32_t>(s_Objects->size());
        s_Objects->push_back(object);
    }

    static void Remove(Object* object)
    {
        dynamic_array<Object*>& list = *s_Objects;
        const int32_t index = object->m_LiveIndex;
        if (index < 0 || static_cast<size_t>(index) >= list.size() || list[index] != object)
            return;
        Object* last = list.back();
        list[index] = last;
        last->m_LiveIndex = index;
        list.pop_back();
        object->m_LiveIndex = -1;
    }
};

dynamic_array<Object*>* TabledObjectList::s_Objects = nullptr;

namespace
{
InstanceIdToObjectPtrHashMap& GetOrCreateIDTable()
{
    if (Object::ms_IDToPointer == nullptr)
    {
        Object::ms_IDToPointer = KAVRI_NEW(InstanceIdToObjectPtrHashMap, kMemBaseObject)();
        TabledObjectList::s_Objects = KAVRI_NEW(dynamic_array<Object*>, kMemBaseObject)(kMemBaseObject);
    }
    InstanceIdToObjectPtrHashMap& table = *Object::ms_IDToPointer;
    const size_t tableRoom = size_t(float(table.bucket_count()) * table.max_load_factor());
    if (TabledObjectList::s_Objects->capacity() < tableRoom)
        TabledObjectList::s_Objects->reserve(tableRoom);
    return table;
}

// The smallest and largest IDs ever put into the table (only widened, under the same lock as
// the table). Loading asks for IDs it has just handed out, which lie beyond every registered
// one: those are answered without touching the table, whose scattered buckets would miss the
// cache, and without the object-creation lock. An insertion that happened before a query is
// always seen by it (the bounds are atomic); one still in progress may or may not be.
std::atomic<int> s_SmallestInsertedID{0};
std::atomic<int> s_LargestInsertedID{0};

bool NeverInserted(int instanceID)
{
    return instanceID > s_LargestInsertedID.load(std::memory_order_relaxed) ||
           instanceID < s_SmallestInsertedID.load(std::memory_order_relaxed);
}

Object* LookUpInstanceID(int instanceID)
{
    const InstanceIdToObjectPtrHashMap* table = Object::ms_IDToPointer;
    if (instanceID == 0 || table == nullptr || NeverInserted(instanceID))
        return nullptr;
    InstanceIdToObjectPtrHashMap::const_iterator found = table->find(instanceID);
    return found != table->end() ? found->second : nullptr;
}

// An ID that is already in the table keeps its first object.
void InsertIntoTable(Object* object)
{
    const int instanceID = object->GetInstanceID();
    // The bounds widen before the entry is added.
    if (instanceID > s_LargestInsertedID.load(std::memory_order_relaxed))
        s_LargestInsertedID.store(instanceID, std::memory_order_relaxed);
    if (instanceID < s_SmallestInsertedID.load(std::memory_order_relaxed))
        s_SmallestInsertedID.store(instanceID, std::memory_order_relaxed);
    if (GetOrCreateIDTable().Add(instanceID, object))
        TabledObjectList::Add(object);
}

// The object model's start-up step: the class registry's tables and the instance-ID table.
void InitializeObjectModel()
{
    GetObjectCreationMutex();
    CreateClassRegistryTables();
    GetOrCreateIDTable();
}

void CleanupObjectModel()
{
    KAVRI_DELETE(Object::ms_IDToPointer, kMemBaseObject);
    Object::ms_IDToPointer = nullptr;
    KAVRI_DELETE(TabledObjectList::s_Objects, kMemBaseObject);
    TabledObjectList::s_Objects = nullptr;
    s_SmallestInsertedID.store(0, std::memory_order_relaxed);
    s_LargestInsertedID.store(0, std::memory_order_relaxed);
    DestroyClassRegistryTables();
}

RegisterRuntimeInitializeAndCleanup s_ObjectModelInitializeAndCleanup(InitializeObjectModel, CleanupObjectModel, 0);

// --- The seam to the persistent manager (defaults: nothing is loaded) ---
Object* DefaultReadObject(int) { return nullptr; }
bool DefaultIsObjectAvailable(int) { return false; }
void DefaultMakeObjectUnpersistent(int, UnpersistMode) {}
Object* DefaultFindCompletedInActivationMap(int) { return nullptr; }
Object* DefaultFindObjectThreadSafe(int instanceID) { return Object::IDToPointerThreadSafe(instanceID); }

const PersistentObjectHooks kDefaultPersistentObjectHooks = {
    DefaultReadObject, DefaultIsObjectAvailable, DefaultMakeObjectUnpersistent, DefaultFindCompletedInActivationMap,
    DefaultFindObjectThreadSafe};
PersistentObjectHooks s_PersistentObjectHooks = kDefaultPersistentObjectHooks;

template<class T> void TakeHook(T& slot, T hook, T fallback) { slot = hook != nullptr ? hook : fallback; }
} // namespace

void SetPersistentObjectHooks(const PersistentObjectHooks* hooks)
{
    const PersistentObjectHooks& d = kDefaultPersistentObjectHooks;
    if (hooks == nullptr)
    {
        s_PersistentObjectHooks = d;
        return;
    }
    PersistentObjectHooks& s = s_PersistentObjectHooks;
    TakeHook(s.readObject, hooks->readObject, d.readObject);
    TakeHook(s.isObjectAvailable, hooks->isObjectAvailable, d.isObjectAvailable);
    TakeHook(s.makeObjectUnpersistent, hooks->makeObjectUnpersistent, d.makeObjectUnpersistent);
    TakeHook(s.findCompletedInActivationMap, hooks->findCompletedInActivationMap, d.findCompletedInActivationMap);
    TakeHook(s.findObjectThreadSafe, hooks->findObjectThreadSafe, d.findObjectThreadSafe);
}

const PersistentObjectHooks& GetPersistentObjectHooks() { return s_PersistentObjectHooks; }

// --- Object ---

Object::Object(MemLabelId label, ObjectCreationMode /*mode*/)
    : m_InstanceID(0),
      // The label in bits 0-11; flags clear. The class ID (bits 21-31) is cached at registration.
      m_Bits(static_cast<uint32_t>(label.identifier) & kLabelMask), m_EventIndex(nullptr), m_GCHandle(0),
      m_LiveIndex(-1), m_CachedScriptingObject(nullptr)
{
}

Object::~Object() {}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Bits |= kPersistentBit;
    else
        m_Bits &= ~kPersistentBit;
}

void Object::SetHideFlagsObjectOnly(int flags)
{
    m_Bits = (m_Bits & ~(static_cast<uint32_t>(kHideFlagsAll) << kHideFlagsShift)) |
             ((static_cast<uint32_t>(flags) & kHideFlagsAll) << kHideFlagsShift);
}

void Object::SetTemporaryFlags(int flags)
{
    if (flags & 1)
        m_Bits |= kTemporaryBit;
    else
        m_Bits &= ~kTemporaryBit;
}

void Object::CalculateCachedClassID()
{
    const uint32_t classID = static_cast<uint32_t>(GetClassIDVirtualInternal()) & 0x7FFu;
    m_Bits = (m_Bits & ((1u << kClassIDShift) - 1u)) | (classID << kClassIDShift);
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    ScriptingHost& host = GetScriptingHost();
    if (object != nullptr)
    {
        // A wrapper that is replaced lets go of its handle first, so no handle is leaked.
        if (m_CachedScriptingObject != nullptr && m_CachedScriptingObject != object)
            SetCachedScriptingObject(nullptr);
        if (m_CachedScriptingObject == object)
            return;
        m_GCHandle = host.NewStrongHandle(object);
        m_CachedScriptingObject = object;
        return;
    }
    if (m_CachedScriptingObject == nullptr)
        return;
    host.SetWrapperCachedPtr(m_CachedScriptingObject, nullptr);
    host.FreeHandle(m_GCHandle);
    m_GCHandle = 0;
    m_CachedScriptingObject = nullptr;
}

// --- Instance IDs ---

void Object::AllocateAndAssignInstanceID(Object* object)
{
    EngineMutex::AutoLock lock(GetObjectCreationMutex());
    AllocateAndAssignInstanceIDNoLock(object);
}

void Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    s_RuntimeIDCounter -= 2;
    object->m_InstanceID = s_RuntimeIDCounter;
    object->CalculateCachedClassID();
    InsertIntoTable(object);
}

void Object::RegisterInstanceID(Object* object)
{
    EngineMutex::AutoLock lock(GetObjectCreationMutex());
    RegisterInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    // Objects from Produce already carry their class; the loading thread may be reading it while
    // the main thread registers the object, so it is only written when it is still missing.
    if (object->GetClassID() == 0)
        object->CalculateCachedClassID();
    InsertIntoTable(object);
}

void Object::DoneLoadingManagers()
{
    if (s_RuntimeIDCounter > kRuntimeIDCounterAfterManagers)
        s_RuntimeIDCounter = kRuntimeIDCounterAfterManagers;
}

Object* Object::IDToPointer(int instanceID) { return LookUpInstanceID(instanceID); }

Object* Object::IDToPointerNoThreadCheck(int instanceID) { return LookUpInstanceID(instanceID); }

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    if (NeverInserted(instanceID))
        return nullptr;
    EngineMutex::AutoLock lock(GetObjectCreationMutex());
    return LookUpInstanceID(instanceID);
}

void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    EngineMutex::AutoLock lock(GetObjectCreationMutex());
    for (int i = 0; i < count; ++i)
    {
        if (LookUpInstanceID(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

namespace
{
template<class Visitor> void ForEachLiveObjectDerivedFrom(int classID, Visitor visit)
{
    if (TabledObjectList::s_Objects == nullptr)
        return;
    for (Object* object : *TabledObjectList::s_Objects)
    {
        if (object->IsDerivedFrom(classID))
            visit(object);
    }
}

bool LessByInstanceID(const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); }

template<class Container> int CollectObjectsOfType(int classID, Container* result, bool sorted)
{
    int count = 0;
    const size_t firstNew = result != nullptr ? result->size() : 0;
    ForEachLiveObjectDerivedFrom(classID, [&](Object* object) {
        ++count;
        if (result != nullptr)
            result->push_back(object);
    });
    if (result != nullptr && sorted)
        std::sort(result->begin() + firstNew, result->end(), LessByInstanceID);
    return count;
}
} // namespace

int Object::FindObjectsOfType(int classID, dynamic_array<Object*>* result, bool sorted)
{
    return CollectObjectsOfType(classID, result, sorted);
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* result, bool sorted)
{
    return CollectObjectsOfType(classID, result, sorted);
}

int Object::FindAllDerivedObjects(int classID, dynamic_array<int>* result, bool sorted)
{
    int count = 0;
    const size_t firstNew = result != nullptr ? result->size() : 0;
    ForEachLiveObjectDerivedFrom(classID, [&](Object* object) {
        ++count;
        if (result != nullptr)
            result->push_back(object->GetInstanceID());
    });
    if (result != nullptr && sorted)
        std::sort(result->begin() + firstNew, result->end());
    return count;
}

// --- Destruction ---

void DetachObjectBeforeDelete(Object* object)
{
    if (object->m_EventIndex != nullptr)
    {
        object->InvokeEvent(kWillDestroyEvent);
        object->ClearEvents();
    }

    // Only the object's own entry goes: a second object registered under an ID that was already
    // taken never got an entry, and destroying it must not make the first one unreachable.
    if (Object::ms_IDToPointer != nullptr && object->m_InstanceID != 0)
    {
        InstanceIdToObjectPtrHashMap::iterator found = Object::ms_IDToPointer->find(object->m_InstanceID);
        if (found != Object::ms_IDToPointer->end() && found->second == object)
        {
            Object::ms_IDToPointer->Remove(found);
            TabledObjectList::Remove(object);
        }
    }

    object->MainThreadCleanup();
    object->m_InstanceID = 0;

    if (object->m_CachedScriptingObject != nullptr)
    {
        GetScriptingHost().SetWrapperInstanceID(object->m_CachedScriptingObject, 0);
        object->SetCachedScriptingObject(nullptr);
    }
}

void DeleteDetachedObject(Object* object)
{
    const MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    free_alloc_internal(object, label);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        GetPersistentObjectHooks().makeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);

    EngineMutex::AutoLock lock(GetObjectCreationMutex());
    DetachObjectBeforeDelete(object);
    DeleteDetachedObject(object);
}

void UnpersistAndDestroyObject(int instanceID)
{
    GetPersistentObjectHooks().makeObjectUnpersistent(instanceID, kDontDestroyFromFile);

    EngineMutex::AutoLock lock(GetObjectCreationMutex());
    Object* object = LookUpInstanceID(instanceID);
    if (object == nullptr)
        return;
    DetachObjectBeforeDelete(object);
    DeleteDetachedObject(object);
}

void SetDisableImmediateDestruction(bool disable) { s_DisableImmediateDestruction = disable; }

bool GetDisableImmediateDestruction() { return s_DisableImmediateDestruction; }

bool IsObjectAvailable(int instanceID)
{
    if (LookUpInstanceID(instanceID) != nullptr)
        return true;
    return GetPersistentObjectHooks().isObjectAvailable(instanceID);
}

void LockObjectCreation() { GetObjectCreationMutex().Lock(); }

void UnlockObjectCreation() { GetObjectCreationMutex().Unlock(); }
