#pragma once
// MonoBehaviour (class 114): the native half of every script component and every
// ScriptableObject instance. It points to its script asset ("m_Script"), holds a reference to
// the class's script cache, owns the managed instance (the object's cached scripting object),
// and calls the script's methods through the cache's method slots: the lifecycle
// (MonoBehaviourLifecycle.cpp) and the engine's messages (MonoBehaviourMessages.cpp).
//
// "The instance is alive" means the managed object still holds its native pointer; destroying
// the native object clears it, so every sequence of script calls checks it between calls.
// Main thread only.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/ObjectModel/ForwardPPtrTypeNames.h"
#include "Runtime/ObjectModel/PPtr.h"

class MonoScript;
struct Coroutine;
struct MonoScriptCache;
struct MessageData;

class MonoBehaviour : public Behaviour
{
    REGISTER_SEALED_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE(MonoBehaviour)

public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // --- Object ---
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool GetNeedsPerObjectTypeTree() const override { return true; }

    // --- Component and Behaviour ---
    uint32_t CalculateSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Script and instance ---
    MonoClass* GetClass() const;
    // The cache's kind (ScriptKind), -1 without a cache.
    int GetScriptType() const;
    // The class name of the script asset when it is in memory (never loaded for this), else the
    // cache class's name, else "".
    KavriStr GetScriptClassName() const;
    KavriStr GetScriptFullClassName() const;
    PPtr<MonoScript> GetScript() const { return m_Script; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    MonoObject* GetInstance() const;
    bool IsInstanceAlive() const;
    // Points the component to a script asset and rebuilds the managed instance (or binds
    // existingInstance); true when the result has a valid cache.
    bool SetScript(const PPtr<MonoScript>& script, MonoObject* existingInstance = nullptr);
    // The same by managed class (through the class's runtime script asset when there is one).
    void SetClass(MonoClass* klass, MonoObject* existingInstance = nullptr);
    bool RebuildMonoInstance(MonoClass* klass, MonoObject* existingInstance, MonoScript* script);
    // A behaviour just produced from a file, before it is read: takes its script reference and,
    // when the script asset is loaded with its class, its script cache and managed instance, so
    // that a reference reaching the behaviour before it is read (a field of an object read
    // earlier) holds the instance its fields are then read into. Without the class it stays
    // empty, and reading the script reference builds it as usual.
    void RebuildScriptCache(const PPtr<MonoScript>& script, MonoScript* asset);
    // The managed instance for a reference read while objects load (on the loading thread): a
    // behaviour produced but not read yet makes it now from its script reference (when its script
    // is read), so that references in either order between script components hold. Null for a
    // behaviour without a usable script.
    MonoObject* GetInstanceForReferenceWhileLoading();
    // Drops the managed instance, the methods and the cache reference (before a reload).
    void ReleaseMonoInstance();
    // A clone gets the source's script (or class) and a fresh managed instance.
    void InitializeCloneFrom(MonoBehaviour& source);

    // --- Lifecycle ---
    void CallAwake();
    // Once only: "Main", then "Start", each as a method-or-coroutine call.
    void CallStart();
    // Slot n with logging, when the game object is active.
    void CallMethodIndex(int slot);
    // "OnRenderImage" (source, destination) as the camera's image filter runs it: after "Start"
    // when that has not run yet, with the textures' managed wrappers, an exception logged.
    void RenderImageFilter(Object* source, Object* destination);
    // "OnRenderObject" as a camera runs it after it has rendered: after "Start" when that has not
    // run yet, an exception logged.
    void RenderObject();
    // Calls "OnDisable" and "OnDisableINTERNAL" of a scriptable-object-like instance before it
    // goes; returns whether the instance is still alive.
    bool WillUnloadScriptableObject();
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    bool IsDestructionStarted() const { return m_DidWillDestroy; }
    int GetExecutionOrder() const;
    bool IsScriptableObjectLike() const;
    // Delivers one engine message to the script (the class's all-messages handler).
    void HandleNotifyMessage(int messageID, MessageData& data);
    bool CanHandleNotifyMessage(int messageID) const;

    static void InitializeClass();
    static void CleanupClass();

    // --- Calls by name and coroutines (MonoBehaviourCoroutines.cpp) ---
    // The instance method of that name on the class or its bases, any parameter count; empty
    // without an instance.
    ScriptingMethodMono FindMethod(const char* name) const;
    // The parameterless method of that name (static or instance, bases included), invoked with
    // exceptions logged; false when there is none.
    bool CallMethodByName(const char* name);
    // Invokes the method with at most one argument fitted to its parameter; a thrown exception
    // is returned in exception, not logged.
    MonoObject* CallMethod(const ScriptingMethodMono& method, MonoObject* argument, MonoObject** exception);
    // CallMethod with the exception logged; a returned enumerator becomes a coroutine, which is
    // returned while it runs. The call may destroy this component: nothing of it is used after.
    Coroutine* CallMethodOrCoroutine(const ScriptingMethodMono& method, MonoObject* argument = nullptr);
    // A coroutine for the result when the method returns IEnumerator, on the script component
    // whose managed instance the method ran on; null when the method returns something else or
    // when that component no longer exists (the method destroyed it before returning). Every
    // path that starts a coroutine from a returned value comes here, with the instance kept from
    // before the call, because the component may have been freed by the call.
    static Coroutine* StartCoroutineIfEnumerator(MonoObject* instance, const ScriptingMethodMono& method,
                                                 MonoObject* result);
    // Lists the coroutine and runs its first step; null when it finished there.
    Coroutine* CreateCoroutine(MonoObject* enumerator, const ScriptingMethodMono& method);
    // The managed StartCoroutine(name, value): null (logged) when inactive or without the method.
    Coroutine* StartCoroutine(const char* name, MonoObject* argument);
    // The managed StartCoroutine(IEnumerator): a managed Coroutine object, or null.
    MonoObject* StartCoroutineManaged(MonoObject* enumerator);
    void StopCoroutine(const char* name);
    void StopCoroutineViaEnumerator(MonoObject* enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    // The script's method in a cache slot (MonoScriptCache.h); empty without one.
    ScriptingMethodMono GetMethodInSlot(int slot) const
    {
        return m_Methods != nullptr ? m_Methods[slot] : ScriptingMethodMono();
    }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value; }

private:
    // SetScript with the asset already resolved (null when it is not available).
    bool SetScriptAsset(const PPtr<MonoScript>& script, MonoScript* asset, MonoObject* existingInstance);
    // Invokes slot n on the instance with exceptions logged for this component; true when it
    // ended without an exception (or there is no method).
    bool CallMethodWithLogging(int slot);
    // Cancels the pending steps the predicate accepts, then ends the first listed coroutine it
    // accepts (every one with all).
    template<class Matches> void StopCoroutinesMatching(Matches matches, bool all);
    // The component goes: its coroutines are unlisted and forget it (their pending steps are
    // dropped with it, which releases them).
    void DetachCoroutines();
    // The behaviour managers' call: "Start" first when it has not run, then the slot.
    void CallFrameMethod(int slot);
    bool IsTemplateStateMachineBehaviour() const;
    bool IsActiveInHierarchy() const;
    void AddBehaviourCallbacks();
    void RemoveBehaviourCallbacks();
    // Registers "OnRenderImage" with (or removes it from) a camera on the game object.
    void AddImageFilter();
    void RemoveImageFilter();
    // Joins (or leaves) the render manager's "OnRenderObject" list when the script has the method.
    void AddRenderObject();
    void RemoveRenderObject();
    void DropInstance();
    void ReleaseScriptCache();
    static void DelayedStartCall(Object* object, void* userData);

    PPtr<MonoScript> m_Script;
    KavriStr m_Name;
    MonoScriptCache* m_ScriptCache;
    const ScriptingMethodMono* m_Methods; // the cache's slots; null without a valid kind
    Coroutine* m_ActiveCoroutines;        // the running coroutines (intrusive list)
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_DidWillDestroy;
};

// The object as a script component; null for null and for objects of other classes.
inline MonoBehaviour* AsMonoBehaviour(Object* object)
{
    return object != nullptr && object->GetClassID() == ClassID(MonoBehaviour) ? static_cast<MonoBehaviour*>(object)
                                                                               : nullptr;
}

// Nonzero while a script's managed constructor runs on the calling thread.
int GetMonoBehaviourInConstructor();
