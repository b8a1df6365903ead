// A state's blend trees across its motion sets: the state's duration weighed by the synchronised
// layers that affect timing, each leaf's slot, weight, time scale, mirror and cycle offset from
// the tree and the state, leaves missing from the leaf infos dropped, and the motion-set shares
// while a transition runs.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Tests/EvaluationRig.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace StateBlendTreesTest
{
constexpr uint32_t kGo = 1;

// Clips of 1 s (slot 0) and 3 s (slot 1); a machine of two motion sets, the second played by a
// synchronised layer.
LayerConstant* AddSyncedMachine(EvaluationRig& rig)
{
    rig.SetParameters({{kGo, kBoolValueType}});
    rig.AddClip(RigClip{1.0f, true, {}, {}});
    rig.AddClip(RigClip{3.0f, true, {}, {}});
    rig.AddStateMachine(2);
    rig.AddLayer(0, 0);
    return rig.AddLayer(0, 1);
}

TEST(StateBlendTrees, SynchronisedLayersThatAffectTimingShareTheStateDuration)
{
    const struct
    {
        int base, synced; // slots per motion set
        bool affectsTiming;
        float weight, speed;
    } cases[] = {
        {0, 1, true, 0.5f, 1.0f},       {0, 1, true, 1.0f, 1.0f},   {0, 1, true, 0.0f, 1.0f},
        {0, 1, false, 0.5f, 1.0f},      {0, 1, true, 0.25f, -2.0f}, {kNoSlot, 1, true, 0.5f, 1.0f},
        {0, kNoSlot, true, 0.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        EvaluationRig rig;
        LayerConstant* synced = AddSyncedMachine(rig);
        synced->m_SyncedLayerAffectsTiming = c.affectsTiming;
        synced->m_DefaultWeight = c.weight;
        rig.AddState(0, 10, {c.base, c.synced}, c.speed);
        rig.Bind(false);
        rig.Step(0.1f);
        // Motion set 0 weighs 1 and leaves what set 1 takes; set 1 weighs the layer's weight.
        const float w1 = c.affectsTiming ? c.weight : 0.0f;
        const float length0 = c.base == kNoSlot ? 0.0f : 1.0f, length1 = c.synced == kNoSlot ? 0.0f : 3.0f;
        float weighted = c.synced == kNoSlot ? length0 : length0 * (1.0f - w1);
        weighted += w1 * length1;
        const float duration = weighted / std::fabs(c.speed);
        EXPECT_FLOAT_EQ(rig.Machine().m_CurrentStateDuration, duration) << c.base << c.synced << " " << w1;
        const float step = 0.1f / (duration == 0.0f ? 1.0f : duration);
        EXPECT_FLOAT_EQ(rig.MachineOutput().m_Current.m_NormalizedTime, step);
    }
}

TEST(StateBlendTrees, LeavesTakeTheirFieldsFromTheTreeAndTheState)
{
    EvaluationRig rig;
    AddSyncedMachine(rig);
    StateConstant* state = rig.AddState(0, 10, {1, kNoSlot}, 2.0f);
    state->m_CycleOffset = 0.1f;
    state->m_Mirror = true;
    BlendTreeNodeConstant& leaf = *state->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    leaf.m_Duration = 0.5f;
    leaf.m_CycleOffset = 0.25f;
    rig.Bind(false);
    rig.Step(0.1f);
    const LeafList& leaves = rig.MachineOutput().m_Current.m_LeafLists[0];
    ASSERT_EQ(leaves.m_Count, 1u);
    EXPECT_EQ(leaves.m_LeafIndices[0], 1u);
    EXPECT_EQ(leaves.m_Weights[0], 1.0f);
    EXPECT_EQ(leaves.m_TimeScales[0], (1.0f / 0.5f) * 2.0f);
    EXPECT_TRUE(leaves.m_Mirrors[0]);
    EXPECT_FLOAT_EQ(leaves.m_CycleOffsets[0], 0.5f + 0.25f + 0.1f); // half a cycle for the mirror
    // The leaf plays 3 s at twice its speed, in a state of speed 2.
    EXPECT_FLOAT_EQ(rig.Machine().m_CurrentStateDuration, 3.0f * 0.5f / 2.0f);
    EXPECT_EQ(rig.MachineOutput().m_Current.m_LeafLists[1].m_Count, 0u);
}

TEST(StateBlendTrees, ALeafMissingFromTheLeafInfosIsDropped)
{
    EvaluationRig rig;
    AddSyncedMachine(rig);
    StateConstant* state = rig.AddState(0, 10, {0, 1});
    state->m_BlendTreeConstantArray[1]->m_NodeArray[0]->m_ClipID = 4242;
    rig.Bind(false);
    rig.Step(0.1f);
    EXPECT_EQ(rig.MachineOutput().m_Current.m_LeafLists[0].m_Count, 1u);
    EXPECT_EQ(rig.MachineOutput().m_Current.m_LeafLists[1].m_Count, 0u);
}

TEST(StateBlendTrees, MotionSetSharesFollowTheTransitionBetweenFullAndEmptySets)
{
    EvaluationRig rig;
    AddSyncedMachine(rig);
    rig.AddState(0, 10, {0, 1});
    rig.AddState(0, 20, {0, kNoSlot});
    rig.AddTransition(0, 0, 1, {ConditionConstant{kConditionIf, kGo, 0.0f, 0.0f}})->m_TransitionDuration = 1.0f;
    rig.Bind(false);
    rig.Step(0.1f);
    const StateMachineMemory& machine = rig.Machine();
    EXPECT_EQ(machine.m_MotionSetAutoWeightArray[0], 1.0f);
    EXPECT_EQ(machine.m_MotionSetAutoWeightArray[1], 1.0f);
    rig.SetBool(kGo, true);
    rig.Step(0.1f);
    rig.Step(0.1f);
    const float blend = rig.MachineOutput().m_BlendFactor;
    EXPECT_GT(blend, 0.0f);
    EXPECT_EQ(machine.m_MotionSetAutoWeightArray[0], 1.0f);
    EXPECT_FLOAT_EQ(machine.m_MotionSetAutoWeightArray[1], 1.0f - blend);
}
} // namespace StateBlendTreesTest
