// When a script component's "Awake", "OnEnable", "Start", "Update", "FixedUpdate",
// "LateUpdate", "OnDisable" and "OnDestroy" run. Every step keeps the managed instance in a local
// (so the collector keeps it) and checks that it is still alive before the next call: a script
// may destroy its own component from any callback.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/GUIScriptList.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/Behaviour/ImageFilterHooks.h"
#include "Runtime/ObjectModel/Behaviour/RenderObjectHooks.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// The delayed start runs at the first delayed-call pass of any of the frame's points.
const float kDelayedStartDelay = -10.0F;
const int kDelayedStartMode = kDelayedCallFixedStep | kDelayedCallAfterUpdate | kDelayedCallFrameStart;

// Reads the native pointer held by the managed wrapper, not the component. Once a callback has
// destroyed the component, its members are gone, but the wrapper in the caller's local can still
// be asked; null means destroyed.
bool IsAlive(MonoObject* instance) { return GetCachedPtrFromScriptingWrapper(instance) != nullptr; }

// The camera an "OnRenderImage" behaviour filters the image of: one on its game object.
Kavri::Component* FindCamera(const MonoBehaviour& behaviour)
{
    Kavri::GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentClassIDAtIndex(i) == ClassID(Camera))
            return gameObject->GetComponentPtrAtIndex(i);
    return nullptr;
}

bool MethodHasEngineAttribute(const ScriptingMethodMono& method, const char* attributeName)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* attribute = manager != nullptr ? manager->GetBuiltinMonoClass(attributeName, true) : nullptr;
    return attribute != nullptr && scripting_method_has_attribute(method.method, attribute);
}

void RunScriptImageFilter(Object* component, Object* source, Object* destination)
{
    if (MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(component))
        behaviour->RenderImageFilter(source, destination);
}

void RunScriptRenderObject(Object* component)
{
    if (MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(component))
        behaviour->RenderObject();
}
} // namespace

void MonoBehaviour::AddImageFilter()
{
    const ImageFilterHooks& hooks = GetImageFilterHooks();
    // Indexes m_Methods without a null check: AddToManager has returned before this point when
    // there are no methods. RemoveImageFilter relies on RemoveFromManager in the same way.
    if (hooks.addImageFilter == nullptr || !m_Methods[kSlotRenderImage].IsValid())
        return;
    if (Kavri::Component* camera = FindCamera(*this))
        hooks.addImageFilter(*camera, this, &RunScriptImageFilter,
                             MethodHasEngineAttribute(m_Methods[kSlotRenderImage], "ImageEffectTransformsToLDR"),
                             MethodHasEngineAttribute(m_Methods[kSlotRenderImage], "ImageEffectOpaque"));
}

void MonoBehaviour::RemoveImageFilter()
{
    const ImageFilterHooks& hooks = GetImageFilterHooks();
    if (hooks.removeImageFilter == nullptr || !m_Methods[kSlotRenderImage].IsValid())
        return;
    if (Kavri::Component* camera = FindCamera(*this))
        hooks.removeImageFilter(*camera, this, &RunScriptImageFilter);
}

void MonoBehaviour::AddRenderObject()
{
    const RenderObjectHooks& hooks = GetRenderObjectHooks();
    if (hooks.addRenderObject != nullptr && m_Methods[kSlotRenderObject].IsValid())
        hooks.addRenderObject(this, &RunScriptRenderObject);
}

void MonoBehaviour::RemoveRenderObject()
{
    const RenderObjectHooks& hooks = GetRenderObjectHooks();
    if (hooks.removeRenderObject != nullptr && m_Methods[kSlotRenderObject].IsValid())
        hooks.removeRenderObject(this);
}

void MonoBehaviour::RenderObject()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr || m_Methods == nullptr || IsTemplateStateMachineBehaviour() ||
        !m_Methods[kSlotRenderObject].IsValid())
        return;
    // Rendering may come before the delayed start has run, so Start is forced here; m_DidStart
    // keeps it from running twice.
    CallStart();
    if (IsAlive(instance))
        CallMethodWithLogging(kSlotRenderObject);
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr || m_Methods == nullptr || IsTemplateStateMachineBehaviour() ||
        !m_Methods[kSlotRenderImage].IsValid())
        return;
    CallStart();
    // Start may have destroyed the component, so m_Methods and GetInstanceID may not be touched
    // until this check has passed.
    if (!IsAlive(instance))
        return;
    ScriptingInvocation invocation(m_Methods[kSlotRenderImage]);
    invocation.object = instance;
    invocation.contextInstanceID = GetInstanceID();
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(source));
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(destination));
    invocation.Invoke();
}

