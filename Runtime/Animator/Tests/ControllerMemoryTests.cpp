// An Animator's controller memory: its shape and first values from the test controller, every
// allocation failure giving null with nothing kept, the running transition's lookup (also with
// indices past their lists), state lookup by ID and the damped parameter against its formula.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Tests/BudgetAllocator.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
// The members are initialised in the order they are declared and each refers to the one before, so
// that order must stay. Every test gets a fixture of its own, so changes to the graph in one test
// do not reach the next.
struct ControllerMemoryTest : testing::Test
{
    AnimationMemoryList m_Constants;
    ControllerConstant& m_Controller = *MakeTestController(m_Constants);
    const StateMachineConstant& m_Machine = *m_Controller.m_StateMachineArray[0];
};

TEST_F(ControllerMemoryTest, TakesItsShapeAndFirstValuesFromTheController)
{
    for (bool rootMotion : {false, true})
    {
        // A budget far above the need, so nothing fails here; the next test shows that fewer than
        // 100 are enough.
        BudgetAllocator allocator(1000);
        ControllerMemory* memory = CreateControllerMemory(m_Controller, *m_Controller.m_Values, rootMotion, allocator);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->m_StateMachineCount, 1u);
        EXPECT_EQ(memory->m_LayerCount, 2u);
        EXPECT_EQ(memory->m_FirstEval, 0u);
        EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
        EXPECT_EQ(memory->m_LayerWeights[1], 0.0f);
        EXPECT_EQ(memory->m_Values->m_FloatValues[0], 0.125f);
        for (uint32_t layer = 0; layer < 2; ++layer)
            for (const BlendingState* state :
                 {&memory->m_BlendingStateArray[layer], &memory->m_InteruptedTransitionsBlendingStateArray[layer]})
            {
                EXPECT_EQ(state->m_DynamicValuesBlending->m_FloatValues.count, 1u);
                EXPECT_EQ(state->m_DynamicValuesBlendingMask->m_FloatValues.count, 1u);
                // The motion part exists exactly when root motion was asked for, so code that uses
                // it has to expect null otherwise.
                EXPECT_EQ(state->m_MotionBlending.IsNull(), !rootMotion);
                EXPECT_EQ(state->m_BlendFactor, 0.0f);
            }
        const StateMachineMemory& machine = *memory->m_StateMachineMemory[0];
        EXPECT_EQ(machine.m_MotionSetCount, 2u);
        EXPECT_EQ(machine.m_MotionSetAutoWeightArray.count, 2u);
        EXPECT_EQ(machine.m_CurrentStateIndex, m_Machine.m_DefaultState);
        EXPECT_EQ(machine.m_TransitionIndex, kNoControllerIndex);
        // True although nothing is running, because the source index starts as none, which is also
        // how an any-state transition is marked. A true result therefore means something only
        // together with m_InTransition or a valid transition index.
        EXPECT_TRUE(IsAnyStateTransition(machine));
        EXPECT_EQ(machine.m_TransitionType, 1u);
        EXPECT_FALSE(machine.m_InTransition);
        DestroyControllerMemory(memory, allocator);
        // Everything the creation took must have gone back to the same allocator.
        EXPECT_EQ(allocator.Held(), 0);
    }
}

TEST_F(ControllerMemoryTest, EveryFailedAllocationGivesNullAndKeepsNothing)
{
    // Budgets from none upward: each short one fails and keeps nothing, until one suffices.
    int budget = 0;
    for (;; ++budget)
    {
        // Ends the loop if creation should fail at every budget; otherwise it would run forever.
        ASSERT_LT(budget, 100);
        BudgetAllocator allocator(budget);
        // Root motion is on so that the motion parts are allocated too and their failures are
        // among those tried.
        ControllerMemory* memory = CreateControllerMemory(m_Controller, *m_Controller.m_Values, true, allocator);
        if (memory != nullptr)
        {
            DestroyControllerMemory(memory, allocator);
            EXPECT_EQ(allocator.Held(), 0);
            break;
        }
        // A partly built memory has to be taken apart again before null is returned, since the
        // caller gets no pointer through which to free it.
        EXPECT_EQ(allocator.Held(), 0) << budget;
    }
    // Shows that the loop went through many different points of failure and did not succeed at
    // once.
    EXPECT_GT(budget, 10);
}

