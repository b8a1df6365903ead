/*
 * Joins native engine objects to managed objects and serves the managed calls built on that link.
 * The link has two ends: the managed object stores the native pointer and instance ID at offsets
 * measured by UpdateEngineObjectFieldOffsets, and the native object caches its wrapper.
 * ScriptingWrapperFor makes the link on demand, and the searches by type and by name answer
 * through it or with script instances. Until the offsets are measured they are 0, and the field
 * accessors then answer null or 0 and write nothing. A separate table under its own mutex counts
 * the attaches of foreign threads.
 */
#include "Runtime/Mono/ScriptingGlue.h"
#include <pthread.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptingHost.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/DelayedCalls/DelayedDestruction.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

// Read inline by every internal call's self (ScriptingBindingSupport.h).
uint32_t Scripting::g_CachedPtrOffset = 0;

namespace
{
// Offset of KavriEngine.Object's m_InstanceID inside a managed object (m_CachedPtr's is
// Scripting::g_CachedPtrOffset).
uint32_t s_InstanceIDOffset = 0;

// The offset counts bytes from the start of the object, header included. That is why 0 can stand
// for "not measured": the header lies there, so no field can. Callers test for null and for 0
// first.
template<class T> T* FieldAt(MonoObject* object, uint32_t offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

// --- Attached threads ---
struct AttachedThread
{
    pthread_t thread;
    // What the runtime's attach returned; the detach needs it back.
    MonoThread* runtimeThread;
    // Nested attaches of this thread; the slot is given up when it falls to 0.
    int count;
    // Needed because pthread_t has no portable value that means "no thread".
    bool used;
};
const int kAttachedThreadSlots = 4;
AttachedThread s_AttachedThreads[kAttachedThreadSlots] = {};
EngineMutex s_AttachedThreadsMutex;

// The caller must hold s_AttachedThreadsMutex, also while it uses the returned entry, which points
// into the table.
AttachedThread* FindAttachedThread(pthread_t thread)
{
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.used && pthread_equal(entry.thread, thread))
            return &entry;
    }
    return nullptr;
}

// The scene test of FindObjectsOfType (mode 1).
bool IsSceneObject(Object& object)
{
    if (object.IsPersistent())
        return false;
    if (object.GetClassID() == ClassID(GameObject))
        return static_cast<Kavri::GameObject&>(object).IsActive();
    // A non-persistent object that is neither a game object nor a component has no active state to
    // test, so it counts as a scene object.
    if (!object.IsDerivedFrom(ClassID(Component)))
        return true;
    // A ScriptableObject instance is a MonoBehaviour natively and so passes as a component. It is
    // accepted here, before the game object test below could reject it.
    if (MonoBehaviour* behaviour = AsMonoBehaviour(&object))
    {
        if (behaviour->GetScriptType() == kScriptKindScriptableObject)
            return true;
    }
    Kavri::GameObject* gameObject = static_cast<Kavri::Component&>(object).GetGameObjectPtr();
    // A component that is not attached to a game object is left out, like one on an inactive game
    // object.
    return gameObject != nullptr && gameObject->IsActive();
}

void DisableBehaviours(Kavri::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kavri::Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour&>(component).SetEnabled(false);
    }
}
} // namespace

// --- Wrappers ---

void UpdateEngineObjectFieldOffsets(MonoClass* engineObjectClass)
{
    MonoClassField* instanceID =
        engineObjectClass != nullptr ? scripting_class_get_field_from_name(engineObjectClass, "m_InstanceID") : nullptr;
    MonoClassField* cachedPtr =
        engineObjectClass != nullptr ? scripting_class_get_field_from_name(engineObjectClass, "m_CachedPtr") : nullptr;
    // A null class or a missing field resets the offset to 0, so a failed measurement switches the
    // accessors off instead of leaving an old offset in use.
    s_InstanceIDOffset = instanceID != nullptr ? scripting_field_get_offset(instanceID) : 0;
    Scripting::g_CachedPtrOffset = cachedPtr != nullptr ? scripting_field_get_offset(cachedPtr) : 0;
}

void* GetCachedPtrFromScriptingWrapper(MonoObject* managedObject)
{
    return managedObject != nullptr && Scripting::g_CachedPtrOffset != 0
               ? *FieldAt<void*>(managedObject, Scripting::g_CachedPtrOffset)
               : nullptr;
}

