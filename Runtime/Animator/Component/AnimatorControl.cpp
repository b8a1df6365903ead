/*
 * Reads and changes the live state of a bound Animator from outside its evaluation: parameters,
 * layer weights, state jumps, and the states, transitions and clips now playing. Parameter calls
 * go through FindParameter and its writable and readable variants, which return a result code,
 * while layer calls go through CheckLayer and FindLayerMachine. Values and weights are written
 * straight into the controller memory, but a state jump is only queued in the evaluation input.
 * The pointers used here lead into the evaluation set, so they must not be kept past an unbind.
 */
#include "Runtime/Animator/Component/AnimatorControl.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// A parameter of the bound controller: its description and the values holding it.
struct Parameter
{
    // Its m_Index is the slot in the array of the parameter's own type, unlike index below. With a
    // float, an int and a float in that order, the last can have index 2 but m_Index 1.
    const ValueConstant* constant = nullptr;
    int32_t index = -1; // among the controller's parameters
};

// Fills the parameter only on kParameterDone; after another result its constant is still null and
// must not be read.
int FindParameter(const Animator& animator, uint32_t id, Parameter& parameter)
{
    if (!animator.IsInitialized())
        return kParameterNotBound;
    const ValueArrayConstant* values = animator.GetEvaluation().m_ControllerConstant->m_Values.Get();
    parameter.index = FindValueIndex(values, id);
    if (parameter.index < 0)
        return kParameterNotFound;
    parameter.constant = &values->m_ValueArray[uint32_t(parameter.index)];
    return kParameterDone;
}

// The curve table runs parallel to the controller's parameters, so it is read with index, not with
// the typed m_Index; -1 marks a parameter without a curve. The Animator must be bound and the
// parameter found.
bool IsControlledByCurve(const Animator& animator, const Parameter& parameter)
{
    const AnimationSet& set = *animator.GetEvaluation().m_AnimationSetBindings->m_AnimationSet;
    return uint32_t(parameter.index) < set.m_ParameterCount && set.m_ParameterCurves != nullptr &&
           set.m_ParameterCurves[parameter.index] != -1;
}

// A trigger can be read and written through the bool calls, since its value lies in the bool
// array. The reverse does not hold: asking for the trigger type does not accept a bool.
bool AcceptsType(const ValueConstant& constant, uint32_t type)
{
    return constant.m_Type == type || (type == kBoolValueType && constant.m_Type == kTriggerValueType);
}

// Finds a parameter a setter may write: bound, not played back, present, not driven by a curve,
// of the type.
int FindWritableParameter(const Animator& animator, uint32_t id, uint32_t type, Parameter& parameter)
{
    // Playback is tested before the lookup, so an unknown ID also reports kParameterPlayingBack
    // then. The IsInitialized test leaves an unbound Animator to FindParameter, which reports
    // kParameterNotBound.
    if (animator.IsInitialized() && animator.IsPlayingBack())
        return kParameterPlayingBack;
    const int found = FindParameter(animator, id, parameter);
    if (found != kParameterDone)
        return found;
    // The curve is reported ahead of a wrong type: writing an int to a curve-driven float gives
    // kParameterControlledByCurve, not kParameterTypeMismatch.
    if (IsControlledByCurve(animator, parameter))
        return kParameterControlledByCurve;
    return AcceptsType(*parameter.constant, type) ? kParameterDone : kParameterTypeMismatch;
}

// Reading has fewer conditions than writing: played-back and curve-driven parameters can be read.
int FindReadableParameter(const Animator& animator, uint32_t id, uint32_t type, Parameter& parameter)
{
    const int found = FindParameter(animator, id, parameter);
    if (found != kParameterDone)
        return found;
    return AcceptsType(*parameter.constant, type) ? kParameterDone : kParameterTypeMismatch;
}

// Hands out writable values even for a const Animator. Call it only after a lookup returned
// kParameterDone, which proves that the controller memory exists.
ValueArray& ParameterValues(const Animator& animator) { return *animator.GetEvaluation().m_ControllerMemory->m_Values; }

