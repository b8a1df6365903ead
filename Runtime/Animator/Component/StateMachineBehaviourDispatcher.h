#pragma once
// StateMachineBehaviour messages: the scripts a controller attaches to a state (or a sub-state
// machine) of a layer receive "OnStateEnter" (1), "OnStateExit" (2), "OnStateUpdate" (4),
// "OnStateMove" (8), "OnStateIK" (16) with the Animator, the state's info and the layer index,
// and "OnStateMachineEnter" (32), "OnStateMachineExit" (64) with the Animator and the machine's
// path ID. The controller's description maps a (state ID, layer) key to a range of indices into
// the Animator's behaviour list; the dispatcher calls the message on each behaviour of the range
// that resolves, has a managed instance and is enabled, in range order.
//
// Scripts may unbind, rebind or destroy the Animator: the dispatcher stops as soon as its owner
// is no longer valid (unbound, or bound again since the dispatcher was made), so no later call
// reads freed records. A dispatcher is a short-lived value made for one pass of messages; main
// thread only. Managed code is reached through the hooks the scripting bindings install.
#include <cstdint>
#include <vector>
#include "Runtime/Animator/Controller/StateMachineBehaviourDescription.h"
#include "Runtime/Animator/Evaluation/StateMachineMessages.h"

class Animator;
class Object;
struct AnimatorStateInfo;

enum StateMachineBehaviourMessage : uint32_t
{
    kStateMessageEnter = 1,
    kStateMessageExit = 2,
    kStateMessageUpdate = 4,
    kStateMessageMove = 8,
    kStateMessageIK = 16,
    kStateMachineMessageEnterID = kStateMachineMessageEnter,
    kStateMachineMessageExitID = kStateMachineMessageExit
};

// Whether the value is exactly one of the seven message IDs (a combination is not).
bool IsKnownStateMachineBehaviourMessage(uint32_t message);

// The arguments of one call: state messages carry the state info and layer, state machine
// messages the path ID.
struct StateMachineBehaviourCall
{
    Animator* animator = nullptr;
    const AnimatorStateInfo* stateInfo = nullptr;
    int32_t layerIndex = 0;
    int32_t pathID = 0;
};

enum StateMachineBehaviourInvokeResult
{
    kBehaviourMethodMissing = 0, // the script does not define the message's method
    kBehaviourMethodRan = 1,
    kBehaviourMethodThrew = 2 // a managed exception, already logged for the behaviour
};

// What the scripting host answers for behaviour objects.
class StateMachineBehaviourScripting
{
public:
    // Whether the object is a script component with a managed instance.
    virtual bool HasInstance(Object& behaviour) = 0;
    // Whether the behaviour's class carries the attribute that shares one instance among every
    // Animator playing the controller.
    virtual bool IsShared(Object& behaviour) = 0;
    virtual StateMachineBehaviourInvokeResult Invoke(Object& behaviour, uint32_t message,
                                                     const StateMachineBehaviourCall& call) = 0;

protected:
    ~StateMachineBehaviourScripting() = default;
};
// Installed by the scripting bindings; null (the default) calls nothing.
void SetStateMachineBehaviourScripting(StateMachineBehaviourScripting* scripting);
StateMachineBehaviourScripting* GetStateMachineBehaviourScripting();

// How the dispatcher reaches the Animator that owns the behaviours.
class StateMachineBehaviourOwner
{
public:
    // True while the Animator holds its evaluation records.
    virtual bool IsValid() const = 0;
    // Changes whenever the records are freed or made again.
    virtual uint32_t GetGeneration() const = 0;
    // Instance IDs, in the order of the controller's behaviours.
    virtual const std::vector<int32_t>& GetBehaviours() const = 0;
    // Null when the Animator has no controller.
    virtual const StateMachineBehaviourVectorDescription* GetDescription() const = 0;
    virtual Animator& GetAnimator() = 0;
    // The Animator's instance ID, the context of the dispatcher's warnings.
    virtual int32_t GetAnimatorInstanceID() const = 0;

protected:
    ~StateMachineBehaviourOwner() = default;
};

class StateMachineBehaviourDispatcher final : public StateMachineMessageSink
{
public:
    void Init(StateMachineBehaviourOwner& owner);
    bool IsOwnerValid() const;

    // Keys (the state's full path ID, the one the info carries, and the layer). True when a
    // behaviour's method ran without a managed exception.
    bool SendStateMessage(const AnimatorStateInfo& info, uint32_t stateID, int32_t layerIndex, uint32_t message);
    // Keys (path ID, layer 0).
    bool SendStateMachineMessageTo(uint32_t pathID, uint32_t message);

    // The range of the key; (0, 0) when the description has none.
    static StateRange FindRange(const StateMachineBehaviourVectorDescription& description, const StateKey& key);
    bool Dispatch(const StateKey& key, const StateMachineBehaviourCall& call, uint32_t message);

    // The state machine pass's sink.
    void SendStateMachineMessage(uint32_t pathID, uint32_t message) override
    {
        SendStateMachineMessageTo(pathID, message);
    }
    bool IsAborted() const override { return !IsOwnerValid(); }

private:
    StateMachineBehaviourOwner* m_Owner = nullptr;
    const std::vector<int32_t>* m_Behaviours = nullptr;
    const StateMachineBehaviourVectorDescription* m_Description = nullptr;
    uint32_t m_Generation = 0;
};
