/*
 * Builds a small controller graph from records allocated in the caller's AnimationMemoryList, and
 * checks such a graph value by value. The builder works from the bottom up: conditions go into
 * transitions, transitions into states and the machine, and the machine, layers and parameters
 * into the controller. The checker follows the same links down from the controller and compares
 * with literals, so changing a value in the builder needs the matching change there. Nothing here
 * releases a record.
 */
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include <gtest/gtest.h>
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Values/ValueArray.h"

using BlobTransferTest::Fill;
using BlobTransferTest::Point;

namespace
{

// The parameter is named by its ID, not by its position. MakeTestController lists the same IDs in
// its ValueArrayConstant, and the two places have to agree.
ConditionConstant* Condition(uint32_t mode, uint32_t parameter, float threshold, AnimationMemoryList& memory)
{
    ConditionConstant* condition = NewRecord<ConditionConstant>(memory);
    condition->m_ConditionMode = mode;
    condition->m_EventID = parameter;
    condition->m_EventThreshold = threshold;
    return condition;
}

} // namespace

// A state playing one leaf in motion set 0 and nothing in motion set 1.
StateConstant* MakeTestState(uint32_t name, AnimationMemoryList& memory)
{
    StateConstant* state = NewRecord<StateConstant>(memory);
    state->m_NameID = name;
    state->m_PathID = name + 1;
    state->m_Speed = 0.5f;
    state->m_CycleOffset = 0.25f;
    state->m_Loop = true;
    // One entry per motion set: set 0 uses tree 0 of m_BlendTreeConstantArray, and -1 gives set 1
    // no tree.
    Fill(state->m_BlendTreeConstantIndexArray, {0, -1}, memory);
    // Two infos to match the two entries above. The second stays a default record, as set 1 has no
    // leaves.
    LeafInfoConstant* leafInfos = AnimationMemoryListNew<LeafInfoConstant>(memory, 2);
    Fill(leafInfos[0].m_IDArray, {name + 100}, memory);
    leafInfos[0].m_IndexOffset = 4;
    state->m_LeafInfoArray.Set(leafInfos);
    BlendTreeNodeConstant* leaf = NewRecord<BlendTreeNodeConstant>(memory);
    leaf->m_ClipID = name + 100;
    // A single leaf has nothing to blend, yet all three blend records are set, so code that
    // follows these links finds a default record and not null.
    leaf->m_Blend1dData.Set(NewRecord<Blend1dDataConstant>(memory));
    leaf->m_Blend2dData.Set(NewRecord<Blend2dDataConstant>(memory));
    leaf->m_BlendDirectData.Set(NewRecord<BlendDirectDataConstant>(memory));
    BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(memory);
    Point(tree->m_NodeArray, {leaf}, memory);
    Point(state->m_BlendTreeConstantArray, {tree}, memory);
    return state;
}

