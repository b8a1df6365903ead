/*
 * Turns one humanoid clip, sampled at the previous and the current time, into root motion and a
 * pose relative to that motion. HumanClipPreviousTransforms goes first and writes the previous
 * transforms, with the feet in the body's space. HumanClipMotion reads them, separates body from
 * motion, closes the loop, mirrors, and rewrites the previous feet in the motion's space, so
 * running it again on the same output needs them sampled anew. ClipFootSpeeds then compares those
 * feet with the pose's goals.
 */
#include "Runtime/Animator/Evaluation/HumanClipMotion.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/ClipHumanPose.h"
#include "Runtime/Animator/Evaluation/ClipMotionSteps.h"
#include "Runtime/Animator/Evaluation/ClipTime.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace
{
const xform kHumanMotionIdentity{};

// Each goal takes seven curves in a row, so goal 1, the right foot, starts 7 after the left.
int GoalCurves(int goal) { return kClipLeftFootCurves + 7 * goal; }

xform Inverse(const xform& x) { return RelativeUnitScale(kHumanMotionIdentity, x); }

// A weighted by w: translation scaled, rotation weighted, scale 1.
xform Weighted(const xform& a, float w)
{
    xform x;
    x.t = a.t * w;
    x.t.w = 0.0f;
    x.q = QuaternionWeight(a.q, w);
    return x;
}

xform Grounded(xform x)
{
    x.q = GroundRotation(x.q);
    return x;
}

// Mirrored on the x axis.
void MirrorX(xform& x)
{
    // A reflection on x reverses turns about y and z but not about x, so the rotation's x and w
    // keep their sign.
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
}

// "Right" is the side of the product: the turn is about the transform's own axes and leaves its
// position alone.
void TurnRight(xform& x, const float4& turn) { x.q = NormalizeFast(QuaternionMul(x.q, turn)); }

float LowestOf(float y, const xform& a, const xform& b) { return std::min(y, std::min(a.t.y, b.t.y)); }

float HumanMotionLength(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
} // namespace

void HumanClipPreviousTransforms(const ClipMuscleConstant& clip, const ClipMotionInput& input, MotionOutput& output,
                                 ClipSamplingMemory& memory)
{
    const float seconds =
        ComputeClipTime(input.previousTime, clip.m_StartTime, clip.m_StopTime, input.cycleOffset + clip.m_CycleOffset,
                        clip.m_LoopTime, input.timeScale < 0.0f)
            .seconds;
    output.m_PrevMotionX = ClipCurveTransform(clip, memory, kClipMotionCurves, CurvePlace::Time, seconds);
    output.m_PrevRootX = ClipCurveTransform(clip, memory, kClipRootCurves, CurvePlace::Time, seconds);
    output.m_PrevLeftFootX = ClipCurveTransform(clip, memory, GoalCurves(0), CurvePlace::Time, seconds);
    output.m_PrevRightFootX = ClipCurveTransform(clip, memory, GoalCurves(1), CurvePlace::Time, seconds);
}

void HumanClipMotion(const ClipMuscleConstant& clip, const HumanClipMotionInput& input, const float* buffer,
                     uint32_t count, MotionOutput& output, HumanPose& pose, ClipSamplingMemory& memory)
{
    const ClipMotionInput& times = input.times;
    // No target (-1) falls back to 0, so m_TargetX is still written, for the root.
    const int32_t targetIndex = std::clamp(input.targetIndex, 0, 5);
    const float cycleOffset = times.cycleOffset + clip.m_CycleOffset;
    const bool loop = clip.m_LoopTime, reverse = times.timeScale < 0.0f;
    auto clipTime = [&](float t) {
        return ComputeClipTime(t, clip.m_StartTime, clip.m_StopTime, cycleOffset, loop, reverse);
    };
    auto at = [&](int first, float seconds) {
        return ClipCurveTransform(clip, memory, first, CurvePlace::Time, seconds);
    };
    const ClipTime before = clipTime(times.previousTime), now = clipTime(times.time);
    output.m_MotionStartX = output.m_MotionStopX = kHumanMotionIdentity;

    const HumanPose& delta = clip.m_DeltaPose;
    // The delta pose leads from the clip's stop to its start, so applying its inverse to the start
    // gives the root at the stop.
    const xform stopRoot = ComposeUnitScale(clip.m_StartX, Inverse(delta.m_RootX));
    const xform previousRoot = output.m_PrevRootX;
    xform previousLeft = output.m_PrevLeftFootX, previousRight = output.m_PrevRightFootX;

    HumanPoseFromCurves(clip, buffer, count, pose);
    const xform root = pose.m_RootX;

    const bool motionCurves = ClipHasMotionCurves(clip);
    xform start, stop, previous, current;
    xform leftStop, rightStop; // the feet at the clip's stop (identity unless height comes from the feet)
    if (motionCurves)
    {
        start = ClipCurveTransform(clip, memory, kClipMotionCurves, CurvePlace::Start, 0.0f);
        stop = ClipCurveTransform(clip, memory, kClipMotionCurves, CurvePlace::Stop, 0.0f);
        previous = output.m_PrevMotionX;
        current = at(kClipMotionCurves, now.seconds);
    }
    else
    {
        start = Grounded(clip.m_StartX);
        stop = Grounded(stopRoot);
        previous = Grounded(previousRoot);
        current = Grounded(root);
        if (clip.m_HeightFromFeet)
        {
            leftStop = XformMul(stopRoot, XformMul(clip.m_LeftFootStartX, Inverse(delta.m_GoalArray[0].m_X)));
            rightStop = XformMul(stopRoot, XformMul(clip.m_RightFootStartX, Inverse(delta.m_GoalArray[1].m_X)));
        }
    }

    // The target: by default the clip's stop.
    ClipTime target{clip.m_StopTime, 1.0f, 0.0f};
    xform targetRoot = stopRoot, targetMotion = stop, targetLeft = leftStop, targetRight = rightStop;
    if (input.targetTime != 1.0f)
    {
        target = clipTime(input.targetTime);
        targetRoot = at(kClipRootCurves, target.seconds);
        targetLeft = XformMul(targetRoot, at(GoalCurves(0), target.seconds));
        targetRight = XformMul(targetRoot, at(GoalCurves(1), target.seconds));
        targetMotion = motionCurves ? at(kClipMotionCurves, target.seconds) : Grounded(targetRoot);
    }
    // A mirrored clip in a mirrored state plays as it was made.
    const bool mirror = clip.m_Mirror != input.mirror;
    int targetGoalIndex = targetIndex - 2;
    // The goal is sampled from the other side because the mirroring further down brings it across:
    // target index 5 is goal 3 and is sampled as goal 2.
    if (mirror && targetGoalIndex >= 0)
        targetGoalIndex ^= 1; // the partner on the other side
    xform targetGoal = targetGoalIndex >= 0 ? at(GoalCurves(targetGoalIndex), target.seconds) : kHumanMotionIdentity;

    if (!motionCurves)
    {
        if (clip.m_HeightFromFeet)
        {
            // Start, stop, previous and current each take the lowest of their own height and the
            // two feet, which are first carried out of the body's space. A root at 0.9 with feet
            // at 0.1 and 0.3 gives 0.1.
            start.t.y = LowestOf(start.t.y, XformMul(clip.m_StartX, clip.m_LeftFootStartX),
                                 XformMul(clip.m_StartX, clip.m_RightFootStartX));
            stop.t.y = LowestOf(stop.t.y, leftStop, rightStop);
            previous.t.y =
                LowestOf(previous.t.y, XformMul(previousRoot, previousLeft), XformMul(previousRoot, previousRight));
            current.t.y =
                LowestOf(current.t.y, XformMul(root, pose.m_GoalArray[0].m_X), XformMul(root, pose.m_GoalArray[1].m_X));
            targetMotion.t.y = std::min(targetMotion.t.y, std::max(targetLeft.t.y, targetRight.t.y));
        }
        xform* const others[] = {&stop, &previous, &current, &targetMotion};
        GroundAdjustTransforms(clip, start, others, 4, false);
        // A weight of 0 asks HumanFeetPivot for no correction, which suits a clip whose horizontal
        // displacement is zeroed below.
        output.m_PivotXZWeight = clip.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }
    else
        output.m_PivotXZWeight = 0.0f;

    // The body relative to the motion.
    xform previousBody = RelativeUnitScale(previousRoot, previous);
    xform currentBody = RelativeUnitScale(root, current);
    xform targetBody = RelativeUnitScale(targetRoot, targetMotion);

    if (clip.m_LoopTime && clip.m_LoopBlend)
    {
        // The correction grows with normalized time: nothing at 0, a quarter of the delta at 0.25,
        // all of it at 1, where the pose meets the clip's start.
        HumanPose spread = delta;
        HumanPoseWeight(spread, delta, now.normalized);
        HumanPoseAdd(pose, pose, spread);
        // The previous feet take the share of their own time, before and not now; otherwise the
        // foot speeds would contain a false step.
        previousLeft = ComposeUnitScale(previousLeft, Weighted(delta.m_GoalArray[0].m_X, before.normalized));
        previousRight = ComposeUnitScale(previousRight, Weighted(delta.m_GoalArray[1].m_X, before.normalized));
        // The body's drift against the motion over one cycle, spread over the cycle.
        const xform drift =
            ComposeUnitScale(RelativeUnitScale(stop, stopRoot), RelativeUnitScale(clip.m_StartX, start));
        previousBody = ComposeUnitScale(previousBody, Weighted(drift, before.normalized));
        currentBody = ComposeUnitScale(currentBody, Weighted(drift, now.normalized));
        targetBody = ComposeUnitScale(targetBody, Weighted(drift, target.normalized));
        // A target in a later cycle lies further along: with target.cycles 2 and now.cycles 0, the
        // start-to-stop move is appended twice. The cap keeps the conversion to an integer in
        // range.
        const float cycles = target.cycles - now.cycles;
        if (cycles > 0.0f)
            targetMotion = ComposeUnitScale(
                targetMotion, RepeatUnitScale(RelativeUnitScale(stop, start), uint32_t(std::min(cycles, 1e6f))));
        if (targetGoalIndex >= 0)
            targetGoal =
                ComposeUnitScale(targetGoal, Weighted(delta.m_GoalArray[targetGoalIndex].m_X, target.normalized));
    }

    // From here the root and the goals are relative to the motion. The goals were in the body's
    // space, so they need the body with its drift already added.
    pose.m_RootX = currentBody;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = XformMul(currentBody, goal.m_X);
    // Placed in the previous motion's space, so that the displacement times a current goal can be
    // compared with it.
    output.m_PrevLeftFootX = ComposeUnitScale(previousBody, previousLeft);
    output.m_PrevRightFootX = ComposeUnitScale(previousBody, previousRight);

    xform d = ClipDisplacement(clip, times, now.cycles, before.cycles, start, stop, previous, current);
    if (!motionCurves)
    {
        // Motion taken from the body keeps just its turn about y, and each blend flag then removes
        // its own part of the displacement.
        d.q = NormalizeFast(float4{0.0f, d.q.y, 0.0f, d.q.w});
        if (clip.m_LoopBlendPositionY)
            d.t.y = 0.0f;
        if (clip.m_LoopBlendPositionXZ)
            d.t.x = d.t.z = 0.0f;
        if (clip.m_LoopBlendOrientation)
            d.q = kHumanMotionIdentity.q;
        d.q = PositiveWRotation(d.q);
    }
    output.m_TargetX = RelativeUnitScale(targetMotion, current);

    if (mirror)
    {
        HumanPoseMirror(pose);
        MirrorX(d);
        MirrorX(output.m_TargetX);
        MirrorX(output.m_PrevLeftFootX);
        MirrorX(output.m_PrevRightFootX);
        // A reflected left foot stands where the right one belongs, so the two change places.
        std::swap(output.m_PrevLeftFootX, output.m_PrevRightFootX);
        const float4 halfTurnY{0.0f, 1.0f, 0.0f, 0.0f};
        TurnRight(output.m_PrevLeftFootX, halfTurnY);
        TurnRight(output.m_PrevRightFootX, halfTurnY);
        if (targetIndex >= 1)
            MirrorX(targetBody);
        if (targetIndex >= 2)
        {
            MirrorX(targetGoal);
            TurnRight(targetGoal, targetIndex >= 4 ? float4{0.0f, 0.0f, 1.0f, 0.0f} : halfTurnY);
        }
    }
    // The target is built as a chain of motion, body, then goal: index 0 stops at the motion and 1
    // at the body. The factors are mirrored one by one above, so the products have to come after
    // that.
    if (targetIndex >= 1)
        output.m_TargetX = XformMul(output.m_TargetX, targetBody);
    if (targetIndex >= 2)
        output.m_TargetX = XformMul(output.m_TargetX, targetGoal);

    output.m_MotionX = current;
    SetClipMotionVelocities(clip, times, d, output);
}

void ClipFootSpeeds(const MotionOutput& output, const HumanPose& pose, float speeds[4])
{
    std::fill(speeds, speeds + 4, 0.0f);
    const float dt = std::fabs(output.m_DeltaTime);
    // The negated test also catches NaN; the speeds then stay 0. A negative delta time counts by
    // its size.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    const xform displacement = MotionDisplacement(output);
    const xform* previous[2] = {&output.m_PrevLeftFootX, &output.m_PrevRightFootX};
    for (int side = 0; side < 2; ++side)
    {
        const xform moved = XformMul(displacement, pose.m_GoalArray[side].m_X);
        const xform step = RelativeUnitScale(moved, *previous[side]);
        const float4 q = step.q.w < 0.0f ? float4{-step.q.x, -step.q.y, -step.q.z, 0.0f} : step.q;
        speeds[2 * side] = HumanMotionLength(step.t) / dt;
        // The vector part's length is the sine of half the angle, not the angle: 60 degrees in 0.5
        // seconds gives 0.5 / 0.5 = 1 per second. LimitFootMovement measures turns the same way,
        // so the two must change together.
        speeds[2 * side + 1] = HumanMotionLength(q) / dt;
    }
}
