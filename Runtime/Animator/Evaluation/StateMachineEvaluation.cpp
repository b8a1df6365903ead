/*
 * Advances each state machine by one frame: the current state moves on, a goto request or a firing
 * transition may start a blend, and the next state is then evaluated and blended in until it takes
 * over. StateMachineMemory carries times, indices and transition flags from frame to frame. The
 * current state goes first because the transition tests need the span of normalized time it has
 * just covered. Transitions hand the destination its start time through the goto request, which
 * EvaluateState consumes. Triggers are only marked while the machines run and are cleared after
 * the last one.
 */
#include "Runtime/Animator/Evaluation/StateMachineEvaluation.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/StateBlendTrees.h"
#include "Runtime/Animator/Evaluation/StateMachineMessages.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Evaluation/TransitionConditions.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
typedef BlobArray<OffsetPtr<TransitionConstant>> TransitionList;

const TransitionList kNoTransitions{};

// The transitions of a state; none for an index past the states.
const TransitionList& StateTransitions(const StateMachineConstant& machine, uint32_t state)
{
    return state < machine.m_StateConstantArray.count ? machine.m_StateConstantArray[state]->m_TransitionConstantArray
                                                      : kNoTransitions;
}

bool HasLeaves(const StateOutput& state, uint32_t motionSet) { return state.m_LeafLists[motionSet].m_Count != 0; }

// How the running transition may be interrupted: how many passes run, and in which pass the
// list holding the running transition is tested (kNoControllerIndex: none).
struct InterruptionPlan
{
    // The default serves the case without a running transition: pass 0 tests the any-state list,
    // pass 1 the current state's.
    uint32_t passes = 2;
    uint32_t sourceKind = 0; // 0 any-state list or goto, 1 the current state's list, 2 another state's
    uint32_t ownPass = 0;
};

InterruptionPlan PlanInterruption(const TransitionConstant* running, const StateMachineMemory& memory)
{
    InterruptionPlan plan;
    if (memory.m_TransitionSourceStateIndex == kNoControllerIndex)
        plan.sourceKind = 0;
    else
        plan.sourceKind = memory.m_TransitionSourceStateIndex == memory.m_CurrentStateIndex ? 1 : 2;
    if (running == nullptr)
        return plan;
    const uint32_t s = plan.sourceKind;
    // Relies on kNoControllerIndex exceeding the pass numbers: the ownPass < p test then closes no
    // list.
    const uint32_t none = kNoControllerIndex;
    switch (running->m_InterruptionSource)
    {
        case kInterruptionSource:
            plan.passes = 2;
            plan.ownPass = s == 1 ? 1 : none;
            break;
        case kInterruptionDestination:
            plan.passes = 2;
            plan.ownPass = s == 2 ? 1 : none;
            break;
        case kInterruptionSourceThenDestination:
            plan.passes = 3;
            plan.ownPass = s == 1 ? 1 : s == 2 ? 2 : none;
            break;
        case kInterruptionDestinationThenSource:
            plan.passes = 3;
            plan.ownPass = s == 2 ? 1 : s == 1 ? 2 : none;
            break;
        default:
            // With zero passes not even the any-state list is tested, so just a goto can replace
            // the running transition.
            plan.passes = 0;
            plan.ownPass = none;
            break;
    }
    // An any-state transition has its own list in pass 0, whatever the interruption setting.
    if (s == 0)
        plan.ownPass = 0;
    return plan;
}

// The list tested in pass p (p ≥ 1) and the state it belongs to.
const TransitionList& PassList(const StateMachineConstant& machine, const TransitionConstant* running,
                               const StateMachineMemory& memory, uint32_t p, uint32_t& source)
{
    const uint32_t current = memory.m_CurrentStateIndex, next = memory.m_NextStateIndex;
    bool useNext = false;
    if (running != nullptr)
        switch (running->m_InterruptionSource)
        {
            case kInterruptionSource: break;
            case kInterruptionDestination: useNext = true; break;
            case kInterruptionSourceThenDestination: useNext = p == 2; break;
            case kInterruptionDestinationThenSource: useNext = p == 1; break;
            default: source = kNoControllerIndex; return machine.m_AnyStateTransitionConstantArray;
        }
    source = useNext ? next : current;
    return StateTransitions(machine, source);
}

