/*
 * Answers the engine's questions about managed scripts by turning opaque class and object pointers
 * into Mono's and passing the request on to script components, the scripting manager or the
 * runtime. One global pointer names the host in use, the library's own until another is set.
 * Engine objects are first tested with AsMonoBehaviour, and one that is not a script component
 * gets a neutral answer such as null, 0 or false. Two groups of calls depend on order: a liveness
 * walk is begun, fed with roots and ended, and a loading thread is attached before its managed
 * work and detached after it.
 */
#include "Runtime/Mono/MonoScriptingHost.h"
#include <algorithm>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

namespace
{
// This library's own host, installed when no other was handed over.
class LibraryScriptingHost final : public MonoScriptingHost
{
};

// Initialised at compile time, so the host is usable even from the constructors of other globals.
constinit LibraryScriptingHost s_LibraryScriptingHost;
// Never null, which GetRuntimeScriptingHost relies on when it dereferences it. It is not owned: a
// host that was handed over must stay alive while it is set.
MonoScriptingHost* s_RuntimeScriptingHost = &s_LibraryScriptingHost;

// The opaque types and Mono's are two names for the same pointer, so these four helpers change the
// type alone and let null through.
MonoClass* AsMonoClass(ScriptingClassPtr klass) { return reinterpret_cast<MonoClass*>(klass); }

ScriptingClassPtr AsScriptingClass(MonoClass* klass) { return reinterpret_cast<ScriptingClassPtr>(klass); }

MonoObject* AsMonoObject(ScriptingObjectPtr object) { return reinterpret_cast<MonoObject*>(object); }

ScriptingObjectPtr AsScriptingObject(MonoObject* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }

// One walk of the unused-asset collection over the managed heap.
struct ManagedLivenessWalk
{
    // Filled in after the struct is allocated, because starting the calculation already needs the
    // struct's address as user data.
    MonoLivenessState* state;
    void (*reached)(const int32_t* instanceIDs, int count, void* userData);
    void* userData;
    dynamic_array<int32_t> instanceIDs;
};

// Called by the runtime with a batch of reached objects, which it turns into instance IDs in the
// same order. The array passed on is the walk's own buffer and is overwritten by the next batch,
// so the receiver has to copy what it wants to keep.
void ReportReachedWrappers(MonoObject** objects, int count, void* userData)
{
    ManagedLivenessWalk& walk = *static_cast<ManagedLivenessWalk*>(userData);
    walk.instanceIDs.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        walk.instanceIDs[i] = GetInstanceIDFromScriptingWrapper(objects[i]);
    walk.reached(walk.instanceIDs.data(), count, walk.userData);
}
} // namespace

void SetRuntimeScriptingHost(MonoScriptingHost* host)
{
    // Null puts the library's own host back.
    s_RuntimeScriptingHost = host != nullptr ? host : &s_LibraryScriptingHost;
}

MonoScriptingHost& GetRuntimeScriptingHost() { return *s_RuntimeScriptingHost; }

// Does nothing here: this host adds no internal calls.
void MonoScriptingHost::RegisterInternalCalls() {}

// --- Managed wrappers ---

ScriptingGCHandle MonoScriptingHost::NewStrongHandle(ScriptingObjectPtr wrapper)
{
    // The handle keeps the wrapper from being collected until it is given back through FreeHandle;
    // a handle that is not given back keeps it alive for good.
    return scripting_gchandle_new(AsMonoObject(wrapper));
}

void MonoScriptingHost::FreeHandle(ScriptingGCHandle handle) { scripting_gchandle_free(handle); }

void MonoScriptingHost::SetWrapperInstanceID(ScriptingObjectPtr wrapper, int instanceID)
{
    SetInstanceIDOnScriptingWrapper(AsMonoObject(wrapper), instanceID);
}

void MonoScriptingHost::SetWrapperCachedPtr(ScriptingObjectPtr wrapper, void* cachedPtr)
{
    SetCachedPtrOnScriptingWrapper(AsMonoObject(wrapper), cachedPtr);
}

