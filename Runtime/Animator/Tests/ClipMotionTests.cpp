// A clip's sampling through an Animator's clip memory against sampling each curve on its own, and
// a generic clip's root motion: displacements and velocities across loop wraps, backwards and at
// any speed, rotations, root curves laid on the ground with the loop-blend switches, and root
// motion through the layers. Expected values are computed here from the clips' curves.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/ClipMotion.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/MotionBlend.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Tests/EvaluationRig.h"

namespace ClipMotionTest
{
typedef AnimationCurve::Keyframe Key;

AnimationCurve Curve(const std::vector<Key>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

AnimationCurve Line(float from, float to, float length = 1.0f)
{
    const float slope = (to - from) / length;
    return Curve({Key(0.0f, from, slope, slope), Key(length, to, slope, slope)});
}

TEST(ClipSamplingMemory, SamplesEveryKindOfCurveAsEachCurveOnItsOwn)
{
    AnimationMemoryList memory;
    const AnimationCurve a = Curve({Key(0, 0, 0, 1), Key(0.5f, 2, 3, -1), Key(2, 1, 0, 0)});
    const AnimationCurve b = Curve({Key(0.25f, 5, 0, 0), Key(1, -5, 2, 2)});
    const AnimationCurve c = Line(1, 3, 2);
    ClipCurveSources sources;
    sources.streamed = {&a, &b};
    sources.dense = {&c, &a};
    sources.sampleRate = 8.0f;
    sources.constants = {7.5f, -1.0f};
    const Clip& clip = *BuildClip(memory, sources);
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    // Every curve, and only those before the constant ones.
    for (uint32_t count : {6u, 4u, 100u})
    {
        ClipSamplingMemory* sampling = CreateClipSamplingMemory(clip, count, allocator);
        ASSERT_NE(sampling, nullptr);
        EXPECT_EQ(sampling->m_CurveCount, std::min(count, 6u));
        EXPECT_EQ(sampling->m_ConstantCurveCount, 2u);
        StreamedClipCache reference;
        CreateStreamedClipCache(clip, memory, reference);
        std::vector<float> times;
        for (float t = -0.25f; t <= 2.5f; t += 0.1f)
            times.push_back(t);
        times.insert(times.end(), {0.5f, 0.2f, 0.2f, 2.0f, 0.0f}); // backwards, repeated
        for (float t : times)
        {
            float buffer[7];
            std::fill(buffer, buffer + 7, 1234.0f);
            SampleClipWithMemory(clip, *sampling, t, buffer);
            for (uint32_t k = 0; k < sampling->m_CurveCount; ++k)
                EXPECT_EQ(buffer[k], SampleClipCurve(clip, reference, k, t)) << count << " curve " << k << " at " << t;
            for (uint32_t k = sampling->m_CurveCount; k < 7; ++k)
                EXPECT_EQ(buffer[k], 1234.0f) << count << " wrote past its curves at " << k;
        }
        DestroyClipSamplingMemory(sampling, allocator);
    }
}

// A looping clip of 1 s whose motion curves move it along x (0 to 2) and, optionally, turn it
// about y (the rotation's y from 0 to 0.5, w 1 before normalising).
struct MotionClip
{
    AnimationMemoryList memory;
    AnimationCurve x = Line(0.0f, 2.0f), turn = Line(0.0f, 0.5f);
    ClipMuscleConstant& clip = *ClipMuscleConstantCreate(memory);
    InstanceMemoryHeapAllocator allocator{kMemAnimation};
    ClipSamplingMemory* sampling = nullptr;

    explicit MotionClip(bool turning, int firstCurveName = 0)
    {
        ClipCurveSources sources;
        sources.streamed = {&x, &turn};
        clip.m_Clip.Set(BuildClip(memory, sources));
        clip.m_LoopTime = true;
        ValueDelta* deltas = AnimationMemoryListNew<ValueDelta>(memory, 2);
        deltas[0] = ValueDelta{0.0f, 2.0f};
        deltas[1] = ValueDelta{0.0f, 0.5f};
        clip.m_ValueArrayDelta.count = 2;
        clip.m_ValueArrayDelta.data.Set(deltas);
        clip.m_IndexArray[firstCurveName] = 0; // translation x
        if (turning)
            clip.m_IndexArray[firstCurveName + 4] = 1; // rotation y
        sampling = CreateClipSamplingMemory(*clip.m_Clip, 2, allocator);
    }
    ~MotionClip() { DestroyClipSamplingMemory(sampling, allocator); }

    MotionOutput Run(float previous, float time, float timeScale = 1.0f)
    {
        MotionOutput output;
        GenericClipMotion(clip, ClipMotionInput{time, previous, timeScale, 0.0f}, output, *sampling);
        return output;
    }
};

TEST(ClipMotion, DisplacementsCrossLoopWrapsForwardsAndBackwards)
{
    const struct
    {
        float previous, time, timeScale;
        bool loop;
        float displacement, deltaTime;
    } cases[] = {
        {0.2f, 0.4f, 1.0f, true, 0.4f, 0.2f},
        {0.9f, 1.1f, 1.0f, true, 0.2f + 0.2f, 0.2f},            // to the stop, then from the start
        {0.9f, 3.1f, 1.0f, true, 0.2f + 2 * 2.0f + 0.2f, 2.2f}, // and two whole cycles
        {0.9f, 1.1f, -1.0f, true, -0.2f - 0.2f, 0.2f},          // backwards from 0.1 past the start
        {0.2f, 0.4f, 2.0f, true, 0.4f, 0.1f},                   // twice as fast: half the seconds
        {0.2f, 0.4f, 0.0f, true, 0.4f, 0.0f},                   // no seconds: no velocity
        {0.9f, 1.1f, 1.0f, false, 2.0f - 1.8f, 0.2f},           // clamped at the stop
        {0.5f, 0.5f, 1.0f, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        MotionClip motion(false);
        motion.clip.m_LoopTime = c.loop;
        const MotionOutput output = motion.Run(c.previous, c.time, c.timeScale);
        const std::string label = std::to_string(c.previous) + " to " + std::to_string(c.time);
        EXPECT_NEAR(output.m_DeltaTime, c.deltaTime, 1e-5f) << label;
        const float expected = c.deltaTime == 0.0f ? 0.0f : c.displacement / c.deltaTime;
        EXPECT_NEAR(output.m_Velocity.x, expected, 1e-3f) << label;
        EXPECT_EQ(output.m_Velocity.y, 0.0f) << label;
        EXPECT_EQ(output.m_AngularVelocity.y, 0.0f) << label;
        EXPECT_EQ(output.m_MotionStopX.t.x, 2.0f) << label;
    }
}

TEST(ClipMotion, ATurningClipMovesInItsPreviousFrameAndTurnsByTheAngleBetween)
{
    MotionClip motion(true);
    const float previous = 0.2f, time = 0.6f;
    const MotionOutput output = motion.Run(previous, time);
    const double angleBefore = 2.0 * std::atan(0.5 * previous), angleNow = 2.0 * std::atan(0.5 * time);
    const double dt = time - previous;
    // The turn's angle from its half angle's sine, with the polynomial arcsine rotation vectors use.
    const double f = std::sin((angleNow - angleBefore) / 2.0);
    const double arcsine = 1.57046 - std::sqrt(1.0 - f) * (1.57046 - 0.202755 * f + 0.0472596 * f * f);
    EXPECT_NEAR(output.m_AngularVelocity.y, 2.0 * arcsine / dt, 1e-3);
    EXPECT_NEAR(output.m_AngularVelocity.x, 0.0, 1e-6);
    // The move along x seen from the previous transform, turned by −angleBefore about y.
    const double move = 2.0 * (time - previous);
    EXPECT_NEAR(output.m_Velocity.x, move * std::cos(angleBefore) / dt, 2e-3);
    EXPECT_NEAR(output.m_Velocity.z, move * std::sin(angleBefore) / dt, 2e-3);
    EXPECT_NEAR(output.m_MotionX.t.x, 2.0 * time, 1e-5);
}

TEST(ClipMotion, RootCurvesLieOnTheGroundAndTheLoopBlendSwitchesStopTheirParts)
{
    const struct
    {
        bool orientation, positionY, positionXZ;
    } cases[] = {{false, false, false}, {true, false, false}, {false, false, true}, {true, true, true}};
    for (const auto& c : cases)
    {
        MotionClip motion(true, 7); // the root curves
        motion.clip.m_LoopBlendOrientation = c.orientation;
        motion.clip.m_LoopBlendPositionY = c.positionY;
        motion.clip.m_LoopBlendPositionXZ = c.positionXZ;
        const MotionOutput output = motion.Run(0.2f, 0.6f);
        const std::string label = std::to_string(c.orientation) + std::to_string(c.positionXZ);
        EXPECT_EQ(output.m_AngularVelocity.y == 0.0f, c.orientation) << label;
        EXPECT_EQ(output.m_Velocity.x == 0.0f && output.m_Velocity.z == 0.0f, c.positionXZ) << label;
        EXPECT_EQ(output.m_Velocity.y, 0.0f) << label;
    }

    // A quarter turn of orientation offset turns the rotations, not the translations.
    MotionClip offset(false, 7);
    offset.clip.m_OrientationOffsetY = 90.0f;
    const MotionOutput output = offset.Run(0.2f, 0.6f);
    EXPECT_NEAR(output.m_MotionX.t.x, 1.2f, 1e-5f);
    EXPECT_NEAR(output.m_MotionX.q.y, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(output.m_MotionX.q.w, std::sqrt(0.5f), 1e-3f);
}

TEST(ClipMotion, AClipWithoutMotionOrRootCurvesStaysStill)
{
    MotionClip still(false, 20); // a curve of the goals only
    const MotionOutput output = still.Run(0.2f, 0.6f);
    EXPECT_EQ(output.m_DeltaTime, 0.0f);
    EXPECT_EQ(output.m_Velocity.x, 0.0f);
    EXPECT_EQ(output.m_MotionX.t.x, 0.0f);
    EXPECT_EQ(output.m_MotionX.q.w, 1.0f);
}

TEST(ClipMotion, LayersBlendRootMotionByWeightAndAdditiveLayersBringNone)
{
    for (int mode : {0, 1})
    {
        EvaluationRig rig;
        rig.AddClip(RigClip{1.0f, true, {Line(0, 2)}, {0}});
        rig.AddClip(RigClip{1.0f, true, {Line(0, 4)}, {0}});
        rig.m_Clips[0]->m_IndexArray[0] = 0;
        rig.m_Clips[1]->m_IndexArray[0] = 0;
        rig.AddStateMachine(1);
        rig.AddStateMachine(1);
        rig.AddState(0, 10, {0});
        rig.AddState(1, 20, {1});
        rig.AddLayer(0, 0);
        LayerConstant* second = rig.AddLayer(1, 0);
        second->m_DefaultWeight = 0.5f;
        second->m_LayerBlendingMode = mode;
        rig.Bind(true);
        rig.Step(0.25f);
        const MotionOutput& output = *rig.m_Output.m_MotionOutput;
        EXPECT_EQ(output.m_DeltaTime, 0.25f);
        EXPECT_NEAR(output.m_Velocity.x, mode == 1 ? 2.0f : 2.0f + (4.0f - 2.0f) * 0.5f, 1e-4f) << mode;
    }
}
TEST(MotionBlend, WeightsShortOfOneTurnTowardNoMotionAndTheBodyMaskPicksTheHumanParts)
{
    MotionOutput a, b;
    a.m_Velocity = float4{2, 0, 0, 0};
    b.m_Velocity = float4{0, 0, 4, 0};
    a.m_GravityWeight = 1.0f;
    b.m_GravityWeight = 0.0f;
    a.m_MotionX.q = float4{0, 1, 0, 0};  // a half turn
    b.m_MotionX.q = float4{0, -1, 0, 0}; // the same half turn, other sign
    a.m_PrevLeftFootX.t = b.m_PrevLeftFootX.t = float4{1, 0, 0, 0};
    a.m_PrevRightFootX.t = b.m_PrevRightFootX.t = float4{5, 0, 0, 0};
    const MotionOutput* sources[] = {&a, &b};
    const float weights[] = {0.25f, 0.25f};
    const HumanPoseMask leftFootOnly{0u, 1u << (53 - 32)};
    MotionOutput blend;
    BlendMotionOutputs(blend, sources, weights, 2, true, true, leftFootOnly);
    EXPECT_FLOAT_EQ(blend.m_Velocity.x, 0.5f);
    EXPECT_FLOAT_EQ(blend.m_Velocity.z, 1.0f);
    EXPECT_FLOAT_EQ(blend.m_GravityWeight, 0.5f); // an average of the weights
    // Half the weight on a half turn (signs aligned), half on the identity: a quarter turn.
    const float4 expected = NormalizeFast(float4{0, 0.5f, 0, 0.5f});
    EXPECT_NEAR(blend.m_MotionX.q.y, expected.y, 1e-4f);
    EXPECT_NEAR(blend.m_MotionX.q.w, expected.w, 1e-4f);
    EXPECT_NEAR(blend.m_PrevLeftFootX.t.x, 0.5f, 1e-6f);
    EXPECT_EQ(blend.m_PrevRightFootX.t.x, 0.0f); // its bit is off: left as it was

    MotionOutput copy;
    CopyMotionOutput(copy, a, false, true, leftFootOnly);
    EXPECT_EQ(copy.m_PrevLeftFootX.t.x, 1.0f);
    EXPECT_EQ(copy.m_PrevRightFootX.t.x, 0.0f);
    EXPECT_EQ(copy.m_Velocity.x, 0.0f); // without the root bit the velocities stay
    MotionOutput lerp = b;
    LerpMotionOutput(lerp, a, 0.5f, true, false, leftFootOnly);
    EXPECT_FLOAT_EQ(lerp.m_Velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(lerp.m_GravityWeight, 0.5f);
    EXPECT_NEAR(std::fabs(lerp.m_MotionX.q.y), 1.0f, 1e-4f); // the nearer hemisphere: still a half turn
    EXPECT_FALSE(HumanPoseMaskBit(HumanPoseMask{~0u, ~0u}, 59));
}

TEST(RootMotion, AClipsVelocitiesRebuildItsDisplacementAndMoveTheRootInItsOwnSpace)
{
    // A turning clip's displacement back from its velocities: the same turn and move.
    MotionClip motion(true);
    const MotionOutput output = motion.Run(0.2f, 0.6f);
    const xform displacement = MotionDisplacement(output);
    const double angleBefore = 2.0 * std::atan(0.5 * 0.2), angleNow = 2.0 * std::atan(0.5 * 0.6);
    const double turn = angleNow - angleBefore, move = 2.0 * 0.4;
    EXPECT_NEAR(displacement.q.y, std::sin(turn / 2), 2e-3);
    EXPECT_NEAR(displacement.q.w, std::cos(turn / 2), 2e-3);
    EXPECT_NEAR(displacement.t.x, move * std::cos(angleBefore), 2e-3);
    EXPECT_NEAR(displacement.t.z, move * std::sin(angleBefore), 2e-3);

    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    AvatarMemory* avatar = CreateAvatarMemory(allocator);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->m_PivotWeight, 0.5f);
    EXPECT_TRUE(avatar->m_FirstEval);
    EXPECT_EQ(avatar->m_AvatarX.q.w, 1.0f);
    // 2 units a second along x, a quarter turn a second about y, for a second, twice, at scale 3.
    MotionOutput step;
    step.m_DeltaTime = 1.0f;
    step.m_Velocity = float4{2, 0, 0, 0};
    step.m_AngularVelocity = float4{0, 1.5707964f, 0, 0};
    ApplyRootMotionToAvatarX(step, 3.0f, *avatar);
    ApplyRootMotionToAvatarX(step, 3.0f, *avatar);
    // The second move is turned by the first quarter turn: +x becomes −z.
    EXPECT_NEAR(avatar->m_AvatarX.t.x, 6.0f, 2e-3f);
    EXPECT_NEAR(avatar->m_AvatarX.t.z, -6.0f, 2e-3f);
    EXPECT_NEAR(std::fabs(avatar->m_AvatarX.q.y), 1.0f, 2e-3f); // a half turn
    EXPECT_EQ(RotationFromVector(float4{}).w, 1.0f);
    allocator.Deallocate(avatar);
}

} // namespace ClipMotionTest
