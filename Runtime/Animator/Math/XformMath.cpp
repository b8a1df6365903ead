#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

float4 XformMulVec(const xform& x, const float4& v) { return x.t + QuaternionRotate(x.q, x.s * v); }

float4 XformInvMulVecNoScale(const xform& x, const float4& v)
{
    return QuaternionRotate(QuaternionConjugate(x.q), v - x.t);
}

xform XformMul(const xform& parent, const xform& child)
{
    xform result;
    result.t = XformMulVec(parent, child.t);
    result.q = NormalizeFast(QuaternionMul(parent.q, child.q));
    result.s = parent.s * child.s;
    return result;
}

xform XformInvMulNoScale(const xform& a, const xform& b)
{
    xform result;
    result.t = XformInvMulVecNoScale(b, a.t);
    result.q = NormalizeFast(QuaternionMul(QuaternionConjugate(b.q), a.q));
    return result;
}
