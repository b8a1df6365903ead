// Transition conditions by mode and parameter type, the exit time crossed with and without a
// wrap into the next cycle, and destinations through selectors (entry and exit marks, triggers
// used, no passing transition, cycles of selectors ending in state 0).
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineMessages.h"
#include "Runtime/Animator/Evaluation/TransitionConditions.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
using BlobTransferTest::Fill;
using BlobTransferTest::Point;

// TransitionConditions: 1 float 0.5, 2 int 3, 3 bool true, 4 trigger false, 5 trigger true.
struct TransitionConditions : testing::Test
{
    AnimationMemoryList memory;
    ValueArrayConstant constant;
    ValueArray values;
    TransitionConditions()
    {
        Fill(constant.m_ValueArray,
             {ValueConstant{1, 0, kFloatValueType, 0}, ValueConstant{2, 0, kIntValueType, 0},
              ValueConstant{3, 0, kBoolValueType, 0}, ValueConstant{4, 0, kTriggerValueType, 1},
              ValueConstant{5, 0, kTriggerValueType, 2}},
             memory);
        Fill(values.m_FloatValues, {0.5f}, memory);
        Fill(values.m_IntValues, {3}, memory);
        Fill(values.m_BoolValues, {true, false, true}, memory);
    }
    ConditionConstant* Condition(uint32_t mode, uint32_t parameter, float threshold = 0.0f)
    {
        ConditionConstant* condition = NewRecord<ConditionConstant>(memory);
        *condition = ConditionConstant{mode, parameter, threshold, 0.0f};
        return condition;
    }
};