// A result of 0 can mean a null object, an unmeasured offset or a stored ID of 0; the caller
// cannot tell them apart.
int GetInstanceIDFromScriptingWrapper(MonoObject* managedObject)
{
    return managedObject != nullptr && s_InstanceIDOffset != 0 ? *FieldAt<int32_t>(managedObject, s_InstanceIDOffset)
                                                               : 0;
}

void SetInstanceIDOnScriptingWrapper(MonoObject* managedObject, int instanceID)
{
    if (managedObject != nullptr && s_InstanceIDOffset != 0)
        *FieldAt<int32_t>(managedObject, s_InstanceIDOffset) = instanceID;
}

void SetCachedPtrOnScriptingWrapper(MonoObject* managedObject, void* cachedPtr)
{
    if (managedObject != nullptr && Scripting::g_CachedPtrOffset != 0)
        *FieldAt<void*>(managedObject, Scripting::g_CachedPtrOffset) = cachedPtr;
}

// Two threads may each have made a wrapper for the same object. The test and the writes share one
// lock, so the first to arrive is cached and the second gets that one back; its own wrapper stays
// unconnected. Callers must therefore go on with the returned object, not the one they passed. The
// native object must not be null.
MonoObject* ConnectScriptingWrapperToObject(MonoObject* managedObject, Object* object)
{
    AutoLockObjectCreation lock;
    if (object->GetCachedScriptingObject() != nullptr)
        return reinterpret_cast<MonoObject*>(object->GetCachedScriptingObject());
    // Both fields are filled in before the wrapper is cached on the object, because
    // ScriptingWrapperFor reads the cached wrapper without taking this lock.
    SetCachedPtrOnScriptingWrapper(managedObject, object);
    SetInstanceIDOnScriptingWrapper(managedObject, object->GetInstanceID());
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(managedObject));
    return managedObject;
}

MonoObject* Scripting::ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return reinterpret_cast<MonoObject*>(cached);
    // A script component's managed class depends on its script, which the class ID does not tell.
    // Without a cached instance the answer is null.
    if (object->GetClassID() == ClassID(MonoBehaviour))
        return nullptr;
    MonoObject* wrapper = MonoManager::NewScriptingObjectForClassID(object->GetClassID());
    return wrapper != nullptr ? ConnectScriptingWrapperToObject(wrapper, object) : nullptr;
}

// Both paths end in ScriptingWrapperFor, so an ID that resolves to no object gives null.
MonoObject* ScriptingWrapperForInstanceID(int instanceID, bool threadSafe)
{
    if (instanceID == 0)
        return nullptr;
    if (!threadSafe)
        return Scripting::ScriptingWrapperFor(PPtrToObject(instanceID));
    Object* object = nullptr;
    {
        // The lock covers the table lookup only and is released before ResolveInstanceID and the
        // wrapper creation, which takes it again in ConnectScriptingWrapperToObject.
        AutoLockObjectCreation lock;
        object = Object::IDToPointerNoThreadCheck(instanceID);
    }
    if (object == nullptr)
        object = ResolveInstanceID(instanceID, true);
    return Scripting::ScriptingWrapperFor(object);
}

// The class matters only when an object has to be made: a live object is returned without
// comparing its class to klass.
MonoObject* GetOrCreateCachedScriptingObject(ScriptingObjectHolder* holder, MonoClass* klass)
{
    if (holder == nullptr)
        return nullptr;
    if (holder->gcHandle != 0)
    {
        if (MonoObject* target = scripting_gchandle_get_target(holder->gcHandle))
            return target;
        scripting_gchandle_free(holder->gcHandle);
        // Cleared before the allocation, so that a null class or a failed allocation leaves the
        // holder empty and not with a freed handle.
        holder->gcHandle = 0;
    }
    MonoObject* object = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (object == nullptr)
        return nullptr;
    holder->gcHandle = scripting_gchandle_new(object);
    // The first field after the object header holds the holder's address.
    *FieldAt<ScriptingObjectHolder*>(object, 2 * sizeof(void*)) = holder;
    return object;
}

// --- Classes ---

