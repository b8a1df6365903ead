#pragma once
// Object: the base of every engine object (game objects, components, assets, managers).
//
// An object is named across the engine by its instance ID: 0 is "no object", positive IDs name
// objects of serialized files (handed out by the persistent manager), negative even IDs name
// objects created at run time (-12, -14, ... and from -10002 down once the global managers are
// loaded). One global table maps live IDs to objects; the class registry (class IDs, names,
// bases, factories and the derived-from matrix) lives beside it as static members.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/BaseObject/ObjectDefines.h"
#include "Runtime/ObjectModel/Scripting/ScriptingTypes.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"

// The transfer kinds an object is transferred with (defined by the serialization library).
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;

struct EventEntry;
class InstanceIdToObjectPtrHashMap;

// Why AwakeFromLoad runs; the values are bits that combine (loaded from file = 1 | 2).
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0, // created, reset or changed in place
    kDidLoadFromDisk = 1,
    kDidLoadThreaded = 2,
    kLoadedFromFileAwakeFromLoad = 3,  // every object the persistent manager loads
    kCreatedFromCodeAwakeFromLoad = 4, // instantiation and components added from code
    kActivateAwakeFromLoad = 8,        // a game object became active in the hierarchy
    kAnimationAwakeFromLoad = 16       // the animation system wrote animated values into the object
};

// The six hide-flag bits (bits 14-19 of the packed word).
enum HideFlags
{
    kHideFlagsNone = 0,
    kHideInHierarchy = 1,
    kHideInInspector = 2,
    kDontSaveInEditor = 4,
    kNotEditable = 8,
    kDontSaveInBuild = 16,
    kDontUnloadUnusedAsset = 32,
    kHideFlagsAll = 63
};

// Codes an object's event list is invoked with.
enum ObjectEventCode
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2, // sent by DetachObjectBeforeDelete
    kAnimatorBindingsClearedEvent = 3
};

// A subscriber of an object's event list: (user data given at subscription, the object, code).
typedef void ObjectEventCallback(void* userData, Object* sender, int eventCode);

class Object
{
public:
    // The registration record of a class.
    struct RTTI
    {
        typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);

