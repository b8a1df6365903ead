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
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/DelayedCalls/DelayedDestruction.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Serialization/UnloadUnused/UnloadUnusedAssets.h"

// Read inline by every internal call's self (ScriptingBindingSupport.h).
uint32_t Scripting::g_CachedPtrOffset = 0;

namespace
{
// Offset of KavriEngine.Object's m_InstanceID inside a managed object (m_CachedPtr's is
// Scripting::g_CachedPtrOffset).
uint32_t s_InstanceIDOffset = 0;

template<class T> T* FieldAt(MonoObject* object, uint32_t offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

void SetInstanceIDOnWrapper(ScriptingObjectPtr wrapper, int instanceID)
{
    if (wrapper != nullptr && s_InstanceIDOffset != 0)
        *FieldAt<int32_t>(reinterpret_cast<MonoObject*>(wrapper), s_InstanceIDOffset) = instanceID;
}

void SetCachedPtrOnWrapper(ScriptingObjectPtr wrapper, void* cachedPtr)
{
    if (wrapper != nullptr && Scripting::g_CachedPtrOffset != 0)
        *FieldAt<void*>(reinterpret_cast<MonoObject*>(wrapper), Scripting::g_CachedPtrOffset) = cachedPtr;
}

ScriptingGCHandle NewStrongHandle(ScriptingObjectPtr object)
{
    return scripting_gchandle_new(reinterpret_cast<MonoObject*>(object));
}

MonoClass* AsMonoClass(ScriptingClassPtr klass) { return reinterpret_cast<MonoClass*>(klass); }

ScriptingClassPtr AsScriptingClass(MonoClass* klass) { return reinterpret_cast<ScriptingClassPtr>(klass); }

MonoBehaviour* AsMonoBehaviour(Object* object)
{
    return object != nullptr && object->GetClassID() == ClassID(MonoBehaviour) ? static_cast<MonoBehaviour*>(object)
                                                                               : nullptr;
}

// --- Attached threads ---
struct AttachedThread
{
    pthread_t thread;
    MonoThread* runtimeThread;
    int count;
    bool used;
};
const int kAttachedThreadSlots = 4;
AttachedThread s_AttachedThreads[kAttachedThreadSlots] = {};
EngineMutex s_AttachedThreadsMutex;

AttachedThread* FindAttachedThread(pthread_t thread)
{
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.used && pthread_equal(entry.thread, thread))
            return &entry;
    }
    return nullptr;
}

// --- Component scripting hooks ---
MonoScript* FindScriptForClassHook(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(AsMonoClass(klass)) : nullptr;
}

MonoScript* FindScriptByClassNameHook(const char* className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr && className != nullptr
               ? manager->GetMonoScriptManager().FindRuntimeScript(KavriStr(className))
               : nullptr;
}

ScriptingClassPtr GetScriptClassHook(MonoScript* script)
{
    return script != nullptr ? AsScriptingClass(script->GetClass()) : nullptr;
}

int GetScriptValidityHook(MonoScript* script)
{
    const int kind = script != nullptr ? script->GetScriptType() : kScriptKindMissing;
    switch (kind)
    {
        case kScriptKindMonoBehaviour: return 0;
        case kScriptKindNotInitialized:
        case kScriptKindMissing: return -1;
        case kScriptKindAbstract:
        case kScriptKindInterface:
        case kScriptKindGeneric: return kind;
        default: return -2;
    }
}

bool IsEditorScriptHook(MonoScript* script) { return script != nullptr && script->IsEditorScript(); }

void GetRequiredTypesHook(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& types)
{
    MonoArray* array = GetRequiredComponents(AsMonoClass(klass));
    const uintptr_t count = mono_array_length_safe_wrapper(array);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoObject* type = *static_cast<MonoObject**>(scripting_array_element_ptr(array, i, sizeof(MonoObject*)));
        if (MonoClass* required = scripting_class_from_systemtype(type))
            types.push_back(AsScriptingClass(required));
    }
}

