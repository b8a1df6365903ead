#include "Runtime/Animator/Evaluation/ClipMotion.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ClipTime.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/PolynomialTrig.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace
{
constexpr int kMotionCurves = 0;
constexpr int kRootCurves = 7;
constexpr int kTransformCurveCount = 7;
// Whole cycles composed into one displacement at most; a frame wrapping more often moves as if
// it wrapped this many times.
constexpr float kMaxWrappedCycles = 1 << 20;

const xform kIdentity{};

bool AnyCurve(const ClipMuscleConstant& clip, int first)
{
    for (int k = first; k < first + kTransformCurveCount; ++k)
        if (clip.m_IndexArray[k] != -1)
            return true;
    return false;
}

// Where a transform's seven curves are read: at the clip's start, its stop, or a clip time.
enum class CurvePlace
{
    Start,
    Stop,
    Time,
};

float ReadCurve(const ClipMuscleConstant& clip, ClipSamplingMemory& memory, int name, float fallback, CurvePlace place,
                float time)
{
    const int32_t index = clip.m_IndexArray[name];
    if (index < 0)
        return fallback;
    const uint32_t curve = uint32_t(index);
    if (place == CurvePlace::Time)
        return SampleClipCurve(*clip.m_Clip, memory.m_Cache, curve, time);
    if (curve >= clip.m_ValueArrayDelta.count)
        return fallback;
    const ValueDelta& delta = clip.m_ValueArrayDelta[curve];
    return place == CurvePlace::Start ? delta.m_Start : delta.m_Stop;
}

xform TransformFromCurves(const ClipMuscleConstant& clip, ClipSamplingMemory& memory, int first, CurvePlace place,
                          float time)
{
    auto read = [&](int k, float fallback) { return ReadCurve(clip, memory, first + k, fallback, place, time); };
    xform x;
    x.t = float4{read(0, 0.0f), read(1, 0.0f), read(2, 0.0f), 0.0f};
    x.q = NormalizeFast(float4{read(3, 0.0f), read(4, 0.0f), read(5, 0.0f), read(6, 1.0f)});
    return x;
}

xform Compose(const xform& a, const xform& b)
{
    xform x = XformMul(a, b);
    x.s = kIdentity.s;
    return x;
}

// b⁻¹ ∘ a.
xform Relative(const xform& a, const xform& b) { return XformInvMulNoScale(a, b); }

// x composed with itself n times (n ≥ 1), by squaring.
xform Repeat(xform x, uint32_t n)
{
    xform result = kIdentity;
    for (; n != 0; n >>= 1)
    {
        if ((n & 1u) != 0)
            result = Compose(result, x);
        x = Compose(x, x);
    }
    return result;
}

// The rotation's turn about the vertical axis alone.
float4 GroundRotation(const float4& q)
{
    const float4 up{0.0f, 1.0f, 0.0f, 0.0f};
    const float4 swing = NormalizeFast(QuaternionFromTo(QuaternionRotate(q, up), up));
    const float4 twist = QuaternionMul(QuaternionConjugate(swing), q);
    return NormalizeFast(float4{0.0f, twist.y, 0.0f, twist.w});
}

float4 OrientationOffset(float degrees)
{
    const float a = degrees * 0.01745329238474369f;
    return NormalizeFast(float4{0.0f, HalfTan(float4{0.0f, a, 0.0f, 0.0f}).y, 0.0f, 1.0f});
}

// Start, stop, previous and current transforms of a root-curve clip laid on the ground.
void GroundAdjust(const ClipMuscleConstant& clip, xform& start, xform& stop, xform& previous, xform& current)
{
    xform* all[] = {&start, &stop, &previous, &current};
    for (xform* x : all)
        x->q = GroundRotation(x->q);
    float4 lift{0.0f, clip.m_Level, 0.0f, 0.0f};
    if (clip.m_KeepOriginalPositionY)
        lift.y = clip.m_Level - start.t.y;
    if (clip.m_KeepOriginalPositionXZ)
    {
        lift.x = -start.t.x;
        lift.z = -start.t.z;
    }
    float4 turn = OrientationOffset(clip.m_OrientationOffsetY);
    if (clip.m_KeepOriginalOrientation)
        turn = NormalizeFast(QuaternionMul(turn, QuaternionConjugate(start.q)));
    for (xform* x : all)
    {
        x->t = x->t + lift;
        x->q = NormalizeFast(QuaternionMul(turn, x->q));
    }
    for (xform* x : {&stop, &previous, &current})
    {
        if (clip.m_LoopBlendOrientation)
            x->q = start.q;
        if (clip.m_LoopBlendPositionY)
            x->t.y = start.t.y;
        if (clip.m_LoopBlendPositionXZ)
        {
            x->t.x = start.t.x;
            x->t.z = start.t.z;
        }
    }
}

// The rotation in the form with w ≥ 0.
float4 PositiveW(const float4& q)
{
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return NormalizeFast(float4{q.x / w, q.y / w, q.z / w, 1.0f});
}

xform Displacement(const ClipMuscleConstant& clip, const ClipMotionInput& input, float cycles, float previousCycles,
                   xform start, xform stop, const xform& previous, const xform& current)
{
    xform d;
    if (clip.m_LoopTime)
    {
        const float k = std::clamp(cycles - previousCycles, -kMaxWrappedCycles, kMaxWrappedCycles);
        if ((input.timeScale < 0.0f) != (k < 0.0f))
            std::swap(start, stop);
        const uint32_t n = std::isnan(k) ? 0 : uint32_t(std::fabs(k));
        if (n == 0)
            d = Relative(current, previous);
        else
        {
            // To the stop, whole cycles from start to stop, then from the start.
            xform chain = Relative(current, start);
            if (n > 1)
                chain = Compose(Repeat(Relative(stop, start), n - 1), chain);
            d = Compose(Relative(stop, previous), chain);
        }
    }
    else
        d = input.time == input.previousTime ? kIdentity : Relative(current, previous);
    d.q = PositiveW(d.q);
    return d;
}
} // namespace