        RTTI* base;               // null for Object
        FactoryFunction* factory; // null for Object; returns null for abstract classes
        int classID;
        KavriStr className;
        int size; // bytes of one object
        bool isAbstract;
        bool isSealed; // no class derives from it
    };
    typedef RTTI::FactoryFunction FactoryFunction;

    // Object's own identity (it has no factory and is abstract).
    typedef Object Super;
    static int GetClassIDStatic() { return ClassID(Object); }
    static const char* GetClassStringStatic() { return "Object"; }
    static const char* GetTypeString() { return "Object"; }
    static const char* GetPPtrTypeString() { return "PPtr<Object>"; }
    static constexpr bool kIsAbstractClass = true;
    static constexpr bool kIsSealedClass = false;
    static Object* PRODUCE(MemLabelId, ObjectCreationMode) { return nullptr; }

    Object(MemLabelId label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // --- Virtual operations, in slot order (subclasses keep this order and append their own) ---
    virtual ~Object();
    // Clean-up that must run on the main thread before the object goes.
    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    // The part of awakening that may run on the loading thread.
    virtual void AwakeFromLoadThreaded() {}
    // Repairs inconsistent serialized state.
    virtual void CheckConsistency() {}
    // Makes the links between loaded objects agree, on every object of a loaded batch before
    // any of it wakes, whatever the file said: after it no link leads to an object that does not
    // link back or is not of the linked class, and no chain of links loops.
    virtual void RepairLoadedLinks() {}
    virtual void Reset() {}
    // A reset that takes the owning game object into account.
    virtual void SmartReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    virtual void SetHideFlags(int flags) { SetHideFlagsObjectOnly(flags); }
    virtual size_t GetRuntimeMemorySize() const { return 0; }

protected:
    // The class ID of the most derived class; every registered class overrides it.
    virtual int GetClassIDVirtualInternal() const { return ClassID(Object); }

public:
    // With a managed object: holds it through a new strong GC handle. With null: unlinks the
    // cached wrapper (both ways) and frees the handle.
    virtual void SetCachedScriptingObject(ScriptingObjectPtr object);
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }

    // The seven transfer operations; each class routes them to its Transfer body.
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
    virtual void VirtualRedirectTransfer(ProxyTransfer&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}

    // Object transfers no field of its own.
    template<class TransferFunction> void Transfer(TransferFunction&) {}

    // --- Identity and the packed word ---
    int GetInstanceID() const { return m_InstanceID; }
    bool IsInstanceIDCreated() const { return m_InstanceID != 0; }
    // The class ID cached at registration (0 before the object was registered).
    int GetClassID() const { return static_cast<int>(m_Bits >> kClassIDShift); }
    MemLabelId GetMemoryLabel() const { return MemLabelId(static_cast<MemLabelIdentifier>(m_Bits & kLabelMask)); }
    // Set while the object belongs to a file of the persistent manager.
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);

    int GetHideFlags() const { return static_cast<int>((m_Bits >> kHideFlagsShift) & kHideFlagsAll); }
    // True when every bit of the mask is set.
    bool TestHideFlag(int mask) const { return (GetHideFlags() & mask) == mask; }
    // True when any bit of the mask is set.
    bool TestHideFlagAny(int mask) const { return (GetHideFlags() & mask) != 0; }
    // Stores the low six bits of flags; nothing else changes (see the virtual SetHideFlags).
    void SetHideFlagsObjectOnly(int flags);

    int GetTemporaryFlags() const { return (m_Bits & kTemporaryBit) != 0 ? 1 : 0; }
    void SetTemporaryFlags(int flags);

    // Whether this object's class is, or derives from, the class.
    bool IsDerivedFrom(int baseClassID) const { return IsDerivedFromClassID(GetClassID(), baseClassID); }
    template<class T> bool IsDerivedFrom() const { return IsDerivedFrom(T::GetClassIDStatic()); }

    // The registered name of the object's class.
    const KavriStr& GetClassName() const { return ClassIDToString(GetClassID()); }
    void SetNameCpp(const KavriStr& name) { SetName(name.c_str()); }

    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    ScriptingGCHandle GetGCHandle() const { return m_GCHandle; }

    // --- Event list (nodes from the shared "EventManager" pool; main thread only; defined with
    // the pool in Events/EventManager.cpp) ---
    // Puts a new (callback, user data) node at the front; adding a pair twice makes two nodes.
    void AddEvent(ObjectEventCallback* callback, void* userData);
    // Unlinks the first node from the front that matches both; no match does nothing.
    void RemoveEvent(ObjectEventCallback* callback, void* userData);
    bool HasEvent(ObjectEventCallback* callback, void* userData) const;
    // Calls every node front to back; a callback may remove its own node.
    void InvokeEvent(int eventCode);
    // Returns every node to the pool; the list is empty afterwards.
    void ClearEvents();
    bool HasAnyEvent() const { return m_EventIndex != nullptr; }

    // --- Instance IDs and the instance-ID table ---
    // Takes the next run-time instance ID, caches the class ID and enters the object in the
    // table (under the object-creation lock / without it).
    static void AllocateAndAssignInstanceID(Object* object);
    static void AllocateAndAssignInstanceIDNoLock(Object* object);
    // Enters an object whose instance ID was already set (objects from files); an ID that is
    // already present keeps its first object.
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // Moves the run-time counter to -10000 when it is still above it.
    static void DoneLoadingManagers();

    // The live object of an ID, or null (0, unknown IDs, no table). Main thread: no lock.
    static Object* IDToPointer(int instanceID);
    static Object* IDToPointerNoThreadCheck(int instanceID);
    // The same under the object-creation lock, for other threads.
    static Object* IDToPointerThreadSafe(int instanceID);
    // Sets to 0 every ID of the array whose object is in the table.
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);

    // Appends every live object whose class derives from the class and returns how many there
    // are; with sorted, the array is ordered by ascending instance ID. A null array only counts.
    // The walk visits a compact list of the objects in the instance-ID table, so it costs what
    // lives, not the table's buckets (of which there are 131072 however few objects live).
    static int FindObjectsOfType(int classID, dynamic_array<Object*>* result, bool sorted = false);
    static int FindObjectsOfType(int classID, std::vector<Object*>* result, bool sorted = false);
    // The same, collecting instance IDs.
    static int FindAllDerivedObjects(int classID, dynamic_array<int>* result, bool sorted = false);

    // Test and tool access to the table (null before start-up and after clean-up).
    static InstanceIdToObjectPtrHashMap* GetInstanceIDTable() { return ms_IDToPointer; }

    // --- Class registry ---
    // Enters a class; an ID that already has a record is left alone without a message.
    static void RegisterClass(int classID, int baseClassID, const char* name, int size, FactoryFunction* factory,
                              bool isAbstract, bool isSealed);
    // Enters class 0 ("Object", no base, no factory, abstract).
    static void RegisterClass();

    // Calls every register callback in ascending class-ID order and builds the derived-from matrix.
    static void InitializeAllClasses();
    // Initialize / post-initialize callbacks, ascending class-ID order.
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    // Clean-up callbacks, ascending class-ID order, then frees the callback table.
    static void CleanupAllClasses();

    static RTTI* ClassIDToRTTI(int classID);
    // The registered name, or a shared empty string for an unregistered ID.
    static const KavriStr& ClassIDToString(int classID);
    // The class with exactly that name (case-sensitive), or -1.
    static int StringToClassID(const KavriStr& name);
    static int StringToClassID(const char* name);
    // The base class ID; 0 for Object and for unregistered IDs.
    static int GetSuperClassID(int classID);
    static bool IsClassIDSealed(int classID);
    static bool IsValidClassID(int classID) { return classID >= 0 && classID < ms_MaxClassID; }
    // The derived-from matrix bit: false when either ID lies outside 0 .. 300.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID)
    {
        if (static_cast<unsigned>(derivedClassID) >= static_cast<unsigned>(ms_MaxClassID) ||
            static_cast<unsigned>(baseClassID) >= static_cast<unsigned>(ms_MaxClassID) ||
            ms_IsDerivedFromBitMap == nullptr)
            return false;
        const unsigned bit = static_cast<unsigned>(derivedClassID) * static_cast<unsigned>(ms_MaxClassID) +
                             static_cast<unsigned>(baseClassID);
        return (ms_IsDerivedFromBitMap[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Appends, in ascending order, every registered class derived from the base (the base
    // included), skipping abstract classes when asked.
    static void FindAllDerivedClasses(int baseClassID, std::vector<int>& result, bool onlyNonAbstract);
    static void FindAllDerivedClasses(int baseClassID, dynamic_array<int>& result, bool onlyNonAbstract);

    // Creates an object of a registered, non-abstract class: with a nonzero instance ID the
    // object takes it (and is registered as the mode says); with 0 it takes a new run-time ID.
    // Null for unknown or abstract classes (no ID is taken then). Neither Reset nor
    // AwakeFromLoad is called.
    static Object* Produce(int classID, int instanceID = 0, MemLabelId label = kMemBaseObject,
                           ObjectCreationMode mode = kCreationDefault);

    // The matrix and the bound of class IDs (301 once the classes are initialised).
    static int ms_MaxClassID;
    static uint32_t* ms_IsDerivedFromBitMap;
    // The instance-ID table; null before start-up and after clean-up (lookups treat it as empty).
    static InstanceIdToObjectPtrHashMap* ms_IDToPointer;

    // Set by the persistent manager (objects from files get their ID before registration).
    void SetInstanceIDForLoading(int instanceID) { m_InstanceID = instanceID; }
    // Stores GetClassIDVirtualInternal into the packed word.
    void CalculateCachedClassID();

    // The packed word's layout.
    enum : uint32_t
    {
        kLabelMask = 0xFFFu, // bits 0-11: the memory label identifier
        kTemporaryBit = 1u << 13,
        kHideFlagsShift = 14, // bits 14-19
        kPersistentBit = 1u << 20,
        kClassIDShift = 21 // bits 21-31: the cached class ID
    };

private:
    friend void DetachObjectBeforeDelete(Object* object);
    friend void DeleteDetachedObject(Object* object);
    friend class TabledObjectList;

    int32_t m_InstanceID;                       // 0 while the object has none
    uint32_t m_Bits;                            // see the layout above
    EventEntry* m_EventIndex;                   // first node of the event list, null when empty
    ScriptingGCHandle m_GCHandle;               // keeps the cached wrapper alive; 0 when none
    int32_t m_LiveIndex;                        // place in the list of tabled objects; -1 when not in it
    ScriptingObjectPtr m_CachedScriptingObject; // the managed wrapper, or null
};

// --- Destruction ---
// First step of every deletion: tells the event list (kWillDestroyEvent) and frees it, erases the
// ID from the table, runs MainThreadCleanup, clears the ID and unlinks the managed wrapper.
// Callers hold the object-creation lock (except when destroying game managers).
void DetachObjectBeforeDelete(Object* object);
// Second step: runs the destructor and frees the memory with the object's own label. May run on
// another thread; nothing can find a detached object.
void DeleteDetachedObject(Object* object);
// Both steps for one object (null does nothing); a persistent object is first made unpersistent
// in the persistent manager's destroy mode.
void DestroySingleObject(Object* object);
// Detaches an ID from its file, then destroys its object when it is in memory.
void UnpersistAndDestroyObject(int instanceID);
// A global flag physics and animation callbacks set while they run; the high-level destroy path
// defers destruction while it is set.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// True when the object is in the table, else what the persistent manager answers for the ID.
bool IsObjectAvailable(int instanceID);

// The object-creation lock (recursive) that guards the instance-ID table.
void LockObjectCreation();
void UnlockObjectCreation();

// Scoped object-creation lock.
struct AutoLockObjectCreation
{
    AutoLockObjectCreation() { LockObjectCreation(); }
    ~AutoLockObjectCreation() { UnlockObjectCreation(); }
    AutoLockObjectCreation(const AutoLockObjectCreation&) = delete;
    AutoLockObjectCreation& operator=(const AutoLockObjectCreation&) = delete;
};

// Casts that check the class through the cached class ID (no virtual call).
template<class T> T* dynamic_pptr_cast(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}
