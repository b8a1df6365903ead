// Part of the Animator binding file (included by KavriEngineAnimator.cpp, never compiled alone):
// StateMachineBehaviour scripts. The Animator's behaviour dispatch reaches managed code through
// the hooks installed here: a behaviour's instance, whether its class is shared between
// Animators, and the call of one message's method from the script cache's state slots with the
// Animator's wrapper, the state info by value and the layer (or the state machine's path ID).
// A managed exception is logged for the behaviour and does not stop the other behaviours.
#include "Runtime/Animator/Component/StateMachineBehaviourDispatcher.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
MonoBehaviour* BehaviourScript(Object& behaviour) { return dynamic_pptr_cast<MonoBehaviour>(&behaviour); }

bool BehaviourHasInstance(Object& behaviour)
{
    const MonoBehaviour* script = BehaviourScript(behaviour);
    return script != nullptr && script->GetInstance() != nullptr;
}

bool BehaviourIsShared(Object& behaviour)
{
    const MonoBehaviour* script = BehaviourScript(behaviour);
    return script != nullptr && script->GetScriptCache() != nullptr && script->GetScriptCache()->sharedBetweenAnimators;
}

// The script cache slot of a message: the seven state slots follow each other in message order.
int BehaviourMethodSlot(uint32_t message)
{
    int slot = kSlotStateEnter;
    for (uint32_t bit = 1; bit < message; bit <<= 1)
        ++slot;
    return slot;
}

StateMachineBehaviourInvokeResult InvokeBehaviourMessage(Object& behaviour, uint32_t message,
                                                         const StateMachineBehaviourCall& call)
{
    MonoBehaviour* script = BehaviourScript(behaviour);
    MonoObject* instance = script != nullptr ? script->GetInstance() : nullptr;
    if (instance == nullptr || !IsKnownStateMachineBehaviourMessage(message))
        return kBehaviourMethodMissing;
    const ScriptingMethodMono method = script->GetMethodInSlot(BehaviourMethodSlot(message));
    if (!method.IsValid())
        return kBehaviourMethodMissing;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.contextInstanceID = script->GetInstanceID();
    invocation.logThrownException = false;
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(call.animator));
    AnimatorStateInfo state;
    if (message < kStateMachineMessageEnter)
    {
        if (call.stateInfo != nullptr)
            state = *call.stateInfo;
        invocation.arguments.AddStruct(&state);
        invocation.arguments.AddInt(call.layerIndex);
    }
    else
        invocation.arguments.AddInt(call.pathID);
    MonoObject* exception = nullptr;
    invocation.InvokeWithException(&exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, script->GetInstanceID());
        return kBehaviourMethodThrew;
    }
    return kBehaviourMethodRan;
}

class BehaviourScripting final : public StateMachineBehaviourScripting
{
public:
    bool HasInstance(Object& behaviour) override { return BehaviourHasInstance(behaviour); }
    bool IsShared(Object& behaviour) override { return BehaviourIsShared(behaviour); }
    StateMachineBehaviourInvokeResult Invoke(Object& behaviour, uint32_t message,
                                             const StateMachineBehaviourCall& call) override
    {
        return InvokeBehaviourMessage(behaviour, message, call);
    }
};
BehaviourScripting s_BehaviourScripting;

struct StateMachineBehaviourScriptingInstaller
{
    StateMachineBehaviourScriptingInstaller() { SetStateMachineBehaviourScripting(&s_BehaviourScripting); }
} s_StateMachineBehaviourScriptingInstaller;

// The Animator's behaviours whose managed class is the type or derives from it, in list order;
// the first only when first is set.
std::vector<MonoBehaviour*> BehavioursOfType(const Animator& animator, MonoObject* type, bool first)
{
    std::vector<MonoBehaviour*> found;
    MonoClass* wanted = scripting_class_from_systemtype(type);
    if (wanted == nullptr)
        return found;
    for (int32_t id : animator.GetBehaviours())
    {
        MonoBehaviour* script = dynamic_pptr_cast<MonoBehaviour>(PPtr<Object>(id));
        MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
        if (klass == nullptr || (klass != wanted && !scripting_class_is_subclass_of(klass, wanted)))
            continue;
        found.push_back(script);
        if (first)
            break;
    }
    return found;
}

MonoObject* Animator_CUSTOM_GetBehaviour(MonoObject* self, MonoObject* type)
{
    const Animator& animator = AnimatorSelf(self);
    if (type == nullptr)
        Scripting::RaiseNullException("(null)");
    const std::vector<MonoBehaviour*> found = BehavioursOfType(animator, type, true);
    return found.empty() ? nullptr : found[0]->GetInstance();
}

MonoArray* Animator_CUSTOM_GetBehaviours(MonoObject* self, MonoObject* type)
{
    const Animator& animator = AnimatorSelf(self);
    if (type == nullptr)
        Scripting::RaiseNullException("(null)");
    const std::vector<MonoBehaviour*> found = BehavioursOfType(animator, type, false);
    MonoClass* wanted = scripting_class_from_systemtype(type);
    if (wanted == nullptr)
    {
        const CommonScriptingClasses* classes = Classes();
        wanted = classes != nullptr ? classes->stateMachineBehaviour : nullptr;
    }
    MonoArray* array = scripting_array_new(wanted, found.size());
    for (size_t i = 0; i < found.size(); ++i)
        scripting_array_set_ref(array, i, found[i]->GetInstance());
    return array;
}
} // namespace
