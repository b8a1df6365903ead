#pragma once
// When a transition fires: its exit time crossed by the state's normalized time this frame
// (wrapping with the state's cycles), and its conditions on the parameters; where it leads
// through entry and exit selectors; which triggers it used up.
//
// Conditions: mode 1 a bool or trigger is true, 2 false; 3 a float or int is above the
// threshold, 4 below; 6 an int equals it, 7 differs. Any other mode, another type or a missing
// parameter is false.
#include <cstdint>

struct ConditionConstant;
struct SelectorTransitionConstant;
struct StateMachineConstant;
struct StateMachineMemory;
class StateMachineMessageSink;
struct TransitionConstant;
struct ValueArray;
struct ValueArrayConstant;
template<class T> class OffsetPtr;
template<class T> struct BlobArray;

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& constant,
                       const ValueArray& values);
// Every condition holds (none is a pass).
bool ConditionsPass(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant& constant,
                    const ValueArray& values);
// Marks (one byte per boolean slot) the triggers that mode-1 conditions tested.
void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant& constant,
                     uint8_t* triggerMarks);

struct TransitionTest
{
    bool fired = false;
    float overshoot = 0.0f; // normalized time past the exit time
};
// previousTime and time: the source state's normalized time before and after this frame's step.
TransitionTest TransitionFires(const TransitionConstant& transition, float previousTime, float time,
                               const ValueArrayConstant& constant, const ValueArray& values);

// The state a destination leads to, through the selectors whose transitions pass (their triggers
// marked, the memory's transition type gaining 2 per entry and 4 per exit selector crossed). A
// destination of none, a selector without a passing transition, or a walk longer than the
// selector count (a cycle of selectors) leads to state 0. Each selector crossed tells the sink
// (when there is one) "OnStateMachineEnter" or "OnStateMachineExit" with its path ID; a sink
// that aborts ends the walk at state 0.
uint32_t ResolveDestinationState(const StateMachineConstant& machine, const ValueArrayConstant& constant,
                                 const ValueArray& values, uint32_t destination, StateMachineMemory& memory,
                                 uint8_t* triggerMarks, StateMachineMessageSink* messages = nullptr);