// The layer when the Animator is bound and the index is inside its controller; logs for an
// index outside it.
const LayerConstant* CheckLayer(const Animator& animator, int layer)
{
    if (!animator.IsInitialized())
        return nullptr;
    const ControllerConstant& controller = *animator.GetEvaluation().m_ControllerConstant;
    // The negative test must come first, as the cast would turn -1 into a large unsigned number.
    if (layer < 0 || uint32_t(layer) >= controller.m_LayerArray.count)
    {
        ErrorStringObject("Invalid Layer Index", animator.GetInstanceID());
        return nullptr;
    }
    return controller.m_LayerArray[uint32_t(layer)].Get();
}

// The layer's state machine, its memory and its last output; false for a layer without one.
struct LayerMachine
{
    const StateMachineConstant* constant = nullptr;
    const StateMachineMemory* memory = nullptr;
    const StateMachineOutput* output = nullptr;
    // Picks the layer's own motions among those of the machine. Layers can share one machine; a
    // value other than 0 marks a synchronised layer, which AnimatorGotoState refuses.
    uint32_t motionSet = 0;
};

bool FindLayerMachine(const Animator& animator, int layer, LayerMachine& machine)
{
    const LayerConstant* constant = CheckLayer(animator, layer);
    if (constant == nullptr)
        return false;
    const AnimatorEvaluationSet& set = animator.GetEvaluation();
    const uint32_t m = constant->m_StateMachineIndex;
    // A layer whose machine index is out of range has no machine to report. Unlike a bad layer
    // index, this is not logged.
    if (m >= set.m_ControllerConstant->m_StateMachineArray.count)
        return false;
    machine.constant = set.m_ControllerConstant->m_StateMachineArray[m].Get();
    machine.memory = set.m_ControllerMemory->m_StateMachineMemory[m].Get();
    // Memory and output are indexed by machine, not by layer, so layers that share a machine see
    // the same states and times. The output may be null and is tested by its user.
    machine.output = set.m_ControllerWorkspace->m_StateMachineOutputs[m];
    machine.motionSet = constant->m_StateMachineMotionSetIndex;
    return true;
}
} // namespace

// Null gives 0, the ID that AnimatorGotoState treats as no particular state when it has to choose
// a layer.
uint32_t AnimatorStringToHash(const char* name) { return name == nullptr ? 0 : ComputeCRC32(name); }

int SetAnimatorFloat(Animator& animator, uint32_t id, float value)
{
    Parameter parameter;
    const int result = FindWritableParameter(animator, id, kFloatValueType, parameter);
    if (result == kParameterDone)
        ParameterValues(animator).m_FloatValues[parameter.constant->m_Index] = value;
    return result;
}

int SetAnimatorFloatDamped(Animator& animator, uint32_t id, float target, float dampTime, float deltaTime)
{
    // Without a positive damping time the target is written at once, and DampFloatParameter never
    // receives a zero or negative time.
    if (dampTime <= 0.0f)
        return SetAnimatorFloat(animator, id, target);
    float current = 0.0f;
    // The result is ignored on purpose of flow: a failed read leaves current at 0, and the write
    // below meets the same obstacle and returns its code.
    GetAnimatorFloat(animator, id, current);
    return SetAnimatorFloat(animator, id, DampFloatParameter(current, dampTime, target, deltaTime));
}

int GetAnimatorFloat(const Animator& animator, uint32_t id, float& value)
{
    // Cleared before the lookup, so a caller that ignores the result code reads 0 and not an old
    // value.
    value = 0.0f;
    Parameter parameter;
    const int result = FindReadableParameter(animator, id, kFloatValueType, parameter);
    if (result == kParameterDone)
        value = ParameterValues(animator).m_FloatValues[parameter.constant->m_Index];
    return result;
}

// Also sets and clears triggers, because AcceptsType lets the bool type match them.
int SetAnimatorBool(Animator& animator, uint32_t id, bool value)
{
    Parameter parameter;
    const int result = FindWritableParameter(animator, id, kBoolValueType, parameter);
    if (result == kParameterDone)
        ParameterValues(animator).m_BoolValues[parameter.constant->m_Index] = value;
    return result;
}

