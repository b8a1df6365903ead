// An Animator's evaluation scratch and outputs: their shape from the test controller and its
// animation set, and every allocation failure of every creating operation giving nothing, with
// nothing kept.
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Tests/BudgetAllocator.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace ControllerWorkspaceTestCases
{
// Gives each test a fresh controller and a matching animation set. The order of the members
// matters: m_Controller is built in m_Constants and m_Dynamic in m_Heap, so each of those two must
// be declared before the member that uses it.
struct ControllerWorkspaceTest : testing::Test
{
    AnimationMemoryList m_Constants;
    ControllerConstant& m_Controller = *MakeTestController(m_Constants);
    InstanceMemoryHeapAllocator m_Heap{kMemAnimation};
    ValueArrayConstant* m_Dynamic = CreateValueArrayConstant(kFloatValueType, 2, m_Heap);
    // Slots 0 to 5 (the test states' leaves use slot 4); slot 2 has no constant.
    std::vector<AnimationSetClip> m_Clips = std::vector<AnimationSetClip>(6);
    AnimationSet m_Set;

    ControllerWorkspaceTest()
    {
        for (uint32_t i = 0; i < m_Clips.size(); ++i)
        {
            // Leaves one slot without a clip, so the tests cover the missing constant: its length
            // is expected to be 0.
            if (i == 2)
                continue;
            ClipMuscleConstant* clip = ClipMuscleConstantCreate(m_Constants);
            // A start time other than 0 makes length differ from stop time. Slot 3 runs from 0.5
            // to 4.0, so its length is 3.5.
            clip->m_StartTime = 0.5f;
            clip->m_StopTime = 1.0f + float(i);
            m_Clips[i].m_Constant = clip;
        }
        m_Set.m_MaxBlendStates = 4;
        m_Set.m_LayerCount = 2;
        m_Set.m_ClipCount = uint32_t(m_Clips.size());
        // The set only points into m_Clips, so the vector must not be resized after this.
        m_Set.m_Clips = m_Clips.data();
        m_Set.m_DynamicValues = m_Dynamic;
    }
    // The body runs before the members are destroyed, so m_Heap is still there to take the values
    // back.
    ~ControllerWorkspaceTest() override { DestroyValueArrayConstant(m_Dynamic, m_Heap); }
};

TEST_F(ControllerWorkspaceTest, TakesItsShapeFromTheControllerAndItsAnimationSet)
{
    for (bool rootMotion : {false, true})
    {
        // The budget is far above what one workspace needs, so no allocation fails here; the
        // allocator serves to count what is still held at the end.
        BudgetAllocator allocator(1000);
        ControllerWorkspace* workspace = CreateControllerWorkspace(m_Controller, m_Set, rootMotion, allocator);
        ASSERT_NE(workspace, nullptr);
        ASSERT_EQ(workspace->m_StateMachineCount, 1u);
        const StateMachineOutput& output = *workspace->m_StateMachineOutputs[0];
        EXPECT_EQ(output.m_MotionSetCount, 2u);
        for (const StateOutput* state : {&output.m_Current, &output.m_Next})
        {
            EXPECT_EQ(state->m_MessageBits, kStateMessagesUnset);
            EXPECT_TRUE(state->m_WriteDefaultValues);
            for (uint32_t set = 0; set < 2; ++set)
            {
                EXPECT_EQ(state->m_LeafLists[set].m_Count, 0u);
                // Equal to the m_MaxBlendStates of 4 set in the fixture, as are the tree output
                // and blend slot capacities below.
                EXPECT_EQ(state->m_LeafLists[set].m_Capacity, 4u);
            }
        }
        const StateMachineWorkspace& machine = *workspace->m_StateMachineWorkspaces[0];
        EXPECT_EQ(machine.m_MotionSetCount, 2u);
        EXPECT_EQ(machine.m_TreeOutputs[1].m_Capacity, 4u);
        EXPECT_EQ(machine.m_TreeWorkspaces[0].m_NodeCapacity, 1u); // the test trees have one node
        // This and the next check compare addresses: the machine's workspace refers to the
        // controller's parameter list and to the outer workspace's trigger marks, and has no
        // copies of its own.
        EXPECT_EQ(machine.m_ValuesConstant, m_Controller.m_Values.Get());
        EXPECT_EQ(machine.m_TriggerMarks, workspace->m_TriggerMarks);
        EXPECT_EQ(workspace->m_MotionSetWeightCount, 2u);
        EXPECT_EQ(workspace->m_TriggerMarkCount, 1u); // the one trigger
        EXPECT_EQ(workspace->m_BlendSlotCapacity, 4u);
        // Compares null-ness with the flag, so one line covers both passes: the motion records
        // exist exactly when root motion was asked for.
        EXPECT_EQ(workspace->m_SlotMotions != nullptr, rootMotion);
        EXPECT_EQ(workspace->m_LayerMotion != nullptr, rootMotion);
        EXPECT_EQ(workspace->m_SlotValues[3]->m_FloatValues.count, 2u);
        // Matches two layers times four blend states. Entry 7 is therefore the last one, and
        // checking it shows that the defaults reach the end of the array.
        EXPECT_EQ(workspace->m_ClipPlayCapacity, 8u);
        EXPECT_EQ(workspace->m_ClipPlays[7].m_ClipIndex, 0xFFFFFFFFu);
        EXPECT_EQ(workspace->m_ClipPlays[7].m_TimeScale, 1.0f);
        ASSERT_EQ(workspace->m_ClipCount, 6u);
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(machine.m_ClipLengths[i], i == 2 ? 0.0f : 0.5f + float(i)) << i;
        DestroyControllerWorkspace(workspace, allocator);
        EXPECT_EQ(allocator.Held(), 0);
    }
}

// Runs each creator with a budget of 0, 1, 2 and so on until it succeeds, so that each run fails
// one allocation later than the run before. A creator needing five allocations fails with budgets
// 0 to 4 and succeeds with 5.
TEST_F(ControllerWorkspaceTest, EveryFailedAllocationGivesNothingAndKeepsNothing)
{
    AnimationMemoryList clips;
    AnimationCurve curve;
    const AnimationCurve::Keyframe keys[] = {AnimationCurve::Keyframe(0, 1, 0, 0),
                                             AnimationCurve::Keyframe(1, 2, 0, 0)};
    curve.Assign(keys, keys + 2);
    ClipCurveSources sources;
    // Two streamed curves, both from the same source curve, and one constant make three curves,
    // the count passed to CreateClipSamplingMemory below.
    sources.streamed = {&curve, &curve};
    sources.constants = {1.0f};
    const Clip& clip = *BuildClip(clips, sources);
    const StateMachineConstant& machine = *m_Controller.m_StateMachineArray[0];
    // Each creator makes its records from the allocator and releases them; false when it failed.
    const std::vector<std::pair<const char*, std::function<bool(InstanceMemoryAllocator&)>>> creators = {
        {"workspace",
         [&](InstanceMemoryAllocator& a) {
             ControllerWorkspace* w = CreateControllerWorkspace(m_Controller, m_Set, true, a);
             // Runs for a failed creation too, so the destroy functions in this list must accept
             // null.
             DestroyControllerWorkspace(w, a);
             return w != nullptr;
         }},
        {"state machine output",
         [&](InstanceMemoryAllocator& a) {
             StateMachineOutput* o = CreateStateMachineOutput(machine, 3, a);
             DestroyStateMachineOutput(o, a);
             return o != nullptr;
         }},
        {"state machine workspace",
         [&](InstanceMemoryAllocator& a) {
             StateMachineWorkspace* w = CreateStateMachineWorkspace(machine, 3, a);
             DestroyStateMachineWorkspace(w, a);
             return w != nullptr;
         }},
        {"clip sampling memory",
         [&](InstanceMemoryAllocator& a) {
             ClipSamplingMemory* m = CreateClipSamplingMemory(clip, 3, a);
             DestroyClipSamplingMemory(m, a);
             return m != nullptr;
         }},
        {"avatar output",
         [&](InstanceMemoryAllocator& a) {
             // This creator fills a record in place and reports success as a bool. The destroy
             // call also follows a failure, so it must cope with whatever a failed creation leaves
             // in the output.
             AvatarOutput output;
             const bool made = CreateAvatarOutput(*m_Dynamic, true, output, a);
             DestroyAvatarOutput(output, a);
             return made;
         }},
    };
    for (const auto& [name, create] : creators)
    {
        int budget = 0;
        for (;; ++budget)
        {
            // Ends the test if a creator never succeeds; without a bound the loop would not stop.
            ASSERT_LT(budget, 200) << name;
            BudgetAllocator allocator(budget);
            const bool made = create(allocator);
            // Checked before the break, so it covers the failed runs and also the successful one,
            // where the creator has already destroyed its records.
            EXPECT_EQ(allocator.Held(), 0) << name << " " << budget;
            if (made)
                break;
        }
        // A final budget of at least 2 means that some run failed after an earlier allocation had
        // succeeded, which is the case where partial work has to be released.
        EXPECT_GT(budget, 1) << name;
    }
}
} // namespace ControllerWorkspaceTestCases
