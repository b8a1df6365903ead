/*
 * Decides whether a controller graph can be evaluated, working from the top down: the arrays of
 * pointers, the parameter values, each state machine with its states, transitions, selectors and
 * blend trees, then the layers that refer to those machines. Each level proves its pointers
 * present before following them, so the order of the tests matters. The first failure ends the
 * check with false, and nothing in the graph is changed.
 */
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ConstantCheckHelpers.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{

// Every pointer of an array of pointers is present.
template<class T> bool AllPresent(const BlobArray<OffsetPtr<T>>& array)
{
    if (!HasStorage(array))
        return false;
    for (const OffsetPtr<T>& pointer : array)
        if (pointer.IsNull())
            return false;
    return true;
}

bool IsValidDestination(uint32_t destination, const StateMachineConstant& machine)
{
    // Must come first: 0xFFFFFFFF also lies above the selector base and would otherwise be taken
    // for a huge selector index.
    if (destination == kNoControllerIndex)
        return true;
    if (destination < kSelectorDestinationBase)
        return destination < machine.m_StateConstantArray.count;
    // With 3 selectors, 30002 gives 2 and passes, while 30003 gives 3 and fails.
    return destination - kSelectorDestinationBase < machine.m_SelectorStateConstantArray.count;
}

bool AreValidConditions(const BlobArray<OffsetPtr<ConditionConstant>>& conditions) { return AllPresent(conditions); }

bool AreValidTransitions(const BlobArray<OffsetPtr<TransitionConstant>>& transitions,
                         const StateMachineConstant& machine)
{
    if (!AllPresent(transitions))
        return false;
    for (const OffsetPtr<TransitionConstant>& transition : transitions)
        if (!AreValidConditions(transition->m_ConditionConstantArray) ||
            !IsValidDestination(transition->m_DestinationState, machine))
            return false;
    return true;
}

bool IsValidState(const StateConstant& state, const StateMachineConstant& machine)
{
    const BlobArray<int32_t>& indices = state.m_BlendTreeConstantIndexArray;
    // The index array may be longer than the machine's motion-set count but not shorter. The leaf
    // infos carry no count of their own, so only their pointer can be tested before the loop reads
    // them with the same index.
    if (!HasStorage(indices) || indices.count < machine.m_MotionSetCount ||
        (indices.count != 0 && state.m_LeafInfoArray.IsNull()))
        return false;
    if (!AreValidTransitions(state.m_TransitionConstantArray, machine) || !AllPresent(state.m_BlendTreeConstantArray))
        return false;
    for (uint32_t i = 0; i < indices.count; ++i)
    {
        if (!HasStorage(state.m_LeafInfoArray[i].m_IDArray))
            return false;
        // -1 passes as "no blend tree"; any other negative fails before the cast to unsigned.
        if (indices[i] != -1 && (indices[i] < 0 || uint32_t(indices[i]) >= state.m_BlendTreeConstantArray.count))
            return false;
    }
    for (const OffsetPtr<BlendTreeConstant>& tree : state.m_BlendTreeConstantArray)
        if (!BlendTreeConstantIsValid(*tree))
            return false;
    return true;
}

bool IsValidStateMachine(const StateMachineConstant& machine)
{
    // The any-state array is missing here because AreValidTransitions tests its presence itself.
    if (!AllPresent(machine.m_StateConstantArray) || !AllPresent(machine.m_SelectorStateConstantArray))
        return false;
    if (machine.m_StateConstantArray.count == 0 || machine.m_DefaultState >= machine.m_StateConstantArray.count)
        return false;
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        if (!IsValidState(*state, machine))
            return false;
    if (!AreValidTransitions(machine.m_AnyStateTransitionConstantArray, machine))
        return false;
    for (const OffsetPtr<SelectorStateConstant>& selector : machine.m_SelectorStateConstantArray)
    {
        if (!AllPresent(selector->m_TransitionConstantArray))
            return false;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector->m_TransitionConstantArray)
            if (!AreValidConditions(transition->m_ConditionConstantArray) ||
                !IsValidDestination(transition->m_Destination, machine))
                return false;
    }
    return true;
}

} // namespace

bool ControllerConstantIsValid(const ControllerConstant& constant)
{
    if (!AllPresent(constant.m_LayerArray) || !AllPresent(constant.m_StateMachineArray))
        return false;
    // Evaluation stops at the first true operand, so neither pointer is followed while null, and
    // the defaults are measured only against a constant already found valid.
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull() ||
        !ValueArrayConstantIsValid(*constant.m_Values) ||
        !ValueArrayFitsConstant(*constant.m_DefaultValues, *constant.m_Values))
        return false;
    for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
        if (!IsValidStateMachine(*machine))
            return false;
    for (const OffsetPtr<LayerConstant>& layer : constant.m_LayerArray)
    {
        if (!layer->m_SkeletonMask.IsNull() && !HasStorage(layer->m_SkeletonMask->m_Data))
            return false;
        // A layer without a state machine is accepted, and its motion-set index is left unchecked.
        if (layer->m_StateMachineIndex == kNoControllerIndex)
            continue;
        if (layer->m_StateMachineIndex >= constant.m_StateMachineArray.count)
            return false;
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer->m_StateMachineIndex];
        // IsValidState has already shown that each state of this machine has at least
        // m_MotionSetCount entries, so an index below that count fits all of them. A count of 2
        // allows 0 and 1.
        if (layer->m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return false;
    }
    return true;
}