int GetAnimatorBool(const Animator& animator, uint32_t id, bool& value)
{
    value = false;
    Parameter parameter;
    const int result = FindReadableParameter(animator, id, kBoolValueType, parameter);
    if (result == kParameterDone)
        value = ParameterValues(animator).m_BoolValues[parameter.constant->m_Index];
    return result;
}

int SetAnimatorInteger(Animator& animator, uint32_t id, int32_t value)
{
    Parameter parameter;
    const int result = FindWritableParameter(animator, id, kIntValueType, parameter);
    if (result == kParameterDone)
        ParameterValues(animator).m_IntValues[parameter.constant->m_Index] = value;
    return result;
}

int GetAnimatorInteger(const Animator& animator, uint32_t id, int32_t& value)
{
    value = 0;
    Parameter parameter;
    const int result = FindReadableParameter(animator, id, kIntValueType, parameter);
    if (result == kParameterDone)
        value = ParameterValues(animator).m_IntValues[parameter.constant->m_Index];
    return result;
}

// The answer is a result code, not a flag: kParameterControlledByCurve means yes, kParameterDone
// means no, and other codes mean that the lookup itself failed.
int IsAnimatorParameterControlledByCurve(const Animator& animator, uint32_t id)
{
    Parameter parameter;
    const int found = FindParameter(animator, id, parameter);
    if (found != kParameterDone)
        return found;
    return IsControlledByCurve(animator, parameter) ? kParameterControlledByCurve : kParameterDone;
}

void AnimatorGotoState(Animator& animator, int layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                       float transitionTime)
{
    if (!animator.IsInitialized())
        return;
    AnimatorEvaluationSet& set = animator.GetEvaluation();
    const ControllerConstant& controller = *set.m_ControllerConstant;
    // Layer -1 asks for a search by state, but ID 0 gives nothing to search for, so the first
    // layer is taken.
    if (layer == -1 && stateID == 0)
        layer = 0;
    else if (layer == -1)
    {
        // The search ends at the first hit because layer is then no longer -1. If the machines of
        // layers 1 and 2 both hold the state, layer 1 is used. Synchronised layers are passed
        // over, as they cannot take a jump of their own.
        for (uint32_t i = 0; i < controller.m_LayerArray.count && layer == -1; ++i)
        {
            const LayerConstant& candidate = *controller.m_LayerArray[i];
            const uint32_t m = candidate.m_StateMachineIndex;
            if (candidate.m_StateMachineMotionSetIndex == 0 && m < controller.m_StateMachineArray.count &&
                FindStateIndexByID(*controller.m_StateMachineArray[m], stateID) != kNoControllerIndex)
                layer = int(i);
        }
        // There is no return here: layer is still -1, so CheckLayer refuses it below and the call
        // ends without a request.
        if (layer == -1)
            ErrorStringObject("Animator.GotoState: State could not be found", animator.GetInstanceID());
    }
    const LayerConstant* constant = CheckLayer(animator, layer);
    if (constant == nullptr || constant->m_StateMachineIndex == kNoControllerIndex)
        return;
    const uint32_t m = constant->m_StateMachineIndex;
    if (m >= controller.m_StateMachineArray.count)
    {
        ErrorStringObject("Animator.GotoState: Cannot find statemachine", animator.GetInstanceID());
        return;
    }
    if (constant->m_StateMachineMotionSetIndex != 0)
    {
        ErrorStringObject("Calling Animator.GotoState on Synchronize layer", animator.GetInstanceID());
        return;
    }
    // Negative infinity stands for a start time that was not given. If the state is already
    // current, by full path, path or name ID, it plays on undisturbed; otherwise it starts at 0.
    // An explicit 0 skips this branch and so does queue a restart.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        AnimatorStateInfo current;
        if (GetAnimatorStateInfo(animator, layer, kCurrentState, current) &&
            (current.m_FullPath == stateID || current.m_Path == stateID || current.m_Name == stateID))
            return;
        normalizedTime = 0.0f;
    }
    // Nothing jumps yet: the flag goes to the machine's memory and the request to the layer's
    // input slot, which EvaluateStateMachines receives at the next evaluation. The two belong
    // together. A later request for the same layer overwrites one still waiting.
    set.m_ControllerMemory->m_StateMachineMemory[m]->m_ActiveGotoState = true;
    GotoStateRequest& request = set.m_Input.m_GotoStateRequests[layer];
    request.m_StateID = stateID;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