ScriptingObjectPtr MonoScriptingHost::WrapperForInstanceID(int32_t instanceID, TransferInstructionFlags flags)
{
    // Any flag at all counts as loading.
    const bool loading = flags != kNoTransferInstructionFlags;
    MonoObject* wrapper = ScriptingWrapperForInstanceID(instanceID, loading);
    // Outside loading the first answer is final, even if it is null. During loading a null can
    // also mean a script component whose managed object is not available yet, and the lines below
    // try that case.
    if (wrapper != nullptr || !loading)
        return AsScriptingObject(wrapper);
    // Resolves the object and asks the component itself for an instance that can be referenced
    // this early. For an object that is no script component the answer stays null.
    MonoBehaviour* behaviour = AsMonoBehaviour(ResolveInstanceID(instanceID, true));
    return behaviour != nullptr ? AsScriptingObject(behaviour->GetInstanceForReferenceWhileLoading()) : nullptr;
}

// --- Script components being added and planned ---

MonoScript* MonoScriptingHost::FindScriptForClass(ScriptingClassPtr scriptClass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(AsMonoClass(scriptClass)) : nullptr;
}

MonoScript* MonoScriptingHost::FindScriptByClassName(const char* className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The name is tested before a string is built from it.
    return manager != nullptr && className != nullptr
               ? manager->GetMonoScriptManager().FindRuntimeScript(KavriStr(className))
               : nullptr;
}

ScriptingClassPtr MonoScriptingHost::GetScriptClass(MonoScript* script)
{
    return script != nullptr ? AsScriptingClass(script->GetClass()) : nullptr;
}

// Translates script kinds into the host's answer on whether a script can be a component. 0 means
// yes. Kind -7 (missing) becomes -1, the same as not initialised, and -4 to -6 pass unchanged. The
// rest become -2, including kinds 1 and 2, which are valid scripts but not components.
int MonoScriptingHost::GetScriptValidity(MonoScript* script)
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

bool MonoScriptingHost::IsEditorScript(MonoScript* script) { return script != nullptr && script->IsEditorScript(); }

void MonoScriptingHost::GetRequiredTypes(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& types)
{
    // The found classes are appended to types; what the caller already has in there stays.
    MonoArray* array = GetRequiredComponents(AsMonoClass(scriptClass));
    const uintptr_t count = mono_array_length_safe_wrapper(array);
    for (uintptr_t i = 0; i < count; ++i)
    {
        // The array holds references to System.Type objects, so an element is the size of a
        // pointer and has to be read through one.
        MonoObject* type = *static_cast<MonoObject**>(scripting_array_element_ptr(array, i, sizeof(MonoObject*)));
        // An entry that yields no class is left out, so types can grow by fewer than count.
        if (MonoClass* required = scripting_class_from_systemtype(type))
            types.push_back(AsScriptingClass(required));
    }
}

bool MonoScriptingHost::IsSubclassOrSame(ScriptingClassPtr klass, ScriptingClassPtr baseClass)
{
    // A null on either side means no, and is kept away from the runtime call.
    return klass != nullptr && baseClass != nullptr &&
           scripting_class_is_subclass_of(AsMonoClass(klass), AsMonoClass(baseClass));
}

const char* MonoScriptingHost::GetClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_class_get_name(AsMonoClass(klass)) : nullptr;
}

const char* MonoScriptingHost::GetClassNamespace(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_class_get_namespace(AsMonoClass(klass)) : nullptr;
}

const char* MonoScriptingHost::GetFullClassName(ScriptingClassPtr klass)
{
    // One text per thread keeps the answer valid until the next call.
    thread_local KavriStr s_Name;
    if (klass == nullptr)
        return nullptr;
    const char* nameSpace = scripting_class_get_namespace(AsMonoClass(klass));
    // Assigning starts the text afresh, without what the previous call left. Namespace "Game" and
    // class "Player" give "Game.Player"; in the global namespace the dot is left out too and the
    // result is "Player".
    s_Name = nameSpace != nullptr && *nameSpace != '\0' ? KavriStr(nameSpace) + "." : KavriStr();
    s_Name += scripting_class_get_name(AsMonoClass(klass));
    return s_Name.c_str();
}

