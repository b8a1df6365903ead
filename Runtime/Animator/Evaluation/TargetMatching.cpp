/*
 * Plans a match as a pair of absolute times, then closes the gap to the target by a share each
 * frame. The match record carries the state between the two functions: a start time of 0 or more
 * means a match runs, and the step that applies full weight sets it back to -1. The target index
 * and end time are not in that record, so the caller must keep them and pass them to each step. A
 * step changes only the motion's velocities; the avatar's own transform is just read.
 */
#include "Runtime/Animator/Evaluation/TargetMatching.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/ClipMotion.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

bool StartTargetMatch(TargetMatch& match, const TargetMatchLayer& layer, const float4& position, const float4& rotation,
                      int32_t index, const float4& positionWeight, float rotationWeight, float start, float end,
                      int32_t& targetIndex, float& targetTime)
{
    if (IsMatchingTarget(match) || !layer.m_HasLayer || layer.m_InTransition)
        return false;
    const float t = layer.m_Time;
    float whole = 0.0f;
    const float fraction = std::modf(t, &whole);
    float endAbs = whole + end;
    float startAbs = 0.0f;
    // At time 2.3, a window of 0.5 to 0.8 becomes 2.5 to 2.8; 0.1 to 0.2 has passed and becomes
    // 3.1 to 3.2; 0.1 to 0.6 is already open, so it starts at once and runs from 2.3 to 2.6.
    if (start < fraction)
    {
        if (end <= fraction)
        {
            startAbs = whole + start + 1.0f; // this cycle's window has passed: the next one
            endAbs += 1.0f;
        }
        else
            startAbs = t;
    }
    else
        startAbs = whole + start;
    // Without looping there is no next cycle to wait for. At time 0.3, a window of 0.1 to 0.2 was
    // moved to 1.1, which is beyond 0.2, so it is refused; 0.1 to 0.6 starts at 0.3 and is
    // accepted.
    if (!layer.m_Loop && startAbs > end)
        return false;
    match.m_PositionWeight = float4{positionWeight.x, positionWeight.y, positionWeight.z, 0.0f};
    match.m_RotationWeight = rotationWeight;
    match.m_StartTime = startAbs;
    // Widening to 64 bits keeps every 32-bit hash distinct from the -1 that means none.
    match.m_StateID = int64_t(layer.m_NameID);
    match.m_Position = float4{position.x, position.y, position.z, 0.0f};
    // A zero quaternion has no direction to normalize later, so identity replaces it.
    match.m_Rotation = Dot4(rotation, rotation) > 0.0f ? rotation : float4{0, 0, 0, 1};
    targetIndex = index;
    // A window may run over the cycle's end: 0.8 to 0.2 at time 2.3 gives 2.8 to 2.2, and the end
    // moves to 3.2.
    if (endAbs < startAbs)
        endAbs += 1.0f;
    targetTime = endAbs;
    return true;
}

void TargetMatchingStep(TargetMatch& match, const TargetMatchLayer& layer, const AvatarMemory& memory,
                        MotionOutput& motion, const HumanPose& ikPose, int32_t targetIndex, float targetTime,
                        float deltaTime, float scale)
{
    const int64_t id = match.m_StateID;
    if (IsMatchingTarget(match) &&
        ((layer.m_HasLayer && layer.m_InTransition) ||
         (int64_t(layer.m_FullPathID) != id && int64_t(layer.m_PathID) != id && int64_t(layer.m_NameID) != id)))
        match.m_Complete = true;
    if (!IsMatchingTarget(match))
        return;

    xform displacement = MotionDisplacement(motion);
    xform scaled = displacement;
    scaled.t = scaled.t * scale;
    const xform after = XformMul(memory.m_AvatarX, scaled);

    const float t = layer.m_HasLayer ? layer.m_Time : 0.0f;
    const float duration = layer.m_HasLayer ? layer.m_Duration : 1.0f;
    if (t < match.m_StartTime)
        return;
    const float remaining = std::max(targetTime - t, 0.0f);
    // The step in normalized time over the time left. With a step of 0.02 and 0.1 left the weight
    // is 0.2, then 0.25 with 0.08 left, and 1 on the last step, which spreads the correction
    // evenly.
    float weight = remaining == 0.0f ? 1.0f : (deltaTime / duration) / remaining;
    // A zero step over a zero duration gives NaN, which clamp would let through, so it is replaced
    // first.
    weight = std::clamp(std::isnan(weight) ? 1.0f : weight, 0.0f, 1.0f);

    xform target = motion.m_TargetX;
    const bool goal = targetIndex >= 2 && targetIndex <= 5;
    if (match.m_Complete)
    {
        weight = 1.0f;
        if (targetIndex == 0)
            target = xform{};
        else if (targetIndex == 1)
            target = ikPose.m_RootX;
        else if (goal)
            target = ikPose.m_GoalArray[targetIndex - 2].m_X;
    }
    if (goal)
        target.q = NormalizeFast(QuaternionMul(target.q, HumanGoalAxisRotation(targetIndex - 2)));

    // The matched place relative to the root as it will be after this frame, with its scale.
    xform local;
    const float4 inverseScale{1.0f / after.s.x, 1.0f / after.s.y, 1.0f / after.s.z, 1.0f};
    local.t = QuaternionRotate(QuaternionConjugate(after.q), match.m_Position - after.t) * inverseScale;
    local.t.w = 0.0f;
    local.q = NormalizeFast(QuaternionMul(QuaternionConjugate(after.q), match.m_Rotation));

    // The rotation correction first; the position correction then aims the part as that
    // rotation turns it, so a match of both lands the part on the target (a correction measured
    // against the unturned part would miss by the turn times the part's distance from the root).
    xform correction;
    const float rotationWeight = match.m_RotationWeight * weight;
    // This is the turn that takes the part's rotation to the wanted one, scaled down from
    // identity. A rotation weight of 0.5 and a frame weight of 0.2 apply a tenth of it.
    correction.q = QuaternionLerp(float4{0, 0, 0, 1}, QuaternionMul(local.q, QuaternionConjugate(target.q)),
                                  float4{rotationWeight, rotationWeight, rotationWeight, rotationWeight});
    const float4 turned = QuaternionRotate(correction.q, target.t);
    // The displacement is held without the human scale, so the error is divided by it; a scale of
    // 0 yields no position correction instead of an infinite one.
    const float4 error = (local.t - turned) * (scale != 0.0f ? 1.0f / scale : 0.0f);
    correction.t = error * (match.m_PositionWeight * weight);
    correction.t.w = 0.0f;
    // The correction goes on the right because it was measured in the root's frame after the
    // displacement.
    const xform bent = XformMul(displacement, correction);
    if (motion.m_DeltaTime != 0.0f)
    {
        motion.m_Velocity = bent.t * (1.0f / motion.m_DeltaTime);
        motion.m_AngularVelocity = RotationVector(bent.q) * (1.0f / motion.m_DeltaTime);
    }
    else
    {
        motion.m_Velocity = float4{};
        motion.m_AngularVelocity = float4{};
    }
    if (weight >= 1.0f)
    {
        // A negative start time ends the match and lets StartTargetMatch accept another.
        match.m_StartTime = -1.0f;
        match.m_StateID = -1;
    }
}
