// A humanoid clip's root motion: a walking clip whose body moves 2 units a second along z while its
// left foot stays planted and its right foot swings forward at 4 units a second. Expected values
// are computed here from those curves: the displacement over a frame and across the loop's wrap,
// the pose kept in place relative to the motion, the previous feet, the foot speeds, the
// import switches that keep the body's height, heading or place in the pose, mirroring, the
// target transform, the feet pivot the layers' output gives, and an additive layer's mirrored clip.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/FeetPass.h"
#include "Runtime/Animator/Evaluation/HumanClipMotion.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Tests/EvaluationRig.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"

namespace HumanClipMotionTest
{
typedef AnimationCurve::Keyframe Key;

AnimationCurve Line(float from, float to)
{
    const float slope = to - from;
    const Key keys[] = {Key(0.0f, from, slope, slope), Key(1.0f, to, slope, slope)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}

// The walk over one looping second: body z = 2t at height 1; the feet one unit below it, the
// left at z = 1 in the clip's space (1 - 2t from the body), the right at z = 4t - 1 (2t - 1 from
// the body); optionally the body turning (rotation y from 0 to turnY, w 1 before normalising).
float BodyZ(float t) { return 2.0f * t; }
float LeftFootZ(float t) { return 1.0f - 2.0f * t; }
float RightFootZ(float t) { return 2.0f * t - 1.0f; }

constexpr int kCurveCount = 8;

void AddWalkClip(EvaluationRig& rig, float turnY = 0.0f)
{
    rig.AddClip(RigClip{
        1.0f,
        true,
        {Line(1, 1), Line(0, 2), Line(1, -1), Line(-1, 1), Line(-1, -1), Line(-1, -1), Line(0, turnY), Line(0, 2)},
        {}});
    ClipMuscleConstant& clip = *rig.m_Clips.back();
    clip.m_IndexArray[8] = 0;  // body y
    clip.m_IndexArray[9] = 1;  // body z
    clip.m_IndexArray[16] = 2; // left foot z
    clip.m_IndexArray[23] = 3; // right foot z
    clip.m_IndexArray[15] = 4; // left foot y
    clip.m_IndexArray[22] = 5; // right foot y
    clip.m_IndexArray[11] = 6; // body rotation y
    // Curve 7 (z from 0 to 2) serves as a motion curve where a case asks for one.
    clip.m_StartX.t = float4{0, 1, 0, 0};
    clip.m_LeftFootStartX.t = float4{0, -1, LeftFootZ(0), 0};
    clip.m_RightFootStartX.t = float4{0, -1, RightFootZ(0), 0};
    // From the stop back to the start: the body 2 units back, the feet as far as they moved.
    clip.m_DeltaPose.m_RootX.t = float4{0, 0, -BodyZ(1), 0};
    clip.m_DeltaPose.m_GoalArray[0].m_X.t = float4{0, 0, LeftFootZ(0) - LeftFootZ(1), 0};
    clip.m_DeltaPose.m_GoalArray[1].m_X.t = float4{0, 0, RightFootZ(0) - RightFootZ(1), 0};
}

struct WalkClip
{
    EvaluationRig rig;
    ClipMuscleConstant* clip = nullptr;
    ClipSamplingMemory* sampling = nullptr;
    HumanPose pose;

    explicit WalkClip(float turnY = 0.0f)
    {
        AddWalkClip(rig, turnY);
        clip = rig.m_Clips.back();
        sampling = CreateClipSamplingMemory(*clip->m_Clip, kCurveCount, rig.m_Allocator);
    }
    ~WalkClip() { DestroyClipSamplingMemory(sampling, rig.m_Allocator); }

    MotionOutput Run(float previous, float time, float timeScale = 1.0f, bool mirror = false, int targetIndex = 0,
                     float targetTime = 1.0f)
    {
        MotionOutput output;
        const HumanClipMotionInput input{ClipMotionInput{time, previous, timeScale, 0.0f}, mirror, targetIndex,
                                         targetTime};
        HumanClipPreviousTransforms(*clip, input.times, output, *sampling);
        float buffer[kCurveCount];
        SampleClipWithMemory(*clip->m_Clip, *sampling, time - std::floor(time), buffer);
        HumanClipMotion(*clip, input, buffer, kCurveCount, output, pose, *sampling);
        return output;
    }
};

TEST(HumanClipMotion, AWalkMovesTheRootByItsBodyWhileThePoseStaysInPlace)
{
    const struct
    {
        float previous, time, timeScale;
        float displacement, deltaTime;
    } cases[] = {
        {0.2f, 0.3f, 1.0f, BodyZ(0.3f) - BodyZ(0.2f), 0.1f},
        {0.9f, 1.1f, 1.0f, (BodyZ(1) - BodyZ(0.9f)) + (BodyZ(0.1f) - BodyZ(0)), 0.2f}, // to the stop, from the start
        {0.2f, 0.3f, 0.5f, BodyZ(0.3f) - BodyZ(0.2f), 0.2f},                           // slower: more seconds
        {0.2f, 0.3f, 0.0f, 0.0f, 0.0f},                                                // no seconds, no velocity
    };
    for (const auto& c : cases)
    {
        const std::string label = std::to_string(c.previous) + " to " + std::to_string(c.time);
        WalkClip walk;
        const MotionOutput output = walk.Run(c.previous, c.time, c.timeScale);
        EXPECT_NEAR(output.m_DeltaTime, c.deltaTime, 1e-5f) << label;
        EXPECT_NEAR(output.m_Velocity.z, c.deltaTime == 0.0f ? 0.0f : c.displacement / c.deltaTime, 1e-3f) << label;
        EXPECT_NEAR(output.m_Velocity.x, 0.0f, 1e-5f) << label;
        EXPECT_NEAR(output.m_Velocity.y, 0.0f, 1e-5f) << label;
        EXPECT_NEAR(output.m_AngularVelocity.y, 0.0f, 1e-5f) << label;

        // The motion carries the body along the ground; the body keeps its height at the start (the
        // clip's default) and the pose walks in place.
        const float x = c.time - std::floor(c.time), x0 = c.previous - std::floor(c.previous);
        EXPECT_NEAR(output.m_MotionX.t.z, BodyZ(x), 1e-5f) << label;
        EXPECT_NEAR(walk.pose.m_RootX.t.y, 1.0f, 1e-5f) << label;
        EXPECT_NEAR(walk.pose.m_RootX.t.z, 0.0f, 1e-5f) << label;
        EXPECT_NEAR(walk.pose.m_GoalArray[0].m_X.t.z, LeftFootZ(x), 1e-5f) << label;
        EXPECT_NEAR(walk.pose.m_GoalArray[1].m_X.t.y, 0.0f, 1e-5f) << label; // on the ground
        EXPECT_NEAR(output.m_PrevLeftFootX.t.z, LeftFootZ(x0), 1e-5f) << label;
        EXPECT_NEAR(output.m_PrevRightFootX.t.z, RightFootZ(x0), 1e-5f) << label;
        EXPECT_EQ(output.m_PivotXZWeight, 1.0f) << label;
        // Without target matching the target is the clip's stop, seen from the current motion.
        EXPECT_NEAR(output.m_TargetX.t.z, BodyZ(1) - BodyZ(x), 1e-5f) << label;
    }
}

TEST(HumanClipMotion, FootSpeedsFollowEachFootCarriedByTheDisplacement)
{
    WalkClip walk;
    const float previous = 0.2f, time = 0.3f, dt = time - previous;
    const MotionOutput output = walk.Run(previous, time);
    float speeds[4];
    ClipFootSpeeds(output, walk.pose, speeds);
    // Each foot's place in the clip's space at both times; the body's move joins them.
    auto speed = [&](float (*foot)(float)) {
        return std::fabs((BodyZ(time) + foot(time)) - (BodyZ(previous) + foot(previous))) / dt;
    };
    EXPECT_NEAR(speeds[0], speed(LeftFootZ), 1e-3f); // planted: 0
    EXPECT_NEAR(speeds[2], speed(RightFootZ), 1e-3f);
    EXPECT_NEAR(speeds[2], 4.0f, 1e-3f);
    EXPECT_NEAR(speeds[1], 0.0f, 1e-5f);
    EXPECT_NEAR(speeds[3], 0.0f, 1e-5f);

    MotionOutput still = output;
    still.m_DeltaTime = 0.0f;
    ClipFootSpeeds(still, walk.pose, speeds);
    EXPECT_EQ(speeds[2], 0.0f);
}

TEST(HumanClipMotion, ImportSwitchesKeepTheBodysHeightHeadingOrPlaceInThePose)
{
    const struct
    {
        const char* name;
        bool blendOrientation, blendY, blendXZ, keepY, heightFromFeet, motionCurves;
        float bodyY;
        bool still;
        float pivotWeight;
    } cases[] = {
        {"none (the height goes to the motion)", false, false, false, false, false, false, 0.0f, false, 1.0f},
        {"height kept from the start", false, true, false, true, false, false, 1.0f, false, 1.0f},
        {"height from the feet", false, false, false, false, true, false, 1.0f, false, 1.0f},
        {"all in the pose", true, true, true, false, false, false, 0.0f, true, 0.0f},
        // Motion curves move the root as they are; the body stands on them.
        {"motion curves", true, true, true, false, false, true, 1.0f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        WalkClip walk;
        ClipMuscleConstant& clip = *walk.clip;
        clip.m_LoopBlendOrientation = c.blendOrientation;
        clip.m_LoopBlendPositionY = c.blendY;
        clip.m_LoopBlendPositionXZ = c.blendXZ;
        clip.m_KeepOriginalPositionY = c.keepY;
        clip.m_HeightFromFeet = c.heightFromFeet;
        if (c.motionCurves)
            clip.m_IndexArray[2] = 7; // motion z
        const MotionOutput output = walk.Run(0.2f, 0.3f);
        EXPECT_NEAR(walk.pose.m_RootX.t.y, c.bodyY, 1e-5f) << c.name;
        EXPECT_EQ(output.m_Velocity.z == 0.0f && output.m_AngularVelocity.y == 0.0f, c.still) << c.name;
        EXPECT_EQ(output.m_PivotXZWeight, c.pivotWeight) << c.name;
    }
}

TEST(HumanClipMotion, ALoopBlendedClipSpreadsItsStopToStartDifferenceOverTheCycle)
{
    // The feet's way back from the stop to the start, added by the normalized time, meets the
    // start at the stop: here the feet stay where they start.
    for (float time : {0.3f, 0.99f, 1.25f})
    {
        WalkClip walk;
        walk.clip->m_LoopBlend = true;
        const float previous = time - 0.1f;
        const float x = time - std::floor(time), x0 = previous - std::floor(previous);
        const MotionOutput output = walk.Run(previous, time);
        const float leftBack = LeftFootZ(0) - LeftFootZ(1), rightBack = RightFootZ(0) - RightFootZ(1);
        const std::string label = std::to_string(time);
        EXPECT_NEAR(walk.pose.m_GoalArray[0].m_X.t.z, LeftFootZ(x) + leftBack * x, 1e-4f) << label;
        EXPECT_NEAR(walk.pose.m_GoalArray[0].m_X.t.z, LeftFootZ(0), 1e-4f) << label;
        EXPECT_NEAR(walk.pose.m_GoalArray[1].m_X.t.z, RightFootZ(x) + rightBack * x, 1e-4f) << label;
        EXPECT_NEAR(walk.pose.m_GoalArray[1].m_X.t.z, RightFootZ(0), 1e-4f) << label;
        EXPECT_NEAR(output.m_PrevLeftFootX.t.z, LeftFootZ(x0) + leftBack * x0, 1e-4f) << label;
        // The body's motion is the same as without the blend.
        EXPECT_NEAR(output.m_Velocity.z, 2.0f, 1e-3f) << label;
    }
}

TEST(HumanClipMotion, AMirroredClipTurnsTheOtherWayAndExchangesItsFeet)
{
    WalkClip walk(0.5f);
    const MotionOutput plain = walk.Run(0.2f, 0.3f);
    const MotionOutput mirrored = walk.Run(0.2f, 0.3f, 1.0f, true);
    EXPECT_GT(plain.m_AngularVelocity.y, 0.1f);
    EXPECT_NEAR(mirrored.m_AngularVelocity.y, -plain.m_AngularVelocity.y, 1e-5f);
    EXPECT_NEAR(mirrored.m_Velocity.z, plain.m_Velocity.z, 1e-5f);
    EXPECT_NEAR(mirrored.m_Velocity.x, -plain.m_Velocity.x, 1e-5f);
    // The right foot's previous place is the mirrored left foot's.
    EXPECT_NEAR(mirrored.m_PrevLeftFootX.t.z, plain.m_PrevRightFootX.t.z, 1e-5f);
    EXPECT_NEAR(mirrored.m_PrevRightFootX.t.z, plain.m_PrevLeftFootX.t.z, 1e-5f);
    EXPECT_NEAR(mirrored.m_PrevLeftFootX.t.x, -plain.m_PrevRightFootX.t.x, 1e-5f);
}

TEST(HumanClipMotion, TheTargetIsTheRequestedPartAtTheTargetTimeSeenFromTheCurrentMotion)
{
    const float now = 0.3f, target = 0.5f;
    const struct
    {
        int index;
        float time, y, z;
    } cases[] = {
        {0, 1.0f, 0.0f, BodyZ(1) - BodyZ(now)},                            // the stop
        {0, target, 0.0f, BodyZ(target) - BodyZ(now)},                     // the motion then
        {1, target, 1.0f, BodyZ(target) - BodyZ(now)},                     // the body then, above the motion
        {2, target, 0.0f, BodyZ(target) + LeftFootZ(target) - BodyZ(now)}, // the left foot then, on the ground
        {3, target, 0.0f, BodyZ(target) + RightFootZ(target) - BodyZ(now)},
    };
    for (const auto& c : cases)
    {
        WalkClip walk;
        const MotionOutput output = walk.Run(0.2f, now, 1.0f, false, c.index, c.time);
        const std::string label = std::to_string(c.index) + " at " + std::to_string(c.time);
        EXPECT_NEAR(output.m_TargetX.t.y, c.y, 1e-4f) << label;
        EXPECT_NEAR(output.m_TargetX.t.z, c.z, 1e-4f) << label;
    }
}

TEST(HumanClipMotion, WithHeightFromTheFeetTheStopTargetStandsOnTheHigherFoot)
{
    // The right foot half a unit higher at the start, so at the stop; the left on the ground.
    WalkClip walk;
    walk.clip->m_HeightFromFeet = true;
    walk.clip->m_RightFootStartX.t.y = -0.5f;
    const MotionOutput output = walk.Run(0.2f, 0.3f);
    // The current motion is on the ground (the lowest foot); the stop at the higher foot.
    EXPECT_NEAR(output.m_MotionX.t.y, 0.0f, 1e-5f);
    EXPECT_NEAR(output.m_TargetX.t.y, 0.5f, 1e-5f);
    EXPECT_NEAR(output.m_TargetX.t.z, BodyZ(1) - BodyZ(0.3f), 1e-5f);
}

TEST(HumanClipMotion, AnAdditiveLayerAddsItsClipsChangeSinceTheStartMirroredAsItsLeafIs)
{
    constexpr int kLeftKnee = 21, kRightKnee = 29; // the lower legs' stretch
    HumanoidRig humanoid;
    AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(&humanoid.skeleton);
    avatar.m_Human.Set(&humanoid.human);
    EvaluationRig rig;
    rig.SetParameters({});
    // The base layer holds the left knee at 0.1; the additive one bends it from 0.3 to 0.7 over
    // the second, played mirrored: its change lands on the right knee.
    rig.AddClip(RigClip{1.0f, true, {Line(0.1f, 0.1f)}, {}});
    rig.AddClip(RigClip{1.0f, true, {Line(0.3f, 0.7f)}, {}});
    rig.m_Clips[0]->m_IndexArray[42 + kLeftKnee] = 0;
    rig.m_Clips[1]->m_IndexArray[42 + kLeftKnee] = 0;
    rig.AddStateMachine(1);
    rig.AddStateMachine(1);
    rig.AddState(0, 10, {0});
    rig.AddState(1, 20, {1})->m_Mirror = true;
    rig.AddLayer(0, 0);
    LayerConstant* additive = rig.AddLayer(1, 0);
    additive->m_LayerBlendingMode = 1;
    additive->m_DefaultWeight = 1.0f;
    for (LayerConstant* layer : rig.m_Layers)
        layer->m_BodyMask = HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu};
    rig.Bind(true);
    HumanEvaluation* human = CreateHumanEvaluation(avatar, rig.m_Allocator);
    ASSERT_NE(human, nullptr);
    ASSERT_TRUE(CreateHumanLayerScratch(*human, rig.m_Workspace->m_BlendSlotCapacity, rig.m_Allocator));
    rig.m_Human = human;
    rig.Step(0.25f);
    const float t = rig.MachineOutput(1).m_Current.m_NormalizedTime;
    EXPECT_GT(t, 0.0f);
    // A mirrored state plays its clips half a cycle on (the other foot leads).
    const float x = t + 0.5f - std::floor(t + 0.5f);
    const HumanPose& pose = *human->m_EvaluatedPose;
    EXPECT_NEAR(pose.m_DoFArray[kLeftKnee], 0.1f, 1e-4f);
    EXPECT_NEAR(pose.m_DoFArray[kRightKnee], 0.4f * x, 1e-4f);
    // Only the base layer moves the root.
    EXPECT_NEAR(rig.m_Output.m_MotionOutput->m_Velocity.z, 0.0f, 1e-6f);
    rig.m_Human = nullptr;
    DestroyHumanEvaluation(human, rig.m_Allocator);
}

TEST(HumanClipMotion, TheLayersGiveFootSpeedsPreviousFeetAndAFeetPivotOnThePlantedFoot)
{
    HumanoidRig humanoid;
    AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(&humanoid.skeleton);
    avatar.m_Human.Set(&humanoid.human);
    EvaluationRig rig;
    rig.SetParameters({});
    AddWalkClip(rig);
    rig.AddStateMachine(1);
    rig.AddState(0, 10, {0});
    rig.AddLayer(0, 0)->m_BodyMask = HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu};
    rig.Bind(true);
    HumanEvaluation* human = CreateHumanEvaluation(avatar, rig.m_Allocator);
    ASSERT_NE(human, nullptr);
    ASSERT_TRUE(CreateHumanLayerScratch(*human, rig.m_Workspace->m_BlendSlotCapacity, rig.m_Allocator));
    rig.m_Human = human;
    rig.m_Input.m_StabilizeFeet = true;
    AvatarMemory* memory = CreateAvatarMemory(rig.m_Allocator);
    ASSERT_NE(memory, nullptr);

    const float dt = 0.1f;
    for (int frame = 1; frame <= 3; ++frame)
    {
        rig.Step(dt);
        const float t = frame * dt, t0 = t - dt;
        const MotionOutput& motion = *rig.m_Output.m_MotionOutput;
        const std::string label = "frame " + std::to_string(frame);
        EXPECT_NEAR(motion.m_Velocity.z, (BodyZ(t) - BodyZ(t0)) / dt, 1e-3f) << label;
        EXPECT_NEAR(human->m_FootSpeeds[0], 0.0f, 1e-3f) << label;
        EXPECT_NEAR(human->m_FootSpeeds[2], 4.0f, 1e-3f) << label;
        EXPECT_NEAR(motion.m_PrevLeftFootX.t.z, LeftFootZ(t0), 1e-5f) << label;
        EXPECT_EQ(motion.m_PivotXZWeight, 1.0f) << label;

        // The pivot sits on the planted left foot; with it standing still the correction leaves
        // the body's move as the clip gives it.
        MotionOutput pivoted = motion;
        HumanFeetPivot(pivoted, *human->m_EvaluatedPose, 1.0f, *memory);
        EXPECT_NEAR(memory->m_PivotWeight, 0.0f, 1e-3f) << label;
        EXPECT_NEAR(memory->m_Pivot.z, LeftFootZ(t), 1e-4f) << label;
        EXPECT_NEAR(pivoted.m_Velocity.z, motion.m_Velocity.z, 1e-3f) << label;
        memory->m_FirstEval = false;
    }
    rig.m_Human = nullptr;
    DestroyHumanEvaluation(human, rig.m_Allocator);
    rig.m_Allocator.Deallocate(memory);
}
} // namespace HumanClipMotionTest