ControllerConstant* MakeTestController(AnimationMemoryList& memory)
{
    StateMachineConstant* machine = NewRecord<StateMachineConstant>(memory);
    StateConstant* idle = MakeTestState(10, memory);
    StateConstant* run = MakeTestState(20, memory);
    TransitionConstant* toRun = NewRecord<TransitionConstant>(memory);
    // Destinations are positions in the machine's m_StateConstantArray, filled below as {idle,
    // run}: 1 is run and 0 is idle. Reordering that list would redirect the transitions.
    toRun->m_DestinationState = 1;
    toRun->m_TransitionDuration = 0.2f;
    toRun->m_HasExitTime = true;
    toRun->m_InterruptionSource = kInterruptionSourceThenDestination;
    Point(toRun->m_ConditionConstantArray, {Condition(kConditionGreater, 0xF10A7, 0.5f, memory)}, memory);
    Point(idle->m_TransitionConstantArray, {toRun}, memory);
    TransitionConstant* back = NewRecord<TransitionConstant>(memory);
    back->m_DestinationState = 0;
    // Lets the trigger take this transition even while its destination, state 0, is already the
    // current one.
    back->m_CanTransitionToSelf = true;
    Point(back->m_ConditionConstantArray, {Condition(kConditionIf, 0x7216, 0, memory)}, memory);
    Point(machine->m_AnyStateTransitionConstantArray, {back}, memory);
    SelectorStateConstant* entry = NewRecord<SelectorStateConstant>(memory);
    entry->m_IsEntry = true;
    entry->m_FullPathID = 77;
    SelectorTransitionConstant* enter = NewRecord<SelectorTransitionConstant>(memory);
    enter->m_Destination = 1;
    Point(entry->m_TransitionConstantArray, {enter}, memory);
    Point(machine->m_StateConstantArray, {idle, run}, memory);
    Point(machine->m_SelectorStateConstantArray, {entry}, memory);
    machine->m_DefaultState = 0;
    // Has to equal the number of entries MakeTestState gives each state's tree index array.
    machine->m_MotionSetCount = 2;

    LayerConstant* base = NewRecord<LayerConstant>(memory);
    base->m_StateMachineIndex = 0;
    base->m_DefaultWeight = 1.0f;
    base->m_Binding = 0xBA5E;
    // Shares machine 0 with the base layer but reads motion set 1. Both states have -1 there, so
    // this layer has states and timing but no clip of its own.
    LayerConstant* synced = NewRecord<LayerConstant>(memory);
    synced->m_StateMachineIndex = 0;
    synced->m_StateMachineMotionSetIndex = 1;
    synced->m_LayerBlendingMode = 1;
    synced->m_BodyMask = {0x12345678u, 0x9u};
    synced->m_SkeletonMask.Set(NewRecord<SkeletonMask>(memory));
    Fill(synced->m_SkeletonMask->m_Data, {SkeletonMaskElement{0xABC, 0.75f}}, memory);

    ControllerConstant* controller = NewRecord<ControllerConstant>(memory);
    Point(controller->m_LayerArray, {base, synced}, memory);
    Point(controller->m_StateMachineArray, {machine}, memory);
    ValueArrayConstant* values = NewRecord<ValueArrayConstant>(memory);
    // The last field is an index within the storage of the value's own type. Both are 0 without
    // clashing, because the float is in the float array and the trigger in the bool array.
    Fill(values->m_ValueArray,
         {ValueConstant{0xF10A7, 0, kFloatValueType, 0}, ValueConstant{0x7216, 0, kTriggerValueType, 0}}, memory);
    controller->m_Values.Set(values);
    ValueArray* defaults = NewRecord<ValueArray>(memory);
    // One default per parameter, in the array its type uses; the lengths must cover the indices
    // given above.
    Fill(defaults->m_FloatValues, {0.125f}, memory);
    Fill(defaults->m_BoolValues, {false}, memory);
    controller->m_DefaultValues.Set(defaults);
    return controller;
}

// A failed ASSERT leaves only this function, so the calling test carries on after it.
void ExpectTestController(const ControllerConstant& controller)
{
    // Comes first because the checks below follow links and index arrays, most of them without
    // testing pointers or counts.
    ASSERT_TRUE(ControllerConstantIsValid(controller));
    ASSERT_EQ(controller.m_LayerArray.count, 2u);
    const LayerConstant& synced = *controller.m_LayerArray[1];
    EXPECT_EQ(synced.m_StateMachineMotionSetIndex, 1u);
    EXPECT_EQ(synced.m_LayerBlendingMode, 1);
    EXPECT_EQ(synced.m_BodyMask.word0, 0x12345678u);
    EXPECT_EQ(synced.m_SkeletonMask->m_Data[0].m_Weight, 0.75f);
    EXPECT_EQ(controller.m_LayerArray[0]->m_Binding, 0xBA5Eu);
    const StateMachineConstant& machine = *controller.m_StateMachineArray[0];
    EXPECT_EQ(machine.m_MotionSetCount, 2u);
    const StateConstant& idle = *machine.m_StateConstantArray[0];
    EXPECT_EQ(idle.m_PathID, 11u);
    EXPECT_EQ(idle.m_CycleOffset, 0.25f);
    EXPECT_TRUE(idle.m_Loop);
    ASSERT_EQ(idle.m_BlendTreeConstantIndexArray.count, 2u);
    EXPECT_EQ(idle.m_BlendTreeConstantIndexArray[1], -1);
    // Idle has name 10, so its clip ID is 10 + 100 = 110; the leaf's m_ClipID below must be the
    // same number.
    EXPECT_EQ(idle.m_LeafInfoArray[0].m_IDArray[0], 110u);
    EXPECT_EQ(idle.m_LeafInfoArray[0].m_IndexOffset, 4u);
    EXPECT_EQ(idle.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID, 110u);
    const TransitionConstant& toRun = *idle.m_TransitionConstantArray[0];
    EXPECT_EQ(toRun.m_DestinationState, 1u);
    EXPECT_TRUE(toRun.m_HasExitTime);
    EXPECT_EQ(toRun.m_InterruptionSource, kInterruptionSourceThenDestination);
    EXPECT_EQ(toRun.m_ConditionConstantArray[0]->m_EventThreshold, 0.5f);
    EXPECT_TRUE(machine.m_AnyStateTransitionConstantArray[0]->m_CanTransitionToSelf);
    EXPECT_EQ(machine.m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination, 1u);
    EXPECT_EQ(controller.m_DefaultValues->m_FloatValues[0], 0.125f);
    EXPECT_EQ(controller.m_Values->m_ValueArray[1].m_Type, uint32_t(kTriggerValueType));
}