struct TransitionStart
{
    bool started = false;
    // Measured in lengths of the current state: multiplied by that state's duration it gives
    // seconds.
    float overshoot = 0.0f;
};

// Tests the first `count` transitions of the list and starts the first that fires.
TransitionStart EvaluateTransitionList(const TransitionList& list, uint32_t count, float previousTime, float time,
                                       const StateMachineConstant& machine, const StateMachineInput& input,
                                       StateMachineOutput& output, StateMachineMemory& memory,
                                       StateMachineWorkspace& workspace, uint32_t source)
{
    const ValueArrayConstant& constant = *workspace.m_ValuesConstant;
    const ValueArray& values = *input.m_Values;
    count = std::min(count, list.count);
    uint32_t chosen = count;
    TransitionTest test;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list[i];
        test = TransitionFires(transition, previousTime, time, constant, values);
        if (!test.fired)
            continue;
        // Tested before the triggers are consumed, so a refused transition to the current state
        // does not use them up. During a transition the current state is allowed as a destination,
        // which lets a blend turn back.
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
            transition.m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        ConsumeTriggers(transition.m_ConditionConstantArray, constant, workspace.m_TriggerMarks);
        chosen = i;
        break;
    }
    if (chosen == count)
        return TransitionStart();
    const TransitionConstant& transition = *list[chosen];
    // Read before m_InTransition is set, otherwise each start would look like an interruption.
    memory.m_InInterruptedTransition = memory.m_InTransition;
    memory.m_InTransition = true;
    memory.m_TransitionType = 1;
    uint32_t destination = ResolveDestinationState(machine, constant, values, transition.m_DestinationState, memory,
                                                   workspace.m_TriggerMarks, input.m_Messages);
    if (StateMachinePassAborted(input.m_Messages))
        return TransitionStart();
    if (destination >= machine.m_StateConstantArray.count)
        destination = 0;
    memory.m_NextStateIndex = destination;
    memory.m_TransitionIndex = chosen;
    memory.m_TransitionSourceStateIndex = source;
    memory.m_TransitionDuration = transition.m_TransitionDuration;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionOffset = transition.m_TransitionOffset;
    memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : time;
    // The destination takes its start time from the request when the next state is evaluated.
    memory.m_ActiveGotoState = true;
    // State ID 0 marks the request as coming from a transition, the form EvaluateState takes. It
    // has to be consumed in this pass: in the next one the current state is evaluated first and
    // would take it. Whatever the request held for these fields is overwritten.
    GotoStateRequest& request = *input.m_GotoState;
    request.m_StateID = 0;
    request.m_NormalizedTime = transition.m_TransitionOffset;
    // The time past the firing point, in seconds because the destination has its own length: 0.1
    // of a 2 s state is 0.2 s, which moves a 4 s destination on by 0.05. An infinite duration, as
    // a state with clips has at speed 0, would give NaN when multiplied by an overshoot of 0.
    request.m_CarriedSeconds =
        std::isinf(memory.m_CurrentStateDuration) ? 0.0f : test.overshoot * memory.m_CurrentStateDuration;
    output.m_Next.m_ID = machine.m_StateConstantArray[destination]->m_FullPathID;
    output.m_Next.m_MessageBits = kStateMessagesEnter;
    return TransitionStart{true, test.overshoot};
}