ScriptingClassPtr MonoScriptingHost::GetComponentManagedClass(Kavri::Component* component)
{
    // A script component answers with its script's class. The lookup by class ID below would give
    // the same class for all script components.
    if (MonoBehaviour* behaviour = AsMonoBehaviour(component))
        return AsScriptingClass(behaviour->GetClass());
    return component != nullptr ? AsScriptingClass(ClassIDToScriptingClass(component->GetClassID())) : nullptr;
}

bool MonoScriptingHost::HasManagedObject(Kavri::Component* component)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(component);
    return behaviour != nullptr && behaviour->GetInstance() != nullptr;
}

void MonoScriptingHost::SetScript(Kavri::Component* component, MonoScript* script, ScriptingClassPtr scriptClass)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(component);
    if (behaviour == nullptr)
        return;
    // A class without an asset gets one made for it. If a script was passed, scriptClass is not
    // used at all.
    if (script == nullptr && scriptClass != nullptr)
        script = CreateMonoScriptForClass(AsMonoClass(scriptClass));
    // Tested again because making the asset may have given nothing; then the component is set up
    // from the bare class, which is null if neither argument was given.
    if (script != nullptr)
        behaviour->SetScript(PPtr<MonoScript>(script));
    else
        behaviour->SetClass(AsMonoClass(scriptClass));
}

// --- Cloning and destruction ---

void MonoScriptingHost::InitializeCloneFrom(Object& clone, Object& source)
{
    MonoBehaviour* cloneBehaviour = AsMonoBehaviour(&clone);
    MonoBehaviour* sourceBehaviour = AsMonoBehaviour(&source);
    // Both sides have to be script components, otherwise the clone is left as it is.
    if (cloneBehaviour != nullptr && sourceBehaviour != nullptr)
        cloneBehaviour->InitializeCloneFrom(*sourceBehaviour);
}

bool MonoScriptingHost::IsDestructionStarted(Object& scriptComponent)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(&scriptComponent);
    return behaviour != nullptr && behaviour->IsDestructionStarted();
}

// --- Loading ---