bool IsSubclassOrSameHook(ScriptingClassPtr klass, ScriptingClassPtr baseClass)
{
    return klass != nullptr && baseClass != nullptr &&
           scripting_class_is_subclass_of(AsMonoClass(klass), AsMonoClass(baseClass));
}

const char* GetClassNameHook(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_class_get_name(AsMonoClass(klass)) : nullptr;
}

const char* GetClassNamespaceHook(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_class_get_namespace(AsMonoClass(klass)) : nullptr;
}

const char* GetFullClassNameHook(ScriptingClassPtr klass)
{
    // One text per thread keeps the answer valid until the next call.
    thread_local KavriStr s_Name;
    if (klass == nullptr)
        return nullptr;
    const char* nameSpace = scripting_class_get_namespace(AsMonoClass(klass));
    s_Name = nameSpace != nullptr && *nameSpace != '\0' ? KavriStr(nameSpace) + "." : KavriStr();
    s_Name += scripting_class_get_name(AsMonoClass(klass));
    return s_Name.c_str();
}

ScriptingClassPtr GetComponentManagedClassHook(Kavri::Component* component)
{
    if (MonoBehaviour* behaviour = AsMonoBehaviour(component))
        return AsScriptingClass(behaviour->GetClass());
    return component != nullptr ? AsScriptingClass(ClassIDToScriptingClass(component->GetClassID())) : nullptr;
}

bool HasManagedObjectHook(Kavri::Component* component)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(component);
    return behaviour != nullptr && behaviour->GetInstance() != nullptr;
}

void SetScriptHook(Kavri::Component* component, MonoScript* script, ScriptingClassPtr klass)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(component);
    if (behaviour == nullptr)
        return;
    if (script == nullptr && klass != nullptr)
        script = CreateMonoScriptForClass(AsMonoClass(klass));
    if (script != nullptr)
        behaviour->SetScript(PPtr<MonoScript>(script));
    else
        behaviour->SetClass(AsMonoClass(klass));
}

// --- Instantiation, loading and unloading hooks ---
void InitializeCloneFromHook(Object* clone, Object* source)
{
    MonoBehaviour* cloneBehaviour = AsMonoBehaviour(clone);
    MonoBehaviour* sourceBehaviour = AsMonoBehaviour(source);
    if (cloneBehaviour != nullptr && sourceBehaviour != nullptr)
        cloneBehaviour->InitializeCloneFrom(*sourceBehaviour);
}

bool IsDestructionStartedHook(Object* object)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(object);
    return behaviour != nullptr && behaviour->IsDestructionStarted();
}

int GetExecutionOrderHook(Object* object)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(object);
    return behaviour != nullptr ? behaviour->GetExecutionOrder() : 0;
}

void SetupProducedBehaviourHook(Object* object, int scriptInstanceID, Object* script)
{
    if (MonoBehaviour* behaviour = AsMonoBehaviour(object))
        behaviour->RebuildScriptCache(PPtr<MonoScript>(scriptInstanceID),
                                      script != nullptr && script->GetClassID() == ClassID(MonoScript)
                                          ? static_cast<MonoScript*>(script)
                                          : nullptr);
}

int GetBehaviourScriptHook(Object* object)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(object);
    return behaviour != nullptr ? behaviour->GetScript().GetInstanceID() : 0;
}

void RunTeardownCallbacksHook(Object* object)
{
    if (MonoBehaviour* behaviour = AsMonoBehaviour(object))
        behaviour->WillUnloadScriptableObject();
}

// The managed side of the unused-asset collection: the runtime walks the managed heap from the
// statics and from each script's instance and reports the engine objects it reaches (managed
// objects of the engine's Object class) in batches; the collection gets the instance IDs their
// wrappers carry, so an asset a script still references, serialized or not, stays loaded.
struct ManagedLivenessWalk
{
    MonoLivenessState* state;
    void (*reached)(const int32_t* instanceIDs, int count, void* userData);
    void* userData;
    dynamic_array<int32_t> instanceIDs;
};