// An invalid layer gives false like a missing state does, but CheckLayer also logs it.
bool AnimatorHasState(const Animator& animator, int layer, uint32_t stateID)
{
    LayerMachine machine;
    return FindLayerMachine(animator, layer, machine) &&
           FindStateIndexByID(*machine.constant, stateID) != kNoControllerIndex;
}

int GetAnimatorLayerCount(const Animator& animator)
{
    return animator.IsInitialized() ? int(animator.GetEvaluation().m_ControllerConstant->m_LayerArray.count) : 0;
}

std::string GetAnimatorLayerName(const Animator& animator, int layer)
{
    const LayerConstant* constant = CheckLayer(animator, layer);
    return constant != nullptr ? ResolveAnimatorHash(animator, constant->m_Binding) : std::string();
}

int GetAnimatorLayerIndex(const Animator& animator, const char* name)
{
    if (!animator.IsInitialized() || name == nullptr)
        return -1;
    // At most 127 characters of the name are hashed, so a name of 130 is looked up by its first
    // 127 alone.
    const uint32_t hash = ComputeCRC32(name, std::min<size_t>(std::strlen(name), 127));
    const ControllerConstant& controller = *animator.GetEvaluation().m_ControllerConstant;
    for (uint32_t i = 0; i < controller.m_LayerArray.count; ++i)
        if (controller.m_LayerArray[i]->m_Binding == hash)
            return int(i);
    return -1;
}

float GetAnimatorLayerWeight(const Animator& animator, int layer)
{
    // While unbound, layer 0 reports full weight and the others none. An index outside a bound
    // controller takes the same path, after an error is logged.
    if (CheckLayer(animator, layer) == nullptr)
        return layer == 0 ? 1.0f : 0.0f;
    return animator.GetEvaluation().m_ControllerMemory->m_LayerWeights[uint32_t(layer)];
}

// The weight is stored as given, without clamping, and replaces the live value in the controller
// memory directly.
void SetAnimatorLayerWeight(Animator& animator, int layer, float weight)
{
    if (CheckLayer(animator, layer) != nullptr)
        animator.GetEvaluation().m_ControllerMemory->m_LayerWeights[uint32_t(layer)] = weight;
}

bool IsAnimatorInTransition(const Animator& animator, int layer)
{
    LayerMachine machine;
    return FindLayerMachine(animator, layer, machine) && machine.memory->m_InTransition;
}

// Needs only the controller, not the binding, so IDs can be turned into text on an unbound
// Animator; without a controller the text is empty.
std::string ResolveAnimatorHash(const Animator& animator, uint32_t hash)
{
    const RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    return controller != nullptr ? controller->StringFromID(hash) : std::string();
}

