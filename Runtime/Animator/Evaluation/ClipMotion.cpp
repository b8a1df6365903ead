/*
 * Turns a clip's curves into one frame's root displacement and velocities. GenericClipMotion runs
 * the whole path: it picks the curve block, reads the transform at four places and hands them to
 * ClipMotionFromTransforms. That one optionally lays them on the ground, measures the displacement
 * across loop wraps and divides it by the frame's clip seconds. The ground step has to precede the
 * displacement, which is measured between the adjusted transforms. Reads at a clip time go through
 * the slot's stream cache, so their order affects how far the cache must move.
 */
#include "Runtime/Animator/Evaluation/ClipMotion.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/ClipMotionSteps.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ClipTime.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/PolynomialTrig.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace
{
constexpr int kTransformCurveCount = 7;
// Whole cycles composed into one displacement at most; a frame wrapping more often moves as if
// it wrapped this many times.
constexpr float kMaxWrappedCycles = 1 << 20;

const xform kClipMotionIdentity{};

bool AnyCurve(const ClipMuscleConstant& clip, int first)
{
    for (int k = first; k < first + kTransformCurveCount; ++k)
        if (clip.m_IndexArray[k] != -1)
            return true;
    return false;
}

float ReadCurve(const ClipMuscleConstant& clip, ClipSamplingMemory& memory, int name, float fallback, CurvePlace place,
                float time)
{
    const int32_t index = clip.m_IndexArray[name];
    if (index < 0)
        return fallback;
    // Start and stop come from the stored value deltas and leave the stream cache alone; for them
    // the time argument is unused.
    const uint32_t curve = uint32_t(index);
    if (place == CurvePlace::Time)
        return SampleClipCurve(*clip.m_Clip, memory.m_Cache, curve, time);
    if (curve >= clip.m_ValueArrayDelta.count)
        return fallback;
    const ValueDelta& delta = clip.m_ValueArrayDelta[curve];
    return place == CurvePlace::Start ? delta.m_Start : delta.m_Stop;
}
} // namespace

xform ClipCurveTransform(const ClipMuscleConstant& clip, ClipSamplingMemory& memory, int first, CurvePlace place,
                         float time)
{
    auto read = [&](int k, float fallback) { return ReadCurve(clip, memory, first + k, fallback, place, time); };
    xform x;
    x.t = float4{read(0, 0.0f), read(1, 0.0f), read(2, 0.0f), 0.0f};
    x.q = NormalizeFast(float4{read(3, 0.0f), read(4, 0.0f), read(5, 0.0f), read(6, 1.0f)});
    return x;
}

xform ComposeUnitScale(const xform& a, const xform& b)
{
    xform x = XformMul(a, b);
    // Overwriting the scale keeps it exactly one however long a chain of compositions grows.
    x.s = kClipMotionIdentity.s;
    return x;
}

xform RelativeUnitScale(const xform& a, const xform& b) { return XformInvMulNoScale(a, b); }

xform RepeatUnitScale(xform x, uint32_t n)
{
    xform result = kClipMotionIdentity;
    // Square and multiply: x doubles its power each round and joins the result where n has a bit
    // set. For n = 5 (binary 101) the result takes x and then x to the fourth. The counts
    // ClipDisplacement passes stay below 2^20, so the loop runs at most 20 rounds.
    for (; n != 0; n >>= 1)
    {
        if ((n & 1u) != 0)
            result = ComposeUnitScale(result, x);
        x = ComposeUnitScale(x, x);
    }
    return result;
}

float4 GroundRotation(const float4& q)
{
    const float4 up{0.0f, 1.0f, 0.0f, 0.0f};
    const float4 swing = NormalizeFast(QuaternionFromTo(QuaternionRotate(q, up), up));
    const float4 twist = QuaternionMul(QuaternionConjugate(swing), q);
    // The x and z components carry the tilt; dropping them and normalising y and w leaves a pure
    // turn about the vertical axis.
    return NormalizeFast(float4{0.0f, twist.y, 0.0f, twist.w});
}

float4 GroundOrientationOffset(float degrees)
{
    const float a = degrees * 0.01745329238474369f;
    // The tangent of the half angle beside w = 1 normalises to sine and cosine: 90 degrees give
    // about (0, 1, 0, 1), hence (0, 0.707, 0, 0.707).
    return NormalizeFast(float4{0.0f, HalfTan(float4{0.0f, a, 0.0f, 0.0f}).y, 0.0f, 1.0f});
}