// A persistent state machine behaviour that isn't shared between animators serves as a template
// and gets no callbacks. A non-persistent one does run, and so does a shared one, persistent or
// not.
bool MonoBehaviour::IsTemplateStateMachineBehaviour() const
{
    // The object's own flag first: the per-frame path then rarely reaches into the cache.
    return IsPersistent() && m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour &&
           !m_ScriptCache->sharedBetweenAnimators;
}

bool MonoBehaviour::IsScriptableObjectLike() const
{
    if (m_ScriptCache == nullptr)
        return false;
    // For state machine behaviours, shared gives true, unshared and non-persistent gives true,
    // unshared and persistent gives false. The last is exactly the template case above.
    if (m_ScriptCache->isStateMachineBehaviour)
        return m_ScriptCache->sharedBetweenAnimators || !IsPersistent();
    return m_ScriptCache->scriptType == kScriptKindScriptableObject ||
           m_ScriptCache->scriptType == kScriptKindScriptableObjectLike;
}

bool MonoBehaviour::IsActiveInHierarchy() const
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

bool MonoBehaviour::CallMethodWithLogging(int slot)
{
    // A missing method counts as success, so a script without Awake isn't disabled by CallAwake.
    // Only an exception gives false.
    if (m_Methods == nullptr || !m_Methods[slot].IsValid())
        return true;
    ScriptingInvocationNoArgs invocation(m_Methods[slot]);
    invocation.object = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    invocation.Invoke();
    return invocation.exception == nullptr;
}

void MonoBehaviour::CallMethodIndex(int slot)
{
    if (IsActiveInHierarchy())
        CallMethodWithLogging(slot);
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so that a script which causes another activation from inside Awake
    // doesn't get Awake a second time.
    m_DidAwake = true;
    // An Awake that throws disables the component; AddToManager then finds GetEnabled false and
    // skips OnEnable.
    if (!CallMethodWithLogging(kSlotAwake) && IsInstanceAlive())
        SetEnabled(false);
}

void MonoBehaviour::CallStart()
{
    if (m_DidStart)
        return;
    // The delayed call, the frame methods and the render callbacks all come through here, and the
    // first one uses up the start. The flag is set before the script runs, so re-entry from Start
    // returns at once.
    m_DidStart = true;
    MonoObject* instance = GetInstance();
    if (m_Methods == nullptr || instance == nullptr)
        return;
    if (m_Methods[kSlotCoroutineMain].IsValid())
        CallMethodOrCoroutine(m_Methods[kSlotCoroutineMain]);
    if (IsAlive(instance) && m_Methods[kSlotCoroutineStart].IsValid())
        CallMethodOrCoroutine(m_Methods[kSlotCoroutineStart]);
}

void MonoBehaviour::DelayedStartCall(Object* object, void*) { static_cast<MonoBehaviour*>(object)->CallStart(); }

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SetSupportedMessagesDirty();
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    const bool isTemplate = IsTemplateStateMachineBehaviour();
    const bool active = IsActiveInHierarchy();
    if ((mode & kAnimationAwakeFromLoad) != 0 && active && !isTemplate)
    {
        CallMethodWithLogging(kSlotDidApplyAnimationProperties);
        if (!IsAlive(instance))
            return;
    }
    if (!isTemplate && GetEnabled() && active)
    {
        // Joining the managers awakes and enables the component.
        Super::AwakeFromLoad(mode);
        return;
    }
    const bool scriptableObjectLike = IsScriptableObjectLike();
    // What is left here is disabled, inactive, a template, or without a game object. A disabled
    // component on an active game object gets Awake without OnEnable; on an inactive one it gets
    // neither and keeps m_DidAwake false for a later join. A scriptable-object-like one gets both
    // right here.
    if (!m_DidAwake && ((!isTemplate && active) || scriptableObjectLike))
    {
        CallAwake();
        if (!IsAlive(instance))
            return;
        if (scriptableObjectLike)
        {
            CallMethodWithLogging(kSlotOnEnable);
            if (!IsAlive(instance))
                return;
        }
    }
    Super::AwakeFromLoad(mode);
}

void MonoBehaviour::AddBehaviourCallbacks()
{
    const int order = GetExecutionOrder();
    // A component is linked just to the lists whose method its script has, so an absent Update
    // costs nothing per frame. The GUI list takes it at the end, whatever the execution order.
    if (m_Methods[kSlotUpdate].IsValid())
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (m_Methods[kSlotFixedUpdate].IsValid())
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (m_Methods[kSlotLateUpdate].IsValid())
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (m_Methods[kSlotGUI].IsValid())
        GetGUIScriptList().push_back(m_GUINode);
}