int ScriptingClassToClassID(MonoClass* klass)
{
    // Without a manager there are no common classes to compare with, so the answer is the same -1
    // as for a foreign type.
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return -1;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // Climbs from the class to its bases until a name is known to the engine. A user class Enemy
    // derived from MonoBehaviour has no engine ID of its own, so the next step finds
    // "MonoBehaviour". A null class skips the loop and gives -1.
    for (MonoClass* current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        if (common.engineObject == nullptr || !scripting_class_is_subclass_of(current, common.engineObject))
            return -1;
        KavriStr name = scripting_class_get_name(current);
        // Natively a ScriptableObject is backed by the MonoBehaviour class, so its name is swapped
        // before the lookup. The namespace test keeps a user class of the same name out.
        if (name == "ScriptableObject" && KavriStr(scripting_class_get_namespace(current)) == "KavriEngine")
            name = "MonoBehaviour";
        const int classID = Object::StringToClassID(name);
        if (classID < 0)
            continue;
        const bool scriptClass =
            (common.monoBehaviour != nullptr && scripting_class_is_subclass_of(current, common.monoBehaviour)) ||
            (common.scriptableObject != nullptr && scripting_class_is_subclass_of(current, common.scriptableObject));
        // Guards against user scripts named like an engine class. If a script called Camera
        // derives from MonoBehaviour, its name finds the native camera's ID, but scriptClass is
        // true while that ID does not derive from MonoBehaviour. The two disagree, and the walk
        // goes on to the base class.
        if (scriptClass == Object::IsDerivedFromClassID(classID, ClassID(MonoBehaviour)))
            return classID;
    }
    return -1;
}

MonoClass* ClassIDToScriptingClass(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

MonoArray* CreateScriptingArrayFromObjects(Object* const* objects, int count, MonoClass* klass)
{
    // A negative count gives an empty array; without the clamp the cast would turn it into a huge
    // unsigned length.
    MonoArray* array = scripting_array_new(klass, static_cast<uintptr_t>(std::max(count, 0)));
    if (array != nullptr)
        CopyObjectArrayToManaged(array, objects, count, 0);
    return array;
}

// In edit mode the call is refused with an error even for a null object; while playing, null is
// ignored silently.
void DestroyObjectFromScripting(Object* object, float delay)
{
    if (!Kavri::IsWorldPlaying)
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    if (object == nullptr)
        return;
    // With a positive delay the behaviours stay enabled here and only the delayed destruction is
    // scheduled.
    if (delay <= 0.0F)
    {
        if (object->IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->GetClassID() == ClassID(GameObject))
        {
            Kavri::GameObject& gameObject = static_cast<Kavri::GameObject&>(*object);
            DisableBehaviours(gameObject);
            if (Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform()))
            {
                // Goes one level deep: behaviours on grandchildren are not disabled here.
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    if (Kavri::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehaviours(*child);
                }
            }
        }
    }
    DestroyObjectDelayed(object, delay);
}

// Works in two passes of growing precision. The class ID picks the native candidates, then each
// candidate's managed class is compared with the requested one. The second pass is needed because
// user script types share the MonoBehaviour ID. An invalid type gives null, while a valid type
// without matches gives an array of length 0.
MonoArray* FindAllObjectsOfType(MonoObject* systemType, int mode)
{
    MonoClass* klass = scripting_class_from_systemtype(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = ScriptingClassToClassID(klass);
    if (classID < 0 || Object::ClassIDToRTTI(classID) == nullptr)
    {
        ErrorString(KavriStr("FindAllObjectsOfType: The type has to be derived from KavriEngine.Object. Type is ") +
                    scripting_class_get_name(klass) + ".");
        return nullptr;
    }
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    dynamic_array<Object*> kept(kMemTempAlloc);
    for (int instanceID : instanceIDs)
    {
        // IDs are gathered first and resolved one by one, so an ID that no longer leads to an
        // object is skipped.
        Object* object = PPtrToObject(instanceID);
        // Objects with hide flag 4 appear in mode 2 only. Mode 1 adds the scene test, and mode 0
        // keeps persistent and inactive objects too.
        if (object == nullptr || (object->TestHideFlagAny(4) && mode != 2) || (mode == 1 && !IsSceneObject(*object)))
            continue;
        // Makes the wrapper if there is none yet. A script component without a managed instance
        // gives null and is left out.
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(object);
        if (wrapper != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            kept.push_back(object);
    }
    // The array is sized after filtering, so rejected candidates leave no gaps in it.
    return CreateScriptingArrayFromObjects(kept.data(), static_cast<int>(kept.size()), klass);
}

// Engine component names win: once the name is one, the answer is that component or null, and
// scripts of the same name are not tried. For other names the class is found first and an instance
// of it second.
MonoObject* GetComponentByName(Kavri::GameObject& gameObject, const KavriStr& name)
{
    const int classID = Object::StringToClassID(name);
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
    {
        Kavri::Component* component = gameObject.QueryComponentImplementation(classID);
        return component != nullptr ? Scripting::ScriptingWrapperFor(component) : nullptr;
    }
    MonoClass* klass = nullptr;
    if (MonoScript* script = GetRuntimeScriptingHost().FindScriptByClassName(name.c_str()))
        klass = script->GetClass();
    // Without a runtime script, the last script component whose full class name matches.
    for (int i = gameObject.GetComponentCount() - 1; klass == nullptr && !name.empty() && i >= 0; --i)
    {
        MonoBehaviour* behaviour = AsMonoBehaviour(&gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetClass() != nullptr && behaviour->GetScriptFullClassName() == name)
            klass = behaviour->GetClass();
    }
    if (klass == nullptr)
        return nullptr;
    // Takes the first component in order whose instance is of the class or derived from it, so the
    // name of a base script also finds its subclasses.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = AsMonoBehaviour(&gameObject.GetComponentAtIndex(i));
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(instance), klass))
            return instance;
    }
    return nullptr;
}