int MonoScriptingHost::GetExecutionOrder(Object& behaviour)
{
    MonoBehaviour* script = AsMonoBehaviour(&behaviour);
    // Objects that are not scripts sort at order 0.
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

void MonoScriptingHost::SetupProducedBehaviour(Object& behaviour, int scriptInstanceID, Object* script)
{
    // The script object is passed along only if its class ID is exactly MonoScript's, which is
    // what makes the static_cast valid. In other cases the component gets null and has just the
    // instance ID to go by.
    if (MonoBehaviour* produced = AsMonoBehaviour(&behaviour))
        produced->RebuildScriptCache(PPtr<MonoScript>(scriptInstanceID),
                                     script != nullptr && script->GetClassID() == ClassID(MonoScript)
                                         ? static_cast<MonoScript*>(script)
                                         : nullptr);
}

// Loading a scene produces script components on the loading thread, which must therefore be
// known to the runtime.
void* MonoScriptingHost::GetCurrentDomain() { return IsScriptingRuntimeStarted() ? scripting_domain_get() : nullptr; }

// Must be called on the loading thread itself, since the runtime attaches the calling thread. The
// domain is the pointer that GetCurrentDomain returned.
void MonoScriptingHost::AttachLoadingThread(void* domain) { scripting_thread_attach(static_cast<MonoDomain*>(domain)); }

void MonoScriptingHost::DetachLoadingThread()
{
    // Does nothing if the runtime is not started or this thread is not known to it. It also acts
    // on the calling thread, so it belongs on the one that was attached.
    if (MonoThread* thread = IsScriptingRuntimeStarted() ? scripting_thread_current() : nullptr)
        scripting_thread_detach(thread);
}

// --- Unloading unused assets ---

void* MonoScriptingHost::BeginLivenessWalk(int objectCount,
                                           void (*reached)(const int32_t* instanceIDs, int count, void* userData),
                                           void* userData)
{
    // Null means that no walk was started. The other walk functions use the pointer without
    // testing it, so the caller must check the result first.
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    if (engineObject == nullptr || reached == nullptr)
        return nullptr;
    // Allocated on the heap because its address serves as the callback's user data until
    // EndLivenessWalk. The batch size below is at least 1, so an objectCount of 0 asks for batches
    // of 1.
    ManagedLivenessWalk* walk = KAVRI_NEW(ManagedLivenessWalk, kMemMono)();
    walk->reached = reached;
    walk->userData = userData;
    // Batches as large as the candidates: usually one report per root.
    walk->state = scripting_liveness_calculation_begin(engineObject, static_cast<uint32_t>(std::max(objectCount, 1)),
                                                       &ReportReachedWrappers, walk);
    // The caller gets no pointer in this case, so the walk has to be freed here.
    if (walk->state == nullptr)
    {
        KAVRI_DELETE(walk, kMemMono);
        return nullptr;
    }
    return walk;
}

void MonoScriptingHost::LivenessFromStatics(void* walk)
{
    // Takes the static fields of managed classes as roots; what they reach is reported through the
    // same callback as the rest of the walk.
    scripting_liveness_calculation_from_statics(static_cast<ManagedLivenessWalk*>(walk)->state);
}

void MonoScriptingHost::LivenessFromBehaviour(Object& behaviour, void* walk)
{
    MonoBehaviour* script = AsMonoBehaviour(&behaviour);
    // A script without a managed instance has nothing to start from and adds no root.
    if (MonoObject* instance = script != nullptr ? script->GetInstance() : nullptr)
        scripting_liveness_calculation_from_root(instance, static_cast<ManagedLivenessWalk*>(walk)->state);
}

void MonoScriptingHost::EndLivenessWalk(void* walk)
{
    ManagedLivenessWalk* managedWalk = static_cast<ManagedLivenessWalk*>(walk);
    // Ended before the struct is deleted, since the calculation holds the struct's address as its
    // user data.
    scripting_liveness_calculation_end(managedWalk->state);
    KAVRI_DELETE(managedWalk, kMemMono);
}

int MonoScriptingHost::GetBehaviourScript(Object& behaviour)
{
    MonoBehaviour* script = AsMonoBehaviour(&behaviour);
    return script != nullptr ? script->GetScript().GetInstanceID() : 0;
}

void MonoScriptingHost::RunTeardownCallbacks(Object& behaviour)
{
    if (MonoBehaviour* script = AsMonoBehaviour(&behaviour))
        script->WillUnloadScriptableObject();
}

// --- Text assets ---

bool MonoScriptingHost::CanMakeManagedString(const char* text, size_t length)
{
    // Finds out by making the string and dropping the result, which is left to the garbage
    // collector. Without a domain there is nothing to test with, and the answer is yes.
    MonoDomain* domain = MonoApi::mono_domain_get();
    if (domain == nullptr)
        return true;
    // The runtime takes a 32-bit length. Without this test a length of 4294967301 would be cut to
    // 5, and only the first five bytes would be tried.
    return length <= UINT32_MAX &&
           MonoApi::mono_string_new_len(domain, text, static_cast<unsigned int>(length)) != nullptr;
}

// --- Fonts ---

void MonoScriptingHost::FontTextureRebuilt(Object& font)
{
    const MonoManager* manager = GetMonoManagerPtr();
    MonoObject* wrapper = AsMonoObject(font.GetCachedScriptingObject());
    // A font without a managed wrapper has no object to hand to the callback, so the call is
    // skipped, as it is when the engine's managed code lacks the method.
    if (manager == nullptr || wrapper == nullptr || !manager->GetCommonClasses().fontInvokeTextureRebuilt.IsValid())
        return;
    InvokeManagedMethodWithObject(manager->GetCommonClasses().fontInvokeTextureRebuilt, wrapper);
}

// --- UI canvases ---

void MonoScriptingHost::SendWillRenderCanvases()
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    // The method is looked up by name on each call, and if it is not found the call does nothing.
    ScriptingInvocation invocation =
        ScriptingInvocation::CreateForNamedMethod("KavriEngine.dll", "KavriEngine", "Canvas", "SendWillRenderCanvases");
    if (invocation.method.IsValid())
        invocation.Invoke();
}