// A goto request naming a state starts a transition without constant to it.
bool StartGoto(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output,
               StateMachineMemory& memory, bool wasInTransition)
{
    if (!memory.m_ActiveGotoState)
        return false;
    const GotoStateRequest& request = *input.m_GotoState;
    const uint32_t k = FindStateIndexByID(machine, request.m_StateID);
    // An ID that names no state leaves m_ActiveGotoState set, so the request stays pending.
    if (k == kNoControllerIndex)
        return false;
    memory.m_TransitionIndex = kNoControllerIndex;
    memory.m_TransitionSourceStateIndex = kNoControllerIndex;
    memory.m_ActiveGotoState = false;
    memory.m_InTransition = true;
    // While this is set the transition lists are not tested, so just another goto can replace the
    // transition; CompleteTransition clears it.
    memory.m_InDynamicTransition = true;
    memory.m_NextStateIndex = k;
    memory.m_TransitionDuration = request.m_TransitionDuration;
    memory.m_TransitionOffset = request.m_NormalizedTime;
    memory.m_TransitionTime = request.m_TransitionTime;
    memory.m_InInterruptedTransition = wasInTransition;
    // EvaluateStateMachine passes startFromNextTime in the frame of the goto, so the state shows
    // exactly this time and not one step later.
    memory.m_NextStatePreviousTime = request.m_NormalizedTime + request.m_TransitionTime;
    output.m_Interrupted = wasInTransition;
    output.m_Next.m_MessageBits = kStateMessagesEnter;
    return true;
}

// Makes the next state the current one in memory, for the following pass. The output keeps its
// places for this frame: m_Current is still the state being left, now with the exit message, and
// m_Next has the full blend factor.
void CompleteTransition(StateMachineOutput& output, StateMachineMemory& memory)
{
    memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
    memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
    output.m_Current.m_MessageBits = kStateMessagesExit;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_TransitionIndex = kNoControllerIndex;
    memory.m_TransitionSourceStateIndex = kNoControllerIndex;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionOffset = 0.0f;
    memory.m_InInterruptedTransition = false;
    memory.m_InTransition = false;
    memory.m_InDynamicTransition = false;
    output.m_BlendFactor = 1.0f;
}

float NotNaN(float value) { return std::isnan(value) ? 0.0f : value; }
} // namespace

// Fills one state's output and moves its clock on. The time comes from a transition's request,
// else from the start time a goto stored, else from the last pass plus the step, and is written
// back to the current or next fields as isCurrent says. The caller must set m_MessageBits first,
// since just kStateMessagesUnset is replaced here.
float EvaluateState(const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory,
                    StateOutput& output, StateMachineWorkspace& workspace, bool isCurrent, bool startFromNextTime)
{
    for (uint32_t j = 0; j < workspace.m_MotionSetCount; ++j)
        output.m_LeafLists[j].m_Count = 0;
    output.m_IKOnFeet = state.m_IKOnFeet;
    output.m_WriteDefaultValues = state.m_WriteDefaultValues;
    const float weighted = EvaluateStateBlendTrees(state, output, workspace, input, 1.0f);
    // A state without clips and without speed (0 / 0) lasts 0 like one without clips.
    const float duration = NotNaN(weighted / std::fabs(state.m_Speed));
    // At speed 0 a state with clips lasts infinitely long and the step is 0, so it stands still. A
    // duration of 0 cannot be divided by, so time then runs at one unit per second. With 2 s of
    // clips at speed -2 the duration is 1 s; the sign acts through the leaves' time scales.
    const float length = duration == 0.0f ? 1.0f : duration;
    const float step = input.m_DeltaTime / length;
    GotoStateRequest* request = input.m_GotoState;
    float time, previous;
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        time = request->m_CarriedSeconds / length + request->m_NormalizedTime;
        previous = time - step;
        memory.m_ActiveGotoState = false;
        request->m_CarriedSeconds = 0.0f;
    }
    else if (startFromNextTime)
    {
        time = memory.m_NextStatePreviousTime;
        previous = time - step;
    }
    else
    {
        previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + step;
    }
    // The stored time feeds the next pass, so a NaN would otherwise persist.
    if (std::isnan(time) || std::isnan(previous))
        time = previous = 0.0f;
    if (isCurrent)
    {
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
    output.m_NormalizedTime = time;
    output.m_PreviousNormalizedTime = previous;
    output.m_ID = state.m_FullPathID;
    // A transition or goto has already set the enter message on the next state, and update must
    // not replace it.
    if (output.m_MessageBits == kStateMessagesUnset)
        output.m_MessageBits = input.m_FirstEval == 1 ? kStateMessagesEnter : kStateMessagesUpdate;
    return duration;
}