void MonoBehaviour::RemoveBehaviourCallbacks()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void MonoBehaviour::AddToManager()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr || m_Methods == nullptr || IsTemplateStateMachineBehaviour())
        return;
    // Scheduled again when the component rejoins, even if Start has already run; CallStart then
    // returns at m_DidStart. It is queued before Awake, so if Awake disables the component,
    // RemoveFromManager can cancel it.
    if (m_Methods[kSlotCoroutineStart].IsValid() || m_Methods[kSlotCoroutineMain].IsValid())
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&DelayedStartCall, GetInstanceID(), kDelayedStartDelay, nullptr, 0.0F, nullptr,
                                 kDelayedStartMode);
    }
    if (AreBehaviourManagersCreated())
        AddBehaviourCallbacks();
    AddImageFilter();
    AddRenderObject();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (IsActiveInHierarchy())
        CallMethodWithLogging(kSlotOnEnable);
}

void MonoBehaviour::RemoveFromManager()
{
    // Comes before the early return, so a component that has lost its instance or methods still
    // leaves the update lists. It also runs for nodes that were never added, such as that of a
    // script without LateUpdate.
    RemoveBehaviourCallbacks();
    MonoObject* instance = GetInstance();
    if (IsTemplateStateMachineBehaviour() || instance == nullptr || m_Methods == nullptr)
        return;
    RemoveImageFilter();
    RemoveRenderObject();
    // OnDisable is paired with Awake: a component that never awoke isn't told. The test is
    // repeated before each following step because either callback may destroy the component.
    if (IsAlive(instance) && m_DidAwake)
        CallMethodWithLogging(kSlotOnDisable);
    if (IsAlive(instance) && m_DidAwake)
        CallMethodWithLogging(kSlotOnDisableInternal);
    if (IsAlive(instance) && (m_Methods[kSlotCoroutineStart].IsValid() || m_Methods[kSlotCoroutineMain].IsValid()))
    {
        // A component disabled before its start loses the pending call, and joining again
        // schedules a new one. Pending invokes are registered with a different callback and aren't
        // the target here.
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelCallDelayed(GetInstanceID(), &DelayedStartCall, nullptr, nullptr);
    }
}

void MonoBehaviour::CallFrameMethod(int slot)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr || IsTemplateStateMachineBehaviour())
        return;
    // Ensures that Start precedes the first frame method even if the delayed start hasn't come up
    // yet. Start may also deactivate the game object, which CallMethodIndex checks afterwards.
    CallStart();
    if (IsAlive(instance))
        CallMethodIndex(slot);
}

void MonoBehaviour::Update() { CallFrameMethod(kSlotUpdate); }

void MonoBehaviour::FixedUpdate() { CallFrameMethod(kSlotFixedUpdate); }

void MonoBehaviour::LateUpdate() { CallFrameMethod(kSlotLateUpdate); }

void MonoBehaviour::WillDestroyComponent()
{
    if (m_DidWillDestroy)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    // Set before any callback: a script that calls DestroyImmediate on itself from OnDisable or
    // OnDestroy comes back in here and gets the error instead of a second round.
    m_DidWillDestroy = true;
    MonoObject* instance = GetInstance();
    if (instance == nullptr || !m_DidAwake || m_Methods == nullptr)
        return;
    const int kind = GetScriptType();
    // Scriptable objects get OnDisable here, ahead of OnDestroy; a component gets its own from
    // RemoveFromManager.
    if (kind == kScriptKindScriptableObject || kind == kScriptKindScriptableObjectLike)
    {
        CallMethodWithLogging(kSlotOnDisable);
        if (IsAlive(instance))
            CallMethodWithLogging(kSlotOnDisableInternal);
    }
    if (IsAlive(instance))
        CallMethodWithLogging(kSlotOnDestroy);
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    StopAllCoroutines();
    Super::Deactivate(operation);
}

bool MonoBehaviour::WillUnloadScriptableObject()
{
    MonoObject* instance = GetInstance();
    // Where there is nothing to call, the answer is true. Otherwise the result tells whether the
    // instance outlived its OnDisable callbacks: false means the script destroyed it meanwhile.
    // OnDestroy isn't sent from here.
    if (instance == nullptr || m_Methods == nullptr || !IsObjectAvailable(m_Script.GetInstanceID()) ||
        !IsScriptableObjectLike())
        return true;
    CallMethodWithLogging(kSlotOnDisable);
    if (IsAlive(instance))
        CallMethodWithLogging(kSlotOnDisableInternal);
    return IsAlive(instance);
}