void ReportReachedWrappers(MonoObject** objects, int count, void* userData)
{
    ManagedLivenessWalk& walk = *static_cast<ManagedLivenessWalk*>(userData);
    walk.instanceIDs.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        walk.instanceIDs[i] = GetInstanceIDFromScriptingWrapper(objects[i]);
    walk.reached(walk.instanceIDs.data(), count, walk.userData);
}

void* LivenessBeginHook(int objectCount, void (*reached)(const int32_t*, int, void*), void* userData)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    if (engineObject == nullptr || reached == nullptr)
        return nullptr;
    ManagedLivenessWalk* walk = KAVRI_NEW(ManagedLivenessWalk, kMemMono)();
    walk->reached = reached;
    walk->userData = userData;
    // Batches as large as the candidates: usually one report per root.
    walk->state = scripting_liveness_calculation_begin(engineObject, static_cast<uint32_t>(std::max(objectCount, 1)),
                                                       &ReportReachedWrappers, walk);
    if (walk->state == nullptr)
    {
        KAVRI_DELETE(walk, kMemMono);
        return nullptr;
    }
    return walk;
}

void LivenessFromStaticsHook(void* handle)
{
    scripting_liveness_calculation_from_statics(static_cast<ManagedLivenessWalk*>(handle)->state);
}

void LivenessFromBehaviourHook(Object* object, void* handle)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(object);
    if (MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr)
        scripting_liveness_calculation_from_root(instance, static_cast<ManagedLivenessWalk*>(handle)->state);
}

void LivenessEndHook(void* handle)
{
    ManagedLivenessWalk* walk = static_cast<ManagedLivenessWalk*>(handle);
    scripting_liveness_calculation_end(walk->state);
    KAVRI_DELETE(walk, kMemMono);
}

// The runtime answers null for text it cannot make a string of (bytes that are not UTF-8).
bool CanMakeManagedStringHook(const char* text, size_t length)
{
    MonoDomain* domain = MonoApi::mono_domain_get();
    if (domain == nullptr)
        return true;
    return length <= UINT32_MAX &&
           MonoApi::mono_string_new_len(domain, text, static_cast<unsigned int>(length)) != nullptr;
}

// The scene test of FindObjectsOfType (mode 1).
bool IsSceneObject(Object& object)
{
    if (object.IsPersistent())
        return false;
    if (object.GetClassID() == ClassID(GameObject))
        return static_cast<Kavri::GameObject&>(object).IsActive();
    if (!object.IsDerivedFrom(ClassID(Component)))
        return true;
    if (MonoBehaviour* behaviour = AsMonoBehaviour(&object))
    {
        if (behaviour->GetScriptType() == kScriptKindScriptableObject)
            return true;
    }
    Kavri::GameObject* gameObject = static_cast<Kavri::Component&>(object).GetGameObjectPtr();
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
    s_InstanceIDOffset = instanceID != nullptr ? scripting_field_get_offset(instanceID) : 0;
    Scripting::g_CachedPtrOffset = cachedPtr != nullptr ? scripting_field_get_offset(cachedPtr) : 0;
}

void* GetCachedPtrFromScriptingWrapper(MonoObject* managedObject)
{
    return managedObject != nullptr && Scripting::g_CachedPtrOffset != 0
               ? *FieldAt<void*>(managedObject, Scripting::g_CachedPtrOffset)
               : nullptr;
}

int GetInstanceIDFromScriptingWrapper(MonoObject* managedObject)
{
    return managedObject != nullptr && s_InstanceIDOffset != 0 ? *FieldAt<int32_t>(managedObject, s_InstanceIDOffset)
                                                               : 0;
}