// Runs one machine for one frame. A return before the blend leaves m_BlendFactor at 0 and m_Next
// without leaves, because both are reset at the top, so the current state then stands alone.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    const uint32_t motionSets = workspace.m_MotionSetCount;
    output.m_BlendFactor = 0.0f;
    output.m_Interrupted = false;
    for (uint32_t j = 0; j < motionSets; ++j)
        output.m_Current.m_LeafLists[j].m_Count = output.m_Next.m_LeafLists[j].m_Count = 0;
    const uint32_t stateCount = machine.m_StateConstantArray.count;
    if (stateCount == 0)
    {
        for (float& weight : memory.m_MotionSetAutoWeightArray)
            weight = 0.0f;
        return;
    }
    if (memory.m_CurrentStateIndex >= stateCount)
        memory.m_CurrentStateIndex = 0;
    output.m_Current.m_MessageBits = output.m_Next.m_MessageBits = kStateMessagesUnset;
    // Taken before a goto or a list can set the flag; it decides whether a start counts as an
    // interruption.
    const bool wasInTransition = memory.m_InTransition;

    const float currentDuration = EvaluateState(*machine.m_StateConstantArray[memory.m_CurrentStateIndex], input,
                                                memory, output.m_Current, workspace, true, false);
    const float time = output.m_Current.m_NormalizedTime, previousTime = output.m_Current.m_PreviousNormalizedTime;
    const uint32_t weightCount = std::min(motionSets, memory.m_MotionSetAutoWeightArray.count);
    for (uint32_t j = 0; j < weightCount; ++j)
        memory.m_MotionSetAutoWeightArray[j] = HasLeaves(output.m_Current, j) ? 1.0f : 0.0f;

    const bool gotoStarted = StartGoto(machine, input, output, memory, wasInTransition);
    const TransitionConstant* running = GetActiveTransitionConstant(machine, memory);
    const InterruptionPlan plan = PlanInterruption(running, memory);
    TransitionStart start;
    if (!memory.m_InDynamicTransition)
        for (uint32_t p = 0; p < plan.passes && !start.started; ++p)
        {
            uint32_t source = kNoControllerIndex;
            const TransitionList& list =
                p == 0 ? machine.m_AnyStateTransitionConstantArray : PassList(machine, running, memory, p, source);
            uint32_t count = list.count;
            // With ordered interruption the running transition's place limits what may replace it.
            // If it is number 2 of the current state's list under source-then-destination, pass 0
            // tests the full any-state list, pass 1 just numbers 0 and 1, and pass 2 nothing. When
            // it belongs to another state's list, that list is tested in full.
            if (wasInTransition && running != nullptr && running->m_OrderedInterruption)
            {
                if (plan.ownPass < p)
                    count = 0;
                else if (plan.ownPass == p && plan.sourceKind != 2)
                    count = std::min(count, memory.m_TransitionIndex);
            }
            start = EvaluateTransitionList(list, count, previousTime, time, machine, input, output, memory, workspace,
                                           source);
            if (StateMachinePassAborted(input.m_Messages))
                return;
            output.m_Interrupted = start.started && wasInTransition;
            if (memory.m_InDynamicTransition)
                break;
        }
    if (!memory.m_InTransition)
        return;

    // The step is a fraction of the current state's length, as are the overshoot and
    // m_TransitionDuration: 0.1 s in a 2 s state is 0.05, which moves a transition of duration
    // 0.25 on by 0.2. A transition started from a list in this frame counts just its overshoot,
    // not the whole frame.
    const float step = start.started ? 0.0f : input.m_DeltaTime / (currentDuration == 0.0f ? 1.0f : currentDuration);
    // A zero duration completes the transition in this frame instead of dividing by zero.
    const float increment =
        memory.m_TransitionDuration == 0.0f ? 1.0f : (step + start.overshoot) / memory.m_TransitionDuration;
    memory.m_TransitionTime = NotNaN(memory.m_TransitionTime + increment);
    output.m_BlendFactor = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    if (memory.m_NextStateIndex >= stateCount)
        memory.m_NextStateIndex = 0;
    const bool startFromNextTime = memory.m_InDynamicTransition && (gotoStarted || start.started);
    EvaluateState(*machine.m_StateConstantArray[memory.m_NextStateIndex], input, memory, output.m_Next, workspace,
                  false, startFromNextTime);
    // A motion set with leaves on one side only fades with the blend: at factor 0.3 it gets 0.3 if
    // just the next state has leaves and 0.7 if just the current one does. With leaves on both
    // sides it stays at 1.
    for (uint32_t j = 0; j < weightCount; ++j)
    {
        const bool current = HasLeaves(output.m_Current, j), next = HasLeaves(output.m_Next, j);
        if (!current && next)
            memory.m_MotionSetAutoWeightArray[j] = output.m_BlendFactor;
        else if (current && !next)
            memory.m_MotionSetAutoWeightArray[j] = 1.0f - output.m_BlendFactor;
    }
    // Comes last because the next state's evaluation and the weights above still need the
    // transition's indices and blend factor.
    if (memory.m_TransitionTime >= 1.0f)
        CompleteTransition(output, memory);
}