void GroundAdjustTransforms(const ClipMuscleConstant& clip, xform& start, xform* const* others, size_t count,
                            bool project)
{
    if (project)
    {
        start.q = GroundRotation(start.q);
        for (size_t i = 0; i < count; ++i)
            others[i]->q = GroundRotation(others[i]->q);
    }
    // lift and turn are worked out before offset changes start, so the same adjustment reaches
    // start and the others. Here a start height of 1.2 with level 0.1 gives a lift of -1.1, which
    // puts the start at 0.1.
    float4 lift{0.0f, clip.m_Level, 0.0f, 0.0f};
    if (clip.m_KeepOriginalPositionY)
        lift.y = clip.m_Level - start.t.y;
    if (clip.m_KeepOriginalPositionXZ)
    {
        lift.x = -start.t.x;
        lift.z = -start.t.z;
    }
    float4 turn = GroundOrientationOffset(clip.m_OrientationOffsetY);
    // Multiplying by the conjugate cancels the start's own rotation, so start ends up with exactly
    // the orientation offset and the others keep their turn relative to it.
    if (clip.m_KeepOriginalOrientation)
        turn = NormalizeFast(QuaternionMul(turn, QuaternionConjugate(start.q)));
    auto offset = [&](xform& x) {
        x.t = x.t + lift;
        x.q = NormalizeFast(QuaternionMul(turn, x.q));
    };
    offset(start);
    for (size_t i = 0; i < count; ++i)
        offset(*others[i]);
    // Once the others share a component with start, the displacement between them has nothing left
    // of it: equal headings give no turn, equal heights no climb.
    for (size_t i = 0; i < count; ++i)
    {
        xform& x = *others[i];
        if (clip.m_LoopBlendOrientation)
            x.q = start.q;
        if (clip.m_LoopBlendPositionY)
            x.t.y = start.t.y;
        if (clip.m_LoopBlendPositionXZ)
        {
            x.t.x = start.t.x;
            x.t.z = start.t.z;
        }
    }
}

float4 PositiveWRotation(const float4& q)
{
    // Dividing by w flips the sign of the whole quaternion when w is negative, which is the same
    // rotation: y 0.866 with w -0.5 becomes -1.732 with 1, then -0.866 with 0.5. A w of 0, a half
    // turn, is nudged to avoid dividing by zero.
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return NormalizeFast(float4{q.x / w, q.y / w, q.z / w, 1.0f});
}

xform ClipDisplacement(const ClipMuscleConstant& clip, const ClipMotionInput& input, float cycles, float previousCycles,
                       xform start, xform stop, const xform& previous, const xform& current)
{
    xform d;
    if (clip.m_LoopTime)
    {
        const float k = std::clamp(cycles - previousCycles, -kMaxWrappedCycles, kMaxWrappedCycles);
        // A reversed leaf whose state time advances leaves the clip through its start and comes
        // back in at its stop, so the two ends trade places. When no wrap occurred the exchange
        // has no effect.
        if ((input.timeScale < 0.0f) != (k < 0.0f))
            std::swap(start, stop);
        // Converting a NaN to an integer is undefined, so it counts as no wrap; the clamp above
        // keeps other values within range.
        const uint32_t n = std::isnan(k) ? 0 : uint32_t(std::fabs(k));
        if (n == 0)
            d = RelativeUnitScale(current, previous);
        else
        {
            // To the stop, whole cycles from start to stop, then from the start.
            xform chain = RelativeUnitScale(current, start);
            // A step from 0.9 to 3.2 wraps three times: 0.1 to the stop, n - 1 = 2 whole cycles,
            // then 0.2 from the start, 2.3 cycles in all. The parts are composed in playing order
            // because the rotation of one turns the translation of the next.
            if (n > 1)
                chain = ComposeUnitScale(RepeatUnitScale(RelativeUnitScale(stop, start), n - 1), chain);
            d = ComposeUnitScale(RelativeUnitScale(stop, previous), chain);
        }
    }
    else
        d = input.time == input.previousTime ? kClipMotionIdentity : RelativeUnitScale(current, previous);
    d.q = PositiveWRotation(d.q);
    return d;
}

void SetClipMotionVelocities(const ClipMuscleConstant& clip, const ClipMotionInput& input, const xform& displacement,
                             MotionOutput& output)
{
    output.m_Velocity = output.m_AngularVelocity = float4{};
    // A clip of 2 seconds, a normalized step of 0.05 and a time scale of 2 give 2 * 0.05 / 2 =
    // 0.05 seconds. The result is negative when the state's time runs backwards.
    const float scale = std::fabs(input.timeScale);
    const float deltaTime =
        scale == 0.0f ? 0.0f : (clip.m_StopTime - clip.m_StartTime) * (input.time - input.previousTime) / scale;
    output.m_DeltaTime = std::isfinite(deltaTime) ? deltaTime : 0.0f;
    // The velocities were zeroed above, so leaving here gives no motion and avoids a division by
    // zero.
    if (output.m_DeltaTime == 0.0f)
        return;
    output.m_Velocity = displacement.t * (1.0f / output.m_DeltaTime);
    output.m_Velocity.w = 0.0f;
    output.m_AngularVelocity = RotationVector(displacement.q) * (1.0f / output.m_DeltaTime);
}

