/*
 * Decides whether a transition fires and which state it finally leads to. Conditions are looked up
 * by parameter ID and read from the value arrays, and a list passes only when each entry does.
 * TransitionFires adds the exit time test, while ResolveDestinationState uses the same condition
 * lists to walk through selector nodes until it reaches a real state. Parameter values are never
 * written here: used triggers are only marked, so the caller must reset them afterwards.
 */
#include "Runtime/Animator/Evaluation/TransitionConditions.h"
#include <cmath>
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineMessages.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
const ValueConstant* FindParameter(const ValueArrayConstant& constant, uint32_t id)
{
    const int32_t index = FindValueIndex(&constant, id);
    return index < 0 ? nullptr : &constant.m_ValueArray[uint32_t(index)];
}

bool IsBoolean(uint32_t type) { return type == kBoolValueType || type == kTriggerValueType; }

// Truncation goes toward zero, so a negative time keeps a negative fraction: -0.25 stays -0.25.
float Fraction(float value) { return value - std::trunc(value); }
} // namespace

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& constant, const ValueArray& values)
{
    const ValueConstant* parameter = FindParameter(constant, condition.m_EventID);
    if (parameter == nullptr)
        return false;
    const uint32_t type = parameter->m_Type, slot = parameter->m_Index;
    const float threshold = condition.m_EventThreshold;
    if (IsBoolean(type))
    {
        // A slot out of range fails the condition in both modes, so kConditionIfNot does not pass
        // on a missing value.
        if (slot >= values.m_BoolValues.count)
            return false;
        const bool value = values.m_BoolValues[slot];
        return condition.m_ConditionMode == kConditionIf ? value
                                                         : condition.m_ConditionMode == kConditionIfNot && !value;
    }
    float value;
    if (type == kIntValueType && slot < values.m_IntValues.count)
        value = float(values.m_IntValues[slot]);
    else if (type == kFloatValueType && slot < values.m_FloatValues.count)
        value = values.m_FloatValues[slot];
    else
        return false;
    switch (condition.m_ConditionMode)
    {
        case kConditionGreater: return value > threshold;
        case kConditionLess: return value < threshold;
        // Equality is for integers only; on a float parameter, both this mode and the next one
        // fail whatever the value.
        case kConditionEquals: return type == kIntValueType && value == threshold;
        case kConditionNotEqual: return type == kIntValueType && value != threshold;
        default: return false;
    }
}

// An empty list passes. TransitionFires and the selector walk both depend on that for
// unconditional transitions.
bool ConditionsPass(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant& constant,
                    const ValueArray& values)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
        if (!EvaluateCondition(*condition, constant, values))
            return false;
    return true;
}

void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant& constant,
                     uint8_t* triggerMarks)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        // Only a condition that needed the trigger set uses it up; one that passed because the
        // trigger was clear has nothing to consume.
        if (condition->m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* parameter = FindParameter(constant, condition->m_EventID);
        if (parameter != nullptr && parameter->m_Type == kTriggerValueType && triggerMarks != nullptr)
            triggerMarks[parameter->m_Index] = 1;
    }
}

TransitionTest TransitionFires(const TransitionConstant& transition, float previousTime, float time,
                               const ValueArrayConstant& constant, const ValueArray& values)
{
    TransitionTest test;
    // Without an exit time, an empty condition list must not fire, or the transition would start
    // on every test.
    if (!transition.m_HasExitTime)
        test.fired = transition.m_ConditionConstantArray.count != 0;
    else
    {
        const float x = transition.m_ExitTime;
        if (x <= 1.0f)
        {
            // Exit times up to 1 are tested in every cycle, so only fractions count. From 0.9 to
            // 1.2 the fractions 0.9 and 0.2 show a wrap, giving a = -0.1 and b = 1.2. An exit time
            // of 0.1 then fires in the first test with overshoot 0.1, and 0.95 in the second with
            // overshoot 0.25.
            const float f0 = Fraction(previousTime), f1 = Fraction(time);
            const bool wrapped = f0 > f1;
            const float a = wrapped ? f0 - 1.0f : f0;
            const float b = wrapped ? f1 + 1.0f : f1;
            if (a < x && x <= f1)
                test = TransitionTest{true, f1 - x};
            else if (f0 < x && x <= b)
                test = TransitionTest{true, b - x};
        }
        else if (previousTime < x && x <= time)
            test = TransitionTest{true, time - x};
    }
    // Conditions count only in the frame that crosses the exit time; if they turn true later, the
    // transition waits for another crossing.
    if (test.fired && !ConditionsPass(transition.m_ConditionConstantArray, constant, values))
        test.fired = false;
    return test;
}

uint32_t ResolveDestinationState(const StateMachineConstant& machine, const ValueArrayConstant& constant,
                                 const ValueArray& values, uint32_t destination, StateMachineMemory& memory,
                                 uint8_t* triggerMarks, StateMachineMessageSink* messages)
{
    const uint32_t selectorCount = machine.m_SelectorStateConstantArray.count;
    // Crossing all selectors once takes selectorCount rounds, and one more round returns the state
    // behind the last. With 2 selectors, the third round returns it.
    for (uint32_t crossed = 0; crossed <= selectorCount; ++crossed)
    {
        if (destination == kNoControllerIndex)
            return 0;
        if (destination < kSelectorDestinationBase)
            return destination;
        const uint32_t index = destination - kSelectorDestinationBase;
        if (index >= selectorCount)
            return 0;
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[index];
        // Bits add up over the walk: passing an exit node and then an entry node sets both 4 and
        // 2.
        memory.m_TransitionType |= selector.m_IsEntry ? 2u : 4u;
        if (messages != nullptr)
        {
            messages->SendStateMachineMessage(selector.m_FullPathID, selector.m_IsEntry ? kStateMachineMessageEnter
                                                                                        : kStateMachineMessageExit);
            // Nothing may be read after an abort, as the records may be gone. The 0 returned is
            // also a valid state index, so the caller has to ask the sink.
            if (messages->IsAborted())
                return 0;
        }
        const SelectorTransitionConstant* passing = nullptr;
        // List order is priority: the first transition that passes wins, and one without
        // conditions hides those after it.
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector.m_TransitionConstantArray)
            if (ConditionsPass(transition->m_ConditionConstantArray, constant, values))
            {
                passing = transition.Get();
                break;
            }
        if (passing == nullptr)
            return 0;
        // Marking leaves the value set, so the same trigger can still satisfy a later selector in
        // this walk.
        ConsumeTriggers(passing->m_ConditionConstantArray, constant, triggerMarks);
        destination = passing->m_Destination;
    }
    return 0; // the walk met a selector twice: a cycle
}
