/*
 * Converts a bone's local rotation to muscle values and back. On the way in, the rotation is moved
 * into the axes' frame, split according to the axes type and divided by the limits. On the way
 * out, the half-tangent types undo these steps in reverse order. All functions depend on their
 * arguments alone.
 */
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

namespace
{
// Dividing by the negated minimum keeps the sign: -0.3 with a minimum of -0.6 gives 0.3 / -0.6 =
// -0.5. Nothing is clamped, so -0.9 gives -1.5.
float Project(float v, float min, float max)
{
    if (v < 0.0f)
        return min < 0.0f ? -v / min : (min > 0.0f ? v : 0.0f);
    return max > 0.0f ? v / max : (max < 0.0f ? v : 0.0f);
}

// Here -0.5 with a minimum of -0.6 gives 0.5 * -0.6 = -0.3. A limit of 0 locks its direction, and
// an angle lost there in Project does not come back.
float Unproject(float v, float min, float max)
{
    if (v < 0.0f)
        return min < 0.0f ? -v * min : (min > 0.0f ? v : 0.0f);
    return max > 0.0f ? v * max : (max < 0.0f ? v : 0.0f);
}

// Components whose sign is negative change their sign.
float4 FlipBySign(const float4& v, const float4& sign)
{
    return {sign.x < 0.0f ? -v.x : v.x, sign.y < 0.0f ? -v.y : v.y, sign.z < 0.0f ? -v.z : v.z, v.w};
}

} // namespace

float4 LimitProject(const Rig::Limit& limit, const float4& v)
{
    const float4& min = limit.m_Min;
    const float4& max = limit.m_Max;
    return {Project(v.x, min.x, max.x), Project(v.y, min.y, max.y), Project(v.z, min.z, max.z),
            Project(v.w, min.w, max.w)};
}

float4 LimitUnproject(const Rig::Limit& limit, const float4& v)
{
    const float4& min = limit.m_Min;
    const float4& max = limit.m_Max;
    return {Unproject(v.x, min.x, max.x), Unproject(v.y, min.y, max.y), Unproject(v.z, min.z, max.z),
            Unproject(v.w, min.w, max.w)};
}

float4 QuaternionToAxesSpace(const float4& q, const Rig::Axes& axes)
{
    // A rotation equal to preQ ⊗ conj(postQ) becomes the identity here, which makes it the bone's
    // neutral rotation.
    return NormalizeFast(QuaternionMul(QuaternionMul(QuaternionConjugate(axes.m_PreQ), q), axes.m_PostQ));
}

float4 QuaternionFromAxesSpace(const float4& q, const Rig::Axes& axes)
{
    return NormalizeFast(QuaternionMul(QuaternionMul(axes.m_PreQ, q), QuaternionConjugate(axes.m_PostQ)));
}

// The fixed w of 1 keeps the length above zero, whatever the tangents. A tangent of 1 on x gives
// about (0.707, 0, 0, 0.707), a quarter turn.
float4 QuaternionFromHalfTan(const float4& v) { return NormalizeFast(float4{v.x, v.y, v.z, 1.0f}); }

float4 QuaternionToHalfTan(const float4& q)
{
    // Dividing by w gives q and -q, which are the same rotation, the same tangents. A half turn
    // has w 0, and the small substitute yields very large tangents instead of a division by zero.
    const float w = q.w != 0.0f ? q.w : 1e-6f;
    return {q.x / w, q.y / w, q.z / w, 0.0f};
}

float4 QuaternionToAxes(const float4& q, const Rig::Axes& axes)
{
    const float4 local = QuaternionToAxesSpace(q, axes);
    float4 angles;
    switch (axes.m_Type)
    {
        case Rig::kAxesSwingRoll: angles = HalfTanInverse(FlipBySign(QuaternionToZYRoll(local), axes.m_Sgn)); break;
        case Rig::kAxesRollSwing: angles = HalfTanInverse(FlipBySign(QuaternionToRollZY(local), axes.m_Sgn)); break;
        case Rig::kAxesEuler: angles = QuaternionToEulerFast(local); break;
        default: angles = HalfTanInverse(FlipBySign(QuaternionToHalfTan(local), axes.m_Sgn)); break;
    }
    return LimitProject(axes.m_Limit, angles);
}

float4 AxesToQuaternion(const float4& v, const Rig::Axes& axes)
{
    float4 local;
    if (axes.m_Type == Rig::kAxesEuler)
    {
        local = EulerToQuaternionFast(v);
    }
    else
    {
        // The order mirrors QuaternionToAxes: limits act on angles, signs on the tangents made
        // from them. Flipping a sign twice restores it, so the same helper serves both directions.
        const float4 tangents = FlipBySign(HalfTan(LimitUnproject(axes.m_Limit, v)), axes.m_Sgn);
        if (axes.m_Type == Rig::kAxesSwingRoll)
            local = ZYRollToQuaternion(tangents);
        else if (axes.m_Type == Rig::kAxesRollSwing)
            local = RollZYToQuaternion(tangents);
        else
            local = QuaternionFromHalfTan(tangents);
    }
    return QuaternionFromAxesSpace(local, axes);
}