MonoObject* ConnectScriptingWrapperToObject(MonoObject* managedObject, Object* object)
{
    AutoLockObjectCreation lock;
    if (object->GetCachedScriptingObject() != nullptr)
        return reinterpret_cast<MonoObject*>(object->GetCachedScriptingObject());
    SetCachedPtrOnWrapper(reinterpret_cast<ScriptingObjectPtr>(managedObject), object);
    SetInstanceIDOnWrapper(reinterpret_cast<ScriptingObjectPtr>(managedObject), object->GetInstanceID());
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(managedObject));
    return managedObject;
}

MonoObject* Scripting::ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return reinterpret_cast<MonoObject*>(cached);
    if (object->GetClassID() == ClassID(MonoBehaviour))
        return nullptr;
    MonoObject* wrapper = MonoManager::NewScriptingObjectForClassID(object->GetClassID());
    return wrapper != nullptr ? ConnectScriptingWrapperToObject(wrapper, object) : nullptr;
}

MonoObject* ScriptingWrapperForInstanceID(int instanceID, bool threadSafe)
{
    if (instanceID == 0)
        return nullptr;
    if (!threadSafe)
        return Scripting::ScriptingWrapperFor(PPtrToObject(instanceID));
    Object* object = nullptr;
    {
        AutoLockObjectCreation lock;
        object = Object::IDToPointerNoThreadCheck(instanceID);
    }
    if (object == nullptr)
        object = ResolveInstanceID(instanceID, true);
    return Scripting::ScriptingWrapperFor(object);
}

MonoObject* GetOrCreateCachedScriptingObject(ScriptingObjectHolder* holder, MonoClass* klass)
{
    if (holder == nullptr)
        return nullptr;
    if (holder->gcHandle != 0)
    {
        if (MonoObject* target = scripting_gchandle_get_target(holder->gcHandle))
            return target;
        scripting_gchandle_free(holder->gcHandle);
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
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return -1;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    for (MonoClass* current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        if (common.engineObject == nullptr || !scripting_class_is_subclass_of(current, common.engineObject))
            return -1;
        KavriStr name = scripting_class_get_name(current);
        if (name == "ScriptableObject" && KavriStr(scripting_class_get_namespace(current)) == "KavriEngine")
            name = "MonoBehaviour";
        const int classID = Object::StringToClassID(name);
        if (classID < 0)
            continue;
        const bool scriptClass =
            (common.monoBehaviour != nullptr && scripting_class_is_subclass_of(current, common.monoBehaviour)) ||
            (common.scriptableObject != nullptr && scripting_class_is_subclass_of(current, common.scriptableObject));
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
    MonoArray* array = scripting_array_new(klass, static_cast<uintptr_t>(std::max(count, 0)));
    if (array != nullptr)
        CopyObjectArrayToManaged(array, objects, count, 0);
    return array;
}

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
        Object* object = PPtrToObject(instanceID);
        if (object == nullptr || (object->TestHideFlagAny(4) && mode != 2) || (mode == 1 && !IsSceneObject(*object)))
            continue;
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(object);
        if (wrapper != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            kept.push_back(object);
    }
    return CreateScriptingArrayFromObjects(kept.data(), static_cast<int>(kept.size()), klass);
}

MonoObject* GetComponentByName(Kavri::GameObject& gameObject, const KavriStr& name)
{
    const int classID = Object::StringToClassID(name);
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
    {
        Kavri::Component* component = gameObject.QueryComponentImplementation(classID);
        return component != nullptr ? Scripting::ScriptingWrapperFor(component) : nullptr;
    }
    MonoClass* klass = nullptr;
    if (MonoScript* script = FindScriptByClassNameHook(name.c_str()))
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
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = AsMonoBehaviour(&gameObject.GetComponentAtIndex(i));
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(instance), klass))
            return instance;
    }
    return nullptr;
}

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
    ScriptingInvocation invocation(manager->GetCommonClasses().getRequiredComponents);
    invocation.arguments.AddObject(scripting_class_get_object(klass));
    return reinterpret_cast<MonoArray*>(invocation.Invoke());
}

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