bool GetAnimatorStateInfo(const Animator& animator, int layer, AnimatorStateKind kind, AnimatorStateInfo& info)
{
    info = AnimatorStateInfo();
    LayerMachine machine;
    if (!FindLayerMachine(animator, layer, machine))
        return false;
    const StateMachineMemory& memory = *machine.memory;
    uint32_t index = kNoControllerIndex;
    // These starting values serve the exiting state: finished, so at normalised time 1, with the
    // exit duration as its length. The current and next branches replace them.
    float time = 1.0f, length = memory.m_ExitStateDuration;
    if (kind == kCurrentState)
    {
        index = memory.m_CurrentStateIndex;
        time = memory.m_CurrentStatePreviousTime;
        length = memory.m_CurrentStateDuration;
    }
    else if (kind == kNextState && memory.m_InTransition)
    {
        index = memory.m_NextStateIndex;
        time = memory.m_NextStatePreviousTime;
        length = memory.m_NextStateDuration;
    }
    else if (kind == kExitingState)
        index = memory.m_ExitStateIndex;
    // Also catches a request that selected no state, such as the next state outside a transition,
    // where index is still kNoControllerIndex. The info then keeps its defaults.
    if (index >= machine.constant->m_StateConstantArray.count)
        return false;
    const StateConstant& state = *machine.constant->m_StateConstantArray[index];
    info.m_Name = state.m_NameID;
    info.m_Path = state.m_PathID;
    info.m_FullPath = state.m_FullPathID;
    info.m_NormalizedTime = time;
    info.m_Length = length;
    info.m_Tag = state.m_TagID;
    info.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

bool GetAnimatorTransitionInfo(const Animator& animator, int layer, AnimatorTransitionInfo& info)
{
    info = AnimatorTransitionInfo();
    LayerMachine machine;
    if (!FindLayerMachine(animator, layer, machine) || !machine.memory->m_InTransition)
        return false;
    // A transition can run without a constant describing it. It is then reported as an any-state
    // transition whose IDs keep their defaults, while its progress is still filled in below.
    if (const TransitionConstant* transition = GetActiveTransitionConstant(*machine.constant, *machine.memory))
    {
        info.m_FullPath = transition->m_FullPathID;
        info.m_UserName = transition->m_UserID;
        info.m_Name = transition->m_ID;
        info.m_AnyState = IsAnyStateTransition(*machine.memory);
        info.m_TransitionType = int32_t(machine.memory->m_TransitionType);
    }
    else
        info.m_AnyState = true;
    info.m_NormalizedTime = machine.memory->m_TransitionTime;
    return true;
}

std::vector<AnimatorClipInfo> GetAnimatorClipInfo(const Animator& animator, int layer, bool next)
{
    std::vector<AnimatorClipInfo> clips;
    LayerMachine machine;
    if (!FindLayerMachine(animator, layer, machine) || machine.output == nullptr)
        return clips;
    const StateMachineOutput& output = *machine.output;
    // The unset marker is ruled out before the exit bit is tested, so that it cannot be mistaken
    // for a state being left.
    const bool exiting =
        output.m_Current.m_MessageBits != kStateMessagesUnset && (output.m_Current.m_MessageBits & 2u) != 0;
    const StateOutput* state = nullptr;
    // The blend factor is the next state's part of the mix, and the current state has the rest: at
    // 0.3 the next state counts 0.3 and the current one 0.7.
    float share = output.m_BlendFactor;
    // Once the current state is exiting, its clips are no longer listed: both values of next then
    // lead to the next state's output. Outside a transition and without an exit, asking for the
    // next state selects nothing and returns an empty list.
    if (!next && !exiting)
    {
        state = &output.m_Current;
        share = 1.0f - output.m_BlendFactor;
    }
    else if (machine.memory->m_InTransition || exiting)
        state = &output.m_Next;
    // The motion set is checked because it indexes the leaf lists below; a synchronised layer
    // reads its own list from the shared output.
    if (state == nullptr || state->m_LeafLists == nullptr || machine.motionSet >= output.m_MotionSetCount)
        return clips;
    const LeafList& leaves = state->m_LeafLists[machine.motionSet];
    const AnimationSet& set = *animator.GetEvaluation().m_AnimationSetBindings->m_AnimationSet;
    const RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    for (uint32_t j = 0; j < leaves.m_Count; ++j)
    {
        AnimatorClipInfo clip;
        // A clip is reached in two steps: the leaf holds a slot of the animation set, and the slot
        // holds an index into the controller's clip list. Slot 4 may thus lead to clip 2, so the
        // numbers are not interchangeable.
        const uint32_t slot = leaves.m_LeafIndices[j];
        // A leaf that resolves to no clip is still added, with its weight and the default clip ID,
        // so the result has one entry per leaf in leaf order.
        if (controller != nullptr && slot < set.m_ClipCount)
        {
            const uint32_t clipIndex = set.m_Clips[slot].m_ClipIndex;
            const auto& list = controller->GetAnimationClips();
            if (clipIndex < list.size())
                clip.m_ClipInstanceID = list[clipIndex].GetInstanceID();
        }
        // The leaf's weight within its state is scaled by the state's part: 0.5 in a next state at
        // blend factor 0.3 gives 0.15. The layer's own weight is not included.
        clip.m_Weight = leaves.m_Weights[j] * share;
        clips.push_back(clip);
    }
    return clips;
}