void EvaluateStateMachines(const ControllerConstant& controller, float deltaTime, GotoStateRequest* gotoRequests,
                           ControllerMemory& memory, ControllerWorkspace& workspace, StateMachineMessageSink* messages)
{
    std::fill(workspace.m_TriggerMarks, workspace.m_TriggerMarks + workspace.m_TriggerMarkCount, uint8_t(0));
    workspace.m_IKOnFeet = false;
    const uint32_t machineCount = std::min(controller.m_StateMachineArray.count, workspace.m_StateMachineCount);
    for (uint32_t c = 0; c < machineCount; ++c)
    {
        // A machine that no layer drives still evaluates, with a request of its own.
        GotoStateRequest unowned;
        GotoStateRequest* request = &unowned;
        float* weights = workspace.m_MotionSetWeights;
        std::fill(weights, weights + workspace.m_MotionSetWeightCount, 0.0f);
        for (uint32_t i = 0; i < controller.m_LayerArray.count; ++i)
        {
            const LayerConstant& layer = *controller.m_LayerArray[i];
            const uint32_t k = layer.m_StateMachineMotionSetIndex;
            if (layer.m_StateMachineIndex != c || k >= workspace.m_MotionSetWeightCount)
                continue;
            // Requests are stored per layer, so gotoRequests needs an entry for each layer; the
            // one driving motion set 0 supplies the machine's request.
            if (k == 0 && gotoRequests != nullptr)
                request = &gotoRequests[i];
            // Motion set 0 counts fully. A synced layer that affects timing shares in the state's
            // length by its layer weight; with weight 0 its clips play without changing that
            // length.
            weights[k] = k == 0 ? 1.0f : layer.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[i] : 0.0f;
        }
        StateMachineInput input;
        input.m_DeltaTime = NotNaN(deltaTime);
        input.m_Values = memory.m_Values.Get();
        input.m_MotionSetWeights = weights;
        input.m_GotoState = request;
        input.m_FirstEval = memory.m_FirstEval;
        input.m_Messages = messages;
        StateMachineOutput& output = *workspace.m_StateMachineOutputs[c];
        EvaluateStateMachine(*controller.m_StateMachineArray[c], input, output, *memory.m_StateMachineMemory[c],
                             *workspace.m_StateMachineWorkspaces[c]);
        // An abort also skips the clearing below, so marked triggers keep their value.
        if (StateMachinePassAborted(messages))
            return;
        workspace.m_IKOnFeet = workspace.m_IKOnFeet || output.m_Current.m_IKOnFeet || output.m_Next.m_IKOnFeet;
    }
    // Done after the last machine, so one trigger can fire transitions in several machines in the
    // same frame.
    ValueArray& values = *memory.m_Values;
    const uint32_t slots = std::min(workspace.m_TriggerMarkCount, values.m_BoolValues.count);
    for (uint32_t j = 0; j < slots; ++j)
        if (workspace.m_TriggerMarks[j] != 0)
            values.m_BoolValues[j] = false;
}