bool DetachCurrentThreadFromScripting()
{
    EngineMutex::AutoLock lock(s_AttachedThreadsMutex);
    AttachedThread* entry = FindAttachedThread(pthread_self());
    if (entry == nullptr)
        return false;
    if (--entry->count == 0)
    {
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
    if (!m_Attached && !s_Reported.exchange(true))
        ErrorString("Thread is not attached to scripting runtime");
}

ScopedScriptingThreadAttach::~ScopedScriptingThreadAttach()
{
    if (m_Attached)
        DetachCurrentThreadFromScripting();
}

// --- Hook tables ---

void InstallScriptingGlueHooks()
{
    ScriptingObjectHooks objectHooks = {};
    objectHooks.gchandleNew = &NewStrongHandle;
    objectHooks.gchandleFree = &scripting_gchandle_free;
    objectHooks.setInstanceIDOnWrapper = &SetInstanceIDOnWrapper;
    objectHooks.setCachedPtrOnWrapper = &SetCachedPtrOnWrapper;
    SetScriptingObjectHooks(&objectHooks);

    ComponentScriptingHooks componentHooks = {};
    componentHooks.findScriptForClass = &FindScriptForClassHook;
    componentHooks.findScriptByClassName = &FindScriptByClassNameHook;
    componentHooks.getScriptClass = &GetScriptClassHook;
    componentHooks.getScriptValidity = &GetScriptValidityHook;
    componentHooks.isEditorScript = &IsEditorScriptHook;
    componentHooks.getRequiredTypes = &GetRequiredTypesHook;
    componentHooks.isSubclassOrSame = &IsSubclassOrSameHook;
    componentHooks.getClassName = &GetClassNameHook;
    componentHooks.getClassNamespace = &GetClassNamespaceHook;
    componentHooks.getFullClassName = &GetFullClassNameHook;
    componentHooks.getComponentManagedClass = &GetComponentManagedClassHook;
    componentHooks.hasManagedObject = &HasManagedObjectHook;
    componentHooks.setScript = &SetScriptHook;
    SetComponentScriptingHooks(&componentHooks);

    InstantiationScriptingHooks instantiationHooks = {};
    instantiationHooks.initializeCloneFrom = &InitializeCloneFromHook;
    instantiationHooks.isDestructionStarted = &IsDestructionStartedHook;
    SetInstantiationScriptingHooks(&instantiationHooks);

    ScriptLoadingHooks loadingHooks = {};
    loadingHooks.getExecutionOrder = &GetExecutionOrderHook;
    loadingHooks.setupProducedBehaviour = &SetupProducedBehaviourHook;
    SetScriptLoadingHooks(&loadingHooks);

    UnloadUnusedAssetsHooks unloadHooks = {};
    unloadHooks.livenessBegin = &LivenessBeginHook;
    unloadHooks.livenessFromStatics = &LivenessFromStaticsHook;
    unloadHooks.livenessFromBehaviour = &LivenessFromBehaviourHook;
    unloadHooks.livenessEnd = &LivenessEndHook;
    unloadHooks.getBehaviourScript = &GetBehaviourScriptHook;
    unloadHooks.runTeardownCallbacks = &RunTeardownCallbacksHook;
    SetUnloadUnusedAssetsHooks(&unloadHooks);

    TextAssetHooks textAssetHooks = {};
    textAssetHooks.canMakeManagedString = &CanMakeManagedStringHook;
    SetTextAssetHooks(&textAssetHooks);
}

void RemoveScriptingGlueHooks()
{
    SetScriptingObjectHooks(nullptr);
    SetComponentScriptingHooks(nullptr);
    SetInstantiationScriptingHooks(nullptr);
    SetScriptLoadingHooks(nullptr);
    SetUnloadUnusedAssetsHooks(nullptr);
    SetTextAssetHooks(nullptr);
}