// Calls DestroySingleObject directly, without the play-mode test, the disabling of behaviours or
// the delay of DestroyObjectFromScripting.
void UnloadAssetFromScripting(Object* object)
{
    if (object != nullptr)
        DestroySingleObject(object);
}

MonoArray* GetRequiredComponents(MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || klass == nullptr || !manager->GetCommonClasses().getRequiredComponents.IsValid())
        return nullptr;
    // The target object stays null because the method is static; its one argument is the
    // System.Type of the class. If it throws, the exception is logged and the result is null.
    ScriptingInvocation invocation(manager->GetCommonClasses().getRequiredComponents);
    invocation.arguments.AddObject(scripting_class_get_object(klass));
    return reinterpret_cast<MonoArray*>(invocation.Invoke());
}

// When nothing is found the returned method is empty, so test IsValid() before invoking it.
ScriptingMethodMono scripting_method_find(const char* assemblyName, const char* nameSpace, const char* className,
                                          const char* methodName)
{
    MonoClass* klass = MonoManager::FindClassByName(assemblyName, nameSpace, className);
    return klass != nullptr ? scripting_method_find_any(klass, methodName, kAnyArgumentCount) : ScriptingMethodMono();
}

// --- Foreign threads ---

uint64_t AttachCurrentThreadToScripting(MonoDomain* domain)
{
    EngineMutex::AutoLock lock(s_AttachedThreadsMutex);
    const pthread_t self = pthread_self();
    // A nested attach only raises the count, and its domain argument is ignored. After two
    // attaches the first detach lowers the count from 2 to 1 and the thread stays attached; the
    // second one frees the slot.
    if (AttachedThread* entry = FindAttachedThread(self))
    {
        ++entry->count;
        return static_cast<uint64_t>(self);
    }
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.used)
            continue;
        entry.used = true;
        entry.thread = self;
        entry.count = 1;
        // An unattached thread has no current domain to pass: the root domain serves.
        entry.runtimeThread = scripting_thread_attach(domain != nullptr ? domain : MonoApi::mono_get_root_domain());
        return static_cast<uint64_t>(self);
    }
    return 0;
}

// Each successful attach needs one detach on the same thread, since the entry is found by the
// calling thread's ID.
bool DetachCurrentThreadFromScripting()
{
    EngineMutex::AutoLock lock(s_AttachedThreadsMutex);
    AttachedThread* entry = FindAttachedThread(pthread_self());
    if (entry == nullptr)
        return false;
    if (--entry->count == 0)
    {
        // Comes before the reset, which would wipe runtimeThread. The reset clears the used flag,
        // so another thread can take the slot.
        scripting_thread_detach(entry->runtimeThread);
        *entry = AttachedThread();
    }
    return true;
}

ScopedScriptingThreadAttach::ScopedScriptingThreadAttach(MonoDomain* domain)
    : m_Attached(AttachCurrentThreadToScripting(domain) != 0)
{
    // A thread the table cannot take must not run managed code: say so once, the caller skips.
    static std::atomic<bool> s_Reported{false};
    // exchange returns the old value, so when several threads fail together one of them logs. The
    // flag is not touched by threads that did attach.
    if (!m_Attached && !s_Reported.exchange(true))
        ErrorString("Thread is not attached to scripting runtime");
}

// Must run on the thread that constructed the scope, because the detach looks up the calling
// thread.
ScopedScriptingThreadAttach::~ScopedScriptingThreadAttach()
{
    if (m_Attached)
        DetachCurrentThreadFromScripting();
}