TEST_F(ControllerMemoryTest, TheActiveTransitionComesFromItsListAndIndicesPastTheListsFindNone)
{
    // The lookup is compared by address, so it has to return the very record in the graph and not
    // an equal one.
    const TransitionConstant* toRun = m_Machine.m_StateConstantArray[0]->m_TransitionConstantArray[0].Get();
    const TransitionConstant* back = m_Machine.m_AnyStateTransitionConstantArray[0].Get();
    struct Case
    {
        uint32_t source;
        uint32_t index;
        const TransitionConstant* expected;
    };
    const Case cases[] = {
        {0, 0, toRun},
        {kNoControllerIndex, 0, back},
        {0, kNoControllerIndex, nullptr},
        {1, 0, nullptr}, // the second state has no transitions
        {7, 0, nullptr}, // no such state
        {kNoControllerIndex, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        StateMachineMemory memory;
        // The source chooses the list, either a state's own transitions or, for
        // kNoControllerIndex, the any-state ones; the index then chooses the entry. Either can be
        // out of range by itself, as the cases with 7 and 3 show.
        memory.m_TransitionSourceStateIndex = c.source;
        memory.m_TransitionIndex = c.index;
        EXPECT_EQ(GetActiveTransitionConstant(m_Machine, memory), c.expected) << c.source << " " << c.index;
    }
}

TEST_F(ControllerMemoryTest, StatesAreFoundByFullPathPathOrNameID)
{
    StateConstant& run = *m_Machine.m_StateConstantArray[1];
    // An ID that neither state has otherwise, so finding 900 proves that the full path is compared
    // too.
    run.m_FullPathID = 900;
    const struct
    {
        uint32_t id;
        uint32_t expected;
    } cases[] = {{10, 0}, {11, 0}, {20, 1}, {21, 1}, {900, 1}, {12345, kNoControllerIndex}};
    for (const auto& c : cases)
        EXPECT_EQ(FindStateIndexByID(m_Machine, c.id), c.expected) << c.id;
    // The first state in array order wins: the second's name ID given to the first's full path.
    m_Machine.m_StateConstantArray[0]->m_FullPathID = 20;
    EXPECT_EQ(FindStateIndexByID(m_Machine, 20), 0u);
}

TEST(DampFloatParameter, MovesByTheDeltaShareOfTheGapAndJumpsWithoutDamping)
{
    const struct
    {
        float current, damp, target, dt;
    } cases[] = {{0, 0.5f, 1, 0.1f}, {2, 1, -2, -0.25f}, {1, 0.1f, 1, 0.3f}, {0, 0, 5, 0.1f}, {3, -1, 4, 0.1f}};
    for (const auto& c : cases)
    {
        // The share of the gap is |dt| / (|dt| + damp), which stays below 1, so the target is
        // never overshot. From 2 toward −2 with damping 1 and dt −0.25 it is 0.25 / 1.25 = 0.2,
        // giving 1.2; the sign of dt does not matter. Damping of 0 or below returns the target at
        // once.
        const float expected =
            c.damp > 0 ? c.current + (c.target - c.current) * std::fabs(c.dt) / (std::fabs(c.dt) + c.damp) : c.target;
        EXPECT_FLOAT_EQ(DampFloatParameter(c.current, c.damp, c.target, c.dt), expected);
    }
}

TEST(MotionOutput, ClearingKeepsThePreviousMotionTransform)
{
    MotionOutput output;
    output.m_DeltaTime = 0.5f;
    output.m_Velocity = float4{1, 2, 3, 0};
    output.m_PrevMotionX.t = float4{4, 5, 6, 0};
    // A rotation whose w is 0, so that the check for w = 1 below can only pass if clearing writes
    // the identity rotation and not just zeros.
    output.m_TargetX.q = float4{0, 1, 0, 0};
    output.m_GravityWeight = 1;
    ClearMotionOutput(output);
    EXPECT_EQ(output.m_DeltaTime, 0.0f);
    EXPECT_EQ(output.m_Velocity.x, 0.0f);
    // The one value set above that must survive the clearing.
    EXPECT_EQ(output.m_PrevMotionX.t.y, 5.0f);
    EXPECT_EQ(output.m_TargetX.q.w, 1.0f);
    EXPECT_EQ(output.m_GravityWeight, 0.0f);
}
} // namespace
