// The layers of a controller evaluated into the output values: a single clip passed through,
// override layers by weight, write-defaults on and off, layer masks, additive layers relative to
// their clip's first frame, synchronised layers, transition blends, empty states, interrupted
// transitions fading out, curve-driven parameters, and clip slots or curve indices past their
// arrays. Expected values come from the blend formulas with the clips' constant values.
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Tests/EvaluationRig.h"
#include "Runtime/Animator/Tests/HostileEvaluation.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"

namespace ControllerEvaluationTest
{
typedef AnimationCurve::Keyframe Key;

// The order in which AddClips registers these gives their indices: kDriven is third, index 2 among
// the parameters, but the first float, index 0 among the float values.
enum Parameter : uint32_t
{
    kGo = 1,
    kAny,
    kDriven,
};

// The values double as indices into the rig's clips and curve tables, so they must follow the
// order of the AddClip calls below.
enum Slot : int
{
    kBase,       // v0 10, v1 20
    kOver,       // v0 30, v2 40
    kRamp,       // v0 from 1 to 5 over its second
    kEverything, // v0 50, v1 60, v2 70
};

AnimationCurve Line(float from, float to)
{
    // The keys are 1 s apart, so the difference of the values is the slope. Using it as the
    // tangent on both sides keeps the curve straight: Line(1, 5) has slope 4 and gives 2 at 0.25
    // s.
    const float slope = to - from;
    const Key keys[] = {Key(0.0f, from, slope, slope), Key(1.0f, to, slope, slope)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}

// The four clips of the slots above, each 1 s long and looping.
void AddClips(EvaluationRig& rig)
{
    rig.SetParameters({{kGo, kBoolValueType}, {kAny, kBoolValueType}, {kDriven, kFloatValueType}});
    // The last list says which output value each curve feeds. In the second clip {0, 2} sends the
    // second curve to v2 and leaves v1 without a curve.
    rig.AddClip(RigClip{1.0f, true, {Line(10, 10), Line(20, 20)}, {0, 1}});
    rig.AddClip(RigClip{1.0f, true, {Line(30, 30), Line(40, 40)}, {0, 2}});
    rig.AddClip(RigClip{1.0f, true, {Line(1, 5)}, {0}});
    rig.AddClip(RigClip{1.0f, true, {Line(50, 50), Line(60, 60), Line(70, 70)}, {0, 1, 2}});
}

void ExpectOutput(const EvaluationRig& rig, const float (&expected)[kDynamicFloats], const std::string& label)
{
    for (uint32_t i = 0; i < kDynamicFloats; ++i)
        EXPECT_NEAR(rig.OutputFloat(i), expected[i], 1e-4f) << label << " value " << i;
}

ConditionConstant If(uint32_t parameter) { return ConditionConstant{kConditionIf, parameter, 0.0f, 0.0f}; }

TEST(ControllerEvaluation, ASingleClipReachesTheOutputAndDrivesItsParameter)
{
    EvaluationRig rig;
    AddClips(rig);
    rig.AddStateMachine(1);
    rig.AddState(0, 10, {kBase});
    rig.AddLayer(0, 0);
    rig.Bind(false);
    // Entry 2 belongs to kDriven, the third parameter registered. As the sole float parameter it
    // is read back below as float value 0, which must hold v1's 20.
    rig.m_ParameterCurves[2] = 1; // the float parameter follows v1
    rig.Step(0.25f);
    // The clip has no curve for v2, so the default −3 appears there.
    ExpectOutput(rig, {10, 20, -3}, "single clip");
    EXPECT_EQ(rig.m_Memory->m_Values->m_FloatValues[0], 20.0f);
    ASSERT_EQ(rig.m_Workspace->m_ClipPlayCount, 1u);
    const ClipPlayRecord& play = rig.m_Workspace->m_ClipPlays[0];
    EXPECT_EQ(play.m_ClipIndex, 0u);
    EXPECT_EQ(play.m_Weight, 1.0f);
    // The record describes the interval played in this step, from 0 to 0.25 s, and marks it as the
    // first evaluation.
    EXPECT_EQ(play.m_PreviousTime, 0.0f);
    EXPECT_EQ(play.m_Time, 0.25f);
    EXPECT_TRUE(play.m_FirstEval);
}

TEST(ControllerEvaluation, OverrideLayersBlendByWeightWithTheirDefaultsAndMasks)
{
    // Layer 0 plays v0 10, v1 20 (v2 unwritten: its default −3 below); layer 1 plays v0 30, v2 40.
    const float below[] = {10, 20, -3};
    const float layerValues[] = {30, -2, 40}; // v1: the default where the state writes defaults
    const struct
    {
        bool writeDefaults;
        float weight;
        bool maskedToV2;
    } cases[] = {{true, 1.0f, false}, {true, 0.5f, false}, {false, 0.5f, false},
                 {true, 0.0f, false}, {true, 1.0f, true},  {false, 0.25f, true}};
    for (const auto& c : cases)
    {
        EvaluationRig rig;
        AddClips(rig);
        rig.AddStateMachine(1);
        rig.AddStateMachine(1);
        rig.AddState(0, 10, {kBase});
        rig.AddState(1, 20, {kOver})->m_WriteDefaultValues = c.writeDefaults;
        rig.AddLayer(0, 0);
        rig.AddLayer(1, 0)->m_DefaultWeight = c.weight;
        rig.Bind(false);
        // The mask is built in the shape of the dynamic values and lets just v2 through. It is
        // made for each case but handed to layer 1 only where the case asks for it; without one
        // the layer reaches all its values.
        ValueArrayMask* mask = CreateValueArrayMask(*rig.m_DynamicValues, rig.m_Allocator);
        mask->m_FloatValues[2] = true;
        if (c.maskedToV2)
            rig.m_LayerMasks[1] = mask;
        rig.Step(0.25f);
        float expected[kDynamicFloats];
        for (uint32_t i = 0; i < kDynamicFloats; ++i)
        {
            // Layer 1 touches a value if its state writes it and the mask admits it. Its clip has
            // v0 and v2; v1 counts only with write-defaults. At weight 0.5 with defaults and no
            // mask, v0 is 10 + 20 · 0.5 = 20, v1 is 20 − 22 · 0.5 = 9 and v2 is −3 + 43 · 0.5 =
            // 18.5; without defaults v1 stays 20.
            const bool written = (c.writeDefaults || i != 1) && (!c.maskedToV2 || i == 2);
            expected[i] = written ? below[i] + (layerValues[i] - below[i]) * c.weight : below[i];
        }
        ExpectOutput(rig, expected, std::to_string(c.writeDefaults) + " " + std::to_string(c.weight));
        // Freed with the allocator that made it, and only after the last step, since the rig still
        // holds the pointer.
        DestroyValueArrayMask(mask, rig.m_Allocator);
    }
}

TEST(ControllerEvaluation, AdditiveLayersAddTheirClipsChangeSinceItsFirstFrame)
{
    for (float weight : {0.5f, 1.0f})
    {
        EvaluationRig rig;
        AddClips(rig);
        rig.AddStateMachine(1);
        rig.AddStateMachine(1);
        rig.AddState(0, 10, {kBase});
        rig.AddState(1, 20, {kRamp});
        rig.AddLayer(0, 0);
        LayerConstant* additive = rig.AddLayer(1, 0);
        // Mode 1 makes the layer additive; the layers of the other tests here leave the mode alone
        // and override.
        additive->m_LayerBlendingMode = 1;
        additive->m_DefaultWeight = weight;
        rig.Bind(false);
        // Stops at 0.75 s, before the looping clip would return to its first frame.
        for (float time : {0.25f, 0.5f, 0.75f})
        {
            rig.Step(0.25f);
            // The ramp's value at this time; its first frame is 1, so only ramp − 1 is added. At
            // 0.25 s the ramp is 2, and weight 0.5 turns v0 into 10 + 0.5 · 1 = 10.5. The ramp has
            // no other curve, so v1 and v2 keep the base layer's result.
            const float ramp = 1.0f + 4.0f * time;
            ExpectOutput(rig, {10 + weight * (ramp - 1.0f), 20, -3}, "additive at " + std::to_string(time));
        }
    }
}

TEST(ControllerEvaluation, ASynchronisedLayerPlaysItsMotionSetOfTheSharedStates)
{
    for (bool syncedSlot : {true, false})
    {
        EvaluationRig rig;
        AddClips(rig);
        rig.AddStateMachine(2);
        // One slot for each motion set of the machine: the base layer plays the first, the
        // synchronised layer the second.
        rig.AddState(0, 10, {kBase, syncedSlot ? kOver : kNoSlot});
        rig.AddLayer(0, 0);
        // Both layers name state machine 0 and differ only in the motion set, so they share the
        // current state and its time. With kOver at weight 0.5 the output lies halfway between the
        // two clips, for example v2 = −3 + 43 · 0.5 = 18.5.
        rig.AddLayer(0, 1)->m_DefaultWeight = 0.5f;
        rig.Bind(false);
        rig.Step(0.25f);
        // Without a clip in its motion set the layer's share (and weight) is 0.
        if (syncedSlot)
            ExpectOutput(rig, {20, 9, 18.5f}, "synced");
        else
            ExpectOutput(rig, {10, 20, -3}, "synced without clip");
    }
}

TEST(ControllerEvaluation, TransitionsBlendTheirStatesAndEmptyStatesWriteDefaultsOrHold)
{
    EvaluationRig rig;
    AddClips(rig);
    rig.AddStateMachine(1);
    rig.AddState(0, 10, {kBase});
    rig.AddState(0, 20, {kOver});
    rig.AddTransition(0, 0, 1, {If(kGo)})->m_TransitionDuration = 1.0f;
    rig.AddLayer(0, 0);
    rig.Bind(false);
    rig.Step(0.25f);
    rig.SetBool(kGo, true);
    rig.Step(0.25f);
    rig.SetBool(kGo, false);
    // The step that took the transition left its blend at 0, so these steps reach 0.25, 0.5 and
    // 0.75, short of the end at 1.
    for (int frame = 1; frame <= 3; ++frame)
    {
        rig.Step(0.25f);
        const float b = rig.MachineOutput().m_BlendFactor;
        EXPECT_FLOAT_EQ(b, 0.25f * float(frame));
        // Values a clip leaves out take part with their defaults: v1 goes from 20 toward −2 and v2
        // from −3 toward 40. At b = 0.5 the output is 20, 9 and 18.5.
        ExpectOutput(rig, {10 + (30 - 10) * b, 20 + (-2 - 20) * b, -3 + (40 + 3) * b}, "blend");
    }

    for (bool writeDefaults : {true, false})
    {
        EvaluationRig empty;
        AddClips(empty);
        empty.AddStateMachine(1);
        empty.AddState(0, 10, {kBase});
        empty.AddState(0, 20, {kNoSlot})->m_WriteDefaultValues = writeDefaults;
        // With 0.5 and steps of 0.25, the first step starts the transition, the second brings it
        // halfway and the third completes it.
        empty.AddTransition(0, 0, 1, {If(kGo)})->m_TransitionDuration = 0.5f;
        empty.AddLayer(0, 0);
        empty.Bind(false);
        empty.SetBool(kGo, true);
        empty.Step(0.25f);
        empty.SetBool(kGo, false);
        empty.Step(0.25f);
        // During the transition the first state keeps its values either way.
        ExpectOutput(empty, {10, 20, -3}, "into an empty state");
        empty.Step(0.25f);
        ASSERT_EQ(empty.Machine().m_CurrentStateIndex, 1u);
        // One more step with the empty state alone. Writing defaults replaces all three values;
        // otherwise nothing writes them and the previous output stays.
        empty.Step(0.25f);
        if (writeDefaults)
            ExpectOutput(empty, {-1, -2, -3}, "empty state writing defaults");
        else
            ExpectOutput(empty, {10, 20, -3}, "empty state holding");
    }
}

TEST(ControllerEvaluation, AnInterruptedTransitionFadesItsFrozenBlendOut)
{
    EvaluationRig rig;
    AddClips(rig);
    rig.AddStateMachine(1);
    rig.AddState(0, 10, {kBase});
    rig.AddState(0, 20, {kOver});
    rig.AddState(0, 30, {kEverything});
    TransitionConstant* toB = rig.AddTransition(0, 0, 1, {If(kGo)});
    toB->m_TransitionDuration = 1.0f;
    toB->m_InterruptionSource = kInterruptionSource;
    // A source of kNoControllerIndex makes this an any-state transition, so it can be taken while
    // the one from the first to the second state is still running.
    rig.AddTransition(0, kNoControllerIndex, 2, {If(kAny)})->m_TransitionDuration = 1.0f;
    rig.AddLayer(0, 0);
    rig.Bind(false);
    rig.SetBool(kGo, true);
    rig.Step(0.25f);
    rig.SetBool(kGo, false);
    rig.Step(0.25f);
    // The blend of the first two states at 0.25, which gives 15, 14.5 and 7.75. These numbers are
    // the starting point of everything that follows.
    const float frozen[] = {10 + 20 * 0.25f, 20 - 22 * 0.25f, -3 + 43 * 0.25f};
    ExpectOutput(rig, frozen, "before the interruption");
    rig.SetBool(kAny, true);
    rig.Step(0.25f);
    rig.SetBool(kAny, false);
    EXPECT_TRUE(rig.Machine().m_InInterruptedTransition);
    // The interrupting step starts the new transition at blend 0, so the output must not move. Had
    // the old transition gone on, v0 would have reached 20 at blend 0.5.
    ExpectOutput(rig, frozen, "interrupted");
    rig.Step(0.25f);
    const float b = rig.MachineOutput().m_BlendFactor;
    EXPECT_FLOAT_EQ(b, 0.25f);
    const float everything[] = {50, 60, 70};
    float expected[kDynamicFloats];
    // The frozen values now play the part of the source state. For v0 this is 15 · 0.75 + 50 ·
    // 0.25 = 23.75.
    for (uint32_t i = 0; i < kDynamicFloats; ++i)
        expected[i] = frozen[i] * (1.0f - b) + everything[i] * b;
    ExpectOutput(rig, expected, "fading out");
}

TEST(ControllerEvaluation, SlotsAndCurveIndicesPastTheirArraysReadNothing)
{
    EvaluationRig rig;
    AddClips(rig);
    rig.AddStateMachine(1);
    StateConstant* state = rig.AddState(0, 10, {kBase});
    rig.AddLayer(0, 0);
    rig.Bind(false);
    // Breaks the link for v1 alone: v0 still comes from the clip, while v1 falls back to its
    // default −2 just as if the clip had no curve for it.
    rig.m_FloatIndices[kBase][1] = 7; // the clip has two curves
    rig.Step(0.25f);
    ExpectOutput(rig, {10, -2, -3}, "curve index past the clip");
    // The bound state is changed in place between two steps, so the next step has to check the
    // slot again and cannot rely on what held during binding.
    state->m_LeafInfoArray.Get()[0].m_IndexOffset = 99; // no such clip slot
    rig.Step(0.25f);
    ExpectOutput(rig, {-1, -2, -3}, "slot past the clips");
    // The record of the step before must not remain once the state has no clip to play.
    EXPECT_EQ(rig.m_Workspace->m_ClipPlayCount, 0u);
}
TEST(ControllerEvaluation, ALoopBlendedClipMeetsItsStartAtItsEnd)
{
    EvaluationRig rig;
    AddClips(rig);
    // Set on the rig's clip before Bind, so that it is in place when the controller is bound.
    rig.m_Clips[kRamp]->m_LoopBlend = true;
    rig.AddStateMachine(1);
    rig.AddState(0, 10, {kRamp});
    rig.AddLayer(0, 0);
    rig.Bind(false);
    // The ramp 1 + 4x gets (start − stop)·x = −4x added: it holds its start value.
    for (int frame = 0; frame < 6; ++frame)
    {
        // Six steps of 0.2 s reach 1.2 s, so the loop's end is passed as well. At x = 0.8 the ramp
        // gives 4.2 and the correction −3.2, which is again 1.
        rig.Step(0.2f);
        ExpectOutput(rig, {1, -2, -3}, "loop blend frame " + std::to_string(frame));
    }
}

TEST(ControllerEvaluation, ClipPlayRecordsOfEnteredAndLeftStatesCoverTheirWholeInterval)
{
    EvaluationRig rig;
    AddClips(rig);
    rig.m_Clips[kOver]->m_LoopTime = false;
    rig.m_Clips[kOver]->m_StopTime = 2.0f; // B's clip: 2 s, not looping
    rig.AddStateMachine(1);
    rig.AddState(0, 10, {kBase});
    rig.AddState(0, 20, {kOver});
    rig.AddTransition(0, 0, 1, {If(kGo)})->m_TransitionDuration = 0.25f;
    rig.AddLayer(0, 0);
    rig.Bind(false);
    rig.SetBool(kGo, true);
    rig.Step(0.1f); // A at 0.1: the transition starts there
    rig.SetBool(kGo, false);
    ASSERT_EQ(rig.m_Workspace->m_ClipPlayCount, 2u);
    // B entered at exactly 0 without looping: its interval starts a step before its end.
    const ClipPlayRecord& entered = rig.m_Workspace->m_ClipPlays[1];
    EXPECT_EQ(entered.m_ClipIndex, uint32_t(kOver));
    EXPECT_EQ(entered.m_Time, 0.0f);
    // A step of 0.1 s is 0.05 of the 2 s clip. Going back that far from 0 wraps to 0.95, which is
    // 1.9 s.
    EXPECT_NEAR(entered.m_PreviousTime, (1.0f - 0.1f / 2.0f) * 2.0f, 1e-5f);
    rig.Step(0.1f);
    rig.Step(0.1f);
    rig.Step(0.1f); // 0.4 a frame: complete in the third
    ASSERT_EQ(rig.Machine().m_CurrentStateIndex, 1u);
    // A, left, ends where the transition ended: its start time plus its duration.
    const ClipPlayRecord& left = rig.m_Workspace->m_ClipPlays[0];
    EXPECT_EQ(left.m_ClipIndex, uint32_t(kBase));
    // The three steps take the state's time to 0.4 s, but the transition was already over at 0.1 +
    // 0.25 = 0.35 s, so the interval of the state left ends there and starts at 0.3 s, where the
    // last step ended.
    EXPECT_NEAR(left.m_Time, 0.1f + 0.25f, 1e-6f);
    EXPECT_NEAR(left.m_PreviousTime, 0.3f, 1e-6f);
    // The state no longer adds to the output, yet its record is still made, so that the piece from
    // 0.3 to 0.35 s is not lost.
    EXPECT_EQ(left.m_Weight, 0.0f);
}

TEST(ControllerEvaluation, HostileTimesParametersAndWeightsStayInsideTheArraysAndKeepTimesNumbers)
{
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities, values far beyond any clip length, zero, a plain fraction and a
    // negative number; the 8 in the calls below is the length of this list.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f, 0.0f, 0.5f, -3.0f};
    AnimationMemoryList memory;
    // The shared test controller: leaves in clip slot 4, a synchronised additive layer, selectors.
    EXPECT_TRUE(EvaluateWithHostileInputs(*MakeTestController(memory), values, 8, 32));
    // A second graph for what this file's rig can set up: a motion set without a clip, a state
    // that does not write defaults, an any-state transition leading back to the first state, and a
    // synchronised layer that affects the timing.
    EvaluationRig rig;
    AddClips(rig);
    rig.AddStateMachine(2);
    rig.AddState(0, 10, {kBase, kOver});
    rig.AddState(0, 20, {kNoSlot, kRamp})->m_WriteDefaultValues = false;
    rig.AddTransition(0, 0, 1, {If(kGo)})->m_TransitionDuration = 0.5f;
    rig.AddTransition(0, kNoControllerIndex, 0, {If(kAny)})->m_InterruptionSource = kInterruptionSource;
    rig.AddLayer(0, 0);
    rig.AddLayer(0, 1)->m_SyncedLayerAffectsTiming = true;
    rig.Bind(false);
    EXPECT_TRUE(EvaluateWithHostileInputs(*rig.m_Controller, values, 8, 32));
}
} // namespace ControllerEvaluationTest
