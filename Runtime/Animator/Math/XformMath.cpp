/*
 * Takes points and transforms into another transform's space by undoing its steps backwards:
 * subtract the translation, rotate by the conjugate and, in XformInvMul alone, divide by the
 * scale.
 */
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

float4 XformInvMulVecNoScale(const xform& x, const float4& v)
{
    return QuaternionRotate(QuaternionConjugate(x.q), v - x.t);
}

xform XformInvMulNoScale(const xform& a, const xform& b)
{
    xform result;
    result.t = XformInvMulVecNoScale(b, a.t);
    result.q = NormalizeFast(QuaternionMul(QuaternionConjugate(b.q), a.q));
    return result;
}

xform XformInvMul(const xform& parent, const xform& global)
{
    const float4 t = XformInvMulVecNoScale(parent, global.t);
    const float4& s = parent.s;
    xform result;
    result.t = float4{t.x / s.x, t.y / s.y, t.z / s.z, t.w};
    result.q = NormalizeFast(QuaternionMul(QuaternionConjugate(parent.q), global.q));
    // The w components are divided too, so all four of the parent's scale must be nonzero.
    result.s = float4{global.s.x / s.x, global.s.y / s.y, global.s.z / s.z, global.s.w / s.w};
    return result;
}