bool ClipHasMotionCurves(const ClipMuscleConstant& clip) { return AnyCurve(clip, kClipMotionCurves); }

bool ClipHasRootCurves(const ClipMuscleConstant& clip) { return AnyCurve(clip, kClipRootCurves); }

float4 RotationVector(const float4& q)
{
    // For a unit rotation the length of v is the sine of half the angle. A 90 degree turn about y
    // has length 0.707, arcsine 0.785, and so gives about 1.571 along y. The angle found this way
    // is at most half a turn, which is why displacements are brought to w ≥ 0 beforehand. The min
    // absorbs rounding above 1.
    const float4 v{q.x, q.y, q.z, 0.0f};
    const float length = std::sqrt(Dot4(v, v));
    if (length == 0.0f)
        return float4{};
    return v * (2.0f * ArcSineFast(std::min(length, 1.0f)) / length);
}

void ClipMotionTimes(const ClipMuscleConstant& clip, const ClipMotionInput& input, ClipTime& now, ClipTime& before)
{
    // Both times use the same offset and direction, so the difference of their cycle counts is the
    // number of loop wraps between them.
    const float cycleOffset = input.cycleOffset + clip.m_CycleOffset;
    const bool reverse = input.timeScale < 0.0f;
    now = ComputeClipTime(input.time, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime, reverse);
    before =
        ComputeClipTime(input.previousTime, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime, reverse);
}

void ClipMotionFromTransforms(const ClipMuscleConstant& clip, const ClipMotionInput& input, ClipMotionTransforms x,
                              bool groundLaid, bool turnOnly, const ClipTime& now, const ClipTime& before,
                              MotionOutput& output)
{
    if (groundLaid)
    {
        // The pointers lead into x, which was passed by value, so the caller's transforms stay as
        // they were.
        xform* const others[] = {&x.stop, &x.previous, &x.current};
        GroundAdjustTransforms(clip, x.start, others, 3, true);
    }
    output.m_MotionX = x.current;
    output.m_MotionStartX = x.start;
    output.m_MotionStopX = x.stop;

    xform d = ClipDisplacement(clip, input, now.cycles, before.cycles, x.start, x.stop, x.previous, x.current);
    if (turnOnly)
    {
        // A clip with both motion and root curves arrives here without the ground step, so the
        // loop-blend switches have to act on the displacement itself.
        d.q = NormalizeFast(float4{0.0f, d.q.y, 0.0f, d.q.w});
        if (clip.m_LoopBlendPositionY)
            d.t.y = 0.0f;
        if (clip.m_LoopBlendPositionXZ)
            d.t.x = d.t.z = 0.0f;
        if (clip.m_LoopBlendOrientation)
            d.q = kClipMotionIdentity.q;
    }
    SetClipMotionVelocities(clip, input, d, output);
}

void GenericClipMotion(const ClipMuscleConstant& clip, const ClipMotionInput& input, MotionOutput& output,
                       ClipSamplingMemory& memory)
{
    output.m_DeltaTime = 0.0f;
    output.m_Velocity = output.m_AngularVelocity = float4{};
    output.m_MotionX = output.m_MotionStartX = output.m_MotionStopX = kClipMotionIdentity;
    const bool motionCurves = ClipHasMotionCurves(clip), rootCurves = ClipHasRootCurves(clip);
    if ((!motionCurves && !rootCurves) || clip.m_Clip.IsNull())
        return;
    ClipTime now, before;
    ClipMotionTimes(clip, input, now, before);
    const int first = motionCurves ? kClipMotionCurves : kClipRootCurves;
    ClipMotionTransforms x;
    x.start = ClipCurveTransform(clip, memory, first, CurvePlace::Start, 0.0f);
    x.stop = ClipCurveTransform(clip, memory, first, CurvePlace::Stop, 0.0f);
    // The previous time is read before the current one, so within a cycle of forward playback the
    // stream cache does not have to go back and restart.
    x.previous = ClipCurveTransform(clip, memory, first, CurvePlace::Time, before.seconds);
    x.current = ClipCurveTransform(clip, memory, first, CurvePlace::Time, now.seconds);
    ClipMotionFromTransforms(clip, input, x, !motionCurves, rootCurves, now, before, output);
}