TEST_F(TransitionConditions, ConditionsHoldByModeAndTypeAndFailOtherwise)
{
    const struct
    {
        uint32_t mode, parameter;
        float threshold;
        bool holds;
    } cases[] = {
        {kConditionIf, 3, 0, true},
        {kConditionIf, 4, 0, false},
        {kConditionIf, 5, 0, true},
        {kConditionIfNot, 3, 0, false},
        {kConditionIfNot, 4, 0, true},
        {kConditionIf, 1, 0, false},
        {kConditionGreater, 1, 0.4f, true},
        {kConditionGreater, 1, 0.5f, false},
        {kConditionLess, 1, 0.6f, true},
        {kConditionGreater, 2, 2.5f, true},
        {kConditionLess, 2, 3.0f, false},
        {kConditionEquals, 2, 3.0f, true},
        {kConditionEquals, 1, 0.5f, false},
        {kConditionNotEqual, 2, 3.0f, false},
        {kConditionNotEqual, 2, 4.0f, true},
        {kConditionGreater, 3, -1.0f, false},
        {5, 1, 0.0f, false},
        {8, 2, 0.0f, false},
        {kConditionIf, 99, 0, false},
        {kConditionGreater, 99, -1.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateCondition(*Condition(c.mode, c.parameter, c.threshold), constant, values), c.holds)
            << "mode " << c.mode << " parameter " << c.parameter << " threshold " << c.threshold;
}

TEST_F(TransitionConditions, ExitTimesFireWhenCrossedAlsoAcrossACycleAndThenTheConditionsDecide)
{
    const struct
    {
        float exitTime, previous, time;
        bool fired;
        float overshoot;
    } cases[] = {
        {0.9f, 0.8f, 0.95f, true, 0.05f},  {0.9f, 0.5f, 0.8f, false, 0.0f},
        {0.9f, 0.95f, 1.1f, false, 0.0f},  {0.9f, 0.85f, 1.05f, true, 0.15f}, // wrapped: 1.05 is 0.05 of the next cycle
        {0.1f, 0.95f, 1.15f, true, 0.05f}, {0.9f, 1.8f, 1.95f, true, 0.05f},  // the second cycle too
        {0.0f, 0.9f, 1.1f, true, 0.1f},    {1.5f, 1.2f, 1.6f, true, 0.1f},
        {1.5f, 1.6f, 1.7f, false, 0.0f},   {1.5f, 0.2f, 0.4f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exitTime;
        const TransitionTest test = TransitionFires(transition, c.previous, c.time, constant, values);
        EXPECT_EQ(test.fired, c.fired) << c.exitTime << " " << c.previous << " " << c.time;
        EXPECT_NEAR(test.overshoot, c.overshoot, 1e-5f) << c.exitTime << " " << c.previous << " " << c.time;
    }
    // Without exit time only conditions fire it: none never fires.
    TransitionConstant transition;
    EXPECT_FALSE(TransitionFires(transition, 0, 1, constant, values).fired);
    Point(transition.m_ConditionConstantArray, {Condition(kConditionIf, 3), Condition(kConditionLess, 1, 0.6f)},
          memory);
    EXPECT_TRUE(TransitionFires(transition, 0, 0, constant, values).fired);
    Point(transition.m_ConditionConstantArray, {Condition(kConditionIf, 3), Condition(kConditionIf, 4)}, memory);
    EXPECT_FALSE(TransitionFires(transition, 0, 0, constant, values).fired);
    // An exit time crossed still needs every condition.
    transition.m_HasExitTime = true;
    transition.m_ExitTime = 0.5f;
    EXPECT_FALSE(TransitionFires(transition, 0.4f, 0.6f, constant, values).fired);
}

TEST_F(TransitionConditions, SelectorsLeadOnWhileTheirTransitionsPassAndCyclesEndInStateZero)
{
    // Selector 0 (entry): on trigger 5 to selector 1, else on trigger 4 to state 2. Selector 1
    // (exit): on bool 3 to state 1. Selector 2 (entry): always to selector 3, which always leads
    // back to selector 2. Selector 4 (exit): nothing passes.
    auto selectorTransition = [&](uint32_t destination, std::vector<ConditionConstant*> conditions) {
        SelectorTransitionConstant* transition = NewRecord<SelectorTransitionConstant>(memory);
        transition->m_Destination = destination;
        Point(transition->m_ConditionConstantArray, conditions, memory);
        return transition;
    };
    uint32_t selectorCount = 0;
    auto selector = [&](bool entry, std::vector<SelectorTransitionConstant*> transitions) {
        SelectorStateConstant* state = NewRecord<SelectorStateConstant>(memory);
        state->m_IsEntry = entry;
        state->m_FullPathID = 100 + selectorCount++; // the machine's path ID names the selector
        Point(state->m_TransitionConstantArray, transitions, memory);
        return state;
    };
    StateMachineConstant machine;
    Point(machine.m_StateConstantArray, {MakeTestState(1, memory), MakeTestState(2, memory), MakeTestState(3, memory)},
          memory);
    Point(machine.m_SelectorStateConstantArray,
          {selector(true, {selectorTransition(30001, {Condition(kConditionIf, 5)}),
                           selectorTransition(2, {Condition(kConditionIf, 4)})}),
           selector(false, {selectorTransition(1, {Condition(kConditionIf, 3)})}),
           selector(true, {selectorTransition(30003, {})}), selector(true, {selectorTransition(30002, {})}),
           selector(false, {selectorTransition(1, {Condition(kConditionIfNot, 3)})})},
          memory);
    // Each selector crossed tells the sink, entry selectors with 32 and exit selectors with 64;
    // a sink that aborts after its abortAfter-th message ends the walk in state 0.
    struct RecordingSink final : StateMachineMessageSink
    {
        std::vector<std::pair<uint32_t, uint32_t>> sent;
        size_t abortAfter = SIZE_MAX;
        void SendStateMachineMessage(uint32_t pathID, uint32_t message) override { sent.emplace_back(pathID, message); }
        bool IsAborted() const override { return sent.size() >= abortAfter; }
    };
    typedef std::vector<std::pair<uint32_t, uint32_t>> Messages;
    const struct
    {
        uint32_t destination;
        uint32_t state;
        uint32_t type;
        bool triggerMarked;
        Messages messages;
        size_t abortAfter;
    } cases[] = {
        {2, 2, 1, false, {}, SIZE_MAX},
        {kNoControllerIndex, 0, 1, false, {}, SIZE_MAX},
        {30000, 1, 1 | 2 | 4, true, {{100, 32}, {101, 64}}, SIZE_MAX}, // entry, then exit, trigger 5 used
        {30001, 1, 1 | 4, false, {{101, 64}}, SIZE_MAX},
        {30002, 0, 1 | 2, false, {{102, 32}, {103, 32}, {102, 32}, {103, 32}, {102, 32}, {103, 32}}, SIZE_MAX},
        {30004, 0, 1 | 4, false, {{104, 64}}, SIZE_MAX}, // nothing passes
        {30009, 0, 1, false, {}, SIZE_MAX},              // no such selector
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.destination);
        StateMachineMemory state;
        uint8_t marks[3] = {};
        EXPECT_EQ(ResolveDestinationState(machine, constant, values, c.destination, state, marks), c.state);
        EXPECT_EQ(state.m_TransitionType, c.type);
        EXPECT_EQ(marks[2], c.triggerMarked ? 1 : 0);
        // The same walk with a sink.
        StateMachineMemory told;
        uint8_t toldMarks[3] = {};
        RecordingSink sink;
        sink.abortAfter = c.abortAfter;
        EXPECT_EQ(ResolveDestinationState(machine, constant, values, c.destination, told, toldMarks, &sink), c.state);
        EXPECT_EQ(sink.sent, c.messages);
    }
    // The entry selector's script unbinds the Animator: the walk ends there, in state 0, before
    // the selector's transitions use their triggers.
    StateMachineMemory state;
    uint8_t marks[3] = {};
    RecordingSink sink;
    sink.abortAfter = 1;
    EXPECT_EQ(ResolveDestinationState(machine, constant, values, 30000, state, marks, &sink), 0u);
    EXPECT_EQ(sink.sent, (Messages{{100, 32}}));
    EXPECT_EQ(marks[2], 0);
}
} // namespace
