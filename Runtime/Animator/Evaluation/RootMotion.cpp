/*
 * Turns the velocities of a motion output into one frame's displacement and composes it onto the
 * root transform kept in the avatar memory, so that successive calls accumulate the root's path.
 */
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include <cmath>
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/PolynomialTrig.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

namespace
{
constexpr float kTurnsPerRadian = 0.15915494f;
} // namespace

AvatarMemory* CreateAvatarMemory(InstanceMemoryAllocator& allocator) { return AllocateRecord<AvatarMemory>(allocator); }

float4 RotationFromVector(const float4& v)
{
    const float4 axis{v.x, v.y, v.z, 0.0f};
    const float angle = std::sqrt(Dot4(axis, axis));
    if (angle == 0.0f)
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    // Half the angle, counted in full turns for the polynomials: an angle of pi gives 0.25, so the
    // vector part is the unit axis and w is 0.
    const float halfTurns = 0.5f * angle * kTurnsPerRadian;
    float4 q = axis * (SineOfTurns(halfTurns) / angle);
    q.w = CosineOfTurns(halfTurns);
    return q;
}

xform MotionDisplacement(const MotionOutput& motion)
{
    xform displacement;
    displacement.t = motion.m_Velocity * motion.m_DeltaTime;
    displacement.t.w = 0.0f;
    displacement.q = RotationFromVector(motion.m_AngularVelocity * motion.m_DeltaTime);
    return displacement;
}

void ApplyRootMotionToAvatarX(const MotionOutput& motion, float translationScale, AvatarMemory& memory)
{
    xform displacement = MotionDisplacement(motion);
    displacement.t = displacement.t * translationScale;
    // The displacement stands on the right, so it is taken along the root's current axes.
    memory.m_AvatarX = XformMul(memory.m_AvatarX, displacement);
}
