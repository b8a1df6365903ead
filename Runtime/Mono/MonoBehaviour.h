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
#include "Runtime/ObjectModel/PPtr.h"

class MonoScript;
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

    // The first step of a coroutine that a method returned; the coroutine scheduler replaces it
    // (without one, the coroutine runs up to its first yield and no further).
    typedef void (*StartCoroutineFunction)(MonoBehaviour& behaviour, MonoObject* enumerator);
    static void SetStartCoroutineFunction(StartCoroutineFunction function);
    // Stops the coroutines running on a behaviour (set by the coroutine scheduler).
    typedef void (*StopCoroutinesFunction)(MonoBehaviour& behaviour);
    static void SetStopCoroutinesFunction(StopCoroutinesFunction function);

private:
    // SetScript with the asset already resolved (null when it is not available).
    bool SetScriptAsset(const PPtr<MonoScript>& script, MonoScript* asset, MonoObject* existingInstance);
    // Invokes slot n on the instance with exceptions logged for this component; true when it
    // ended without an exception (or there is no method).
    bool CallMethodWithLogging(int slot);
    // Calls the method; when it returned an enumerator, starts it as a coroutine.
    void CallMethodOrCoroutine(const ScriptingMethodMono& method);
    // Starts a method's result as a coroutine when it is an enumerator.
    void StartCoroutineIfEnumerator(MonoObject* result);
    // The behaviour managers' call: "Start" first when it has not run, then the slot.
    void CallFrameMethod(int slot);
    bool IsTemplateStateMachineBehaviour() const;
    bool IsActiveInHierarchy() const;
    void AddBehaviourCallbacks();
    void RemoveBehaviourCallbacks();
    void DropInstance();
    void ReleaseScriptCache();
    static void DelayedStartCall(Object* object, void* userData);

    PPtr<MonoScript> m_Script;
    KavriStr m_Name;
    MonoScriptCache* m_ScriptCache;
    const ScriptingMethodMono* m_Methods;  // the cache's slots; null without a valid kind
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

// Nonzero while a script's managed constructor runs on the calling thread.
int GetMonoBehaviourInConstructor();