bool ClipHasMotionCurves(const ClipMuscleConstant& clip) { return AnyCurve(clip, kMotionCurves); }

bool ClipHasRootCurves(const ClipMuscleConstant& clip) { return AnyCurve(clip, kRootCurves); }

float4 RotationVector(const float4& q)
{
    const float4 v{q.x, q.y, q.z, 0.0f};
    const float length = std::sqrt(Dot4(v, v));
    if (length == 0.0f)
        return float4{};
    return v * (2.0f * ArcSineFast(std::min(length, 1.0f)) / length);
}

void GenericClipMotion(const ClipMuscleConstant& clip, const ClipMotionInput& input, MotionOutput& output,
                       ClipSamplingMemory& memory)
{
    output.m_DeltaTime = 0.0f;
    output.m_Velocity = output.m_AngularVelocity = float4{};
    output.m_MotionX = output.m_MotionStartX = output.m_MotionStopX = kIdentity;
    const bool motionCurves = ClipHasMotionCurves(clip), rootCurves = ClipHasRootCurves(clip);
    if ((!motionCurves && !rootCurves) || clip.m_Clip.IsNull())
        return;
    const float cycleOffset = input.cycleOffset + clip.m_CycleOffset;
    const bool reverse = input.timeScale < 0.0f;
    const ClipTime now =
        ComputeClipTime(input.time, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime, reverse);
    const ClipTime before =
        ComputeClipTime(input.previousTime, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime, reverse);
    const int first = motionCurves ? kMotionCurves : kRootCurves;
    xform start = TransformFromCurves(clip, memory, first, CurvePlace::Start, 0.0f);
    xform stop = TransformFromCurves(clip, memory, first, CurvePlace::Stop, 0.0f);
    xform previous = TransformFromCurves(clip, memory, first, CurvePlace::Time, before.seconds);
    xform current = TransformFromCurves(clip, memory, first, CurvePlace::Time, now.seconds);
    if (!motionCurves)
        GroundAdjust(clip, start, stop, previous, current);
    output.m_MotionX = current;
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;

    xform d = Displacement(clip, input, now.cycles, before.cycles, start, stop, previous, current);
    if (rootCurves)
    {
        d.q = NormalizeFast(float4{0.0f, d.q.y, 0.0f, d.q.w});
        if (clip.m_LoopBlendPositionY)
            d.t.y = 0.0f;
        if (clip.m_LoopBlendPositionXZ)
            d.t.x = d.t.z = 0.0f;
        if (clip.m_LoopBlendOrientation)
            d.q = kIdentity.q;
    }
    const float scale = std::fabs(input.timeScale);
    const float deltaTime =
        scale == 0.0f ? 0.0f : (clip.m_StopTime - clip.m_StartTime) * (input.time - input.previousTime) / scale;
    output.m_DeltaTime = std::isfinite(deltaTime) ? deltaTime : 0.0f;
    if (output.m_DeltaTime == 0.0f)
        return;
    output.m_Velocity = d.t * (1.0f / output.m_DeltaTime);
    output.m_Velocity.w = 0.0f;
    output.m_AngularVelocity = RotationVector(d.q) * (1.0f / output.m_DeltaTime);
}
