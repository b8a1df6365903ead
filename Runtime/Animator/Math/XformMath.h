#pragma once
// Transform operations of the animation math on xform (translation, rotation, scale; a point is
// scaled, then rotated, then translated). Pure functions of their arguments.
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

// The point v through x.
inline float4 XformMulVec(const xform& x, const float4& v) { return x.t + QuaternionRotate(x.q, x.s * v); }
// The point v through the inverse of x, ignoring x's scale.
float4 XformInvMulVecNoScale(const xform& x, const float4& v);
// parent ∘ child: the child's transform expressed in the parent's space.
inline xform XformMul(const xform& parent, const xform& child)
{
    xform result;
    result.t = XformMulVec(parent, child.t);
    result.q = NormalizeFast(QuaternionMul(parent.q, child.q));
    result.s = parent.s * child.s;
    return result;
}
// b⁻¹ ∘ a with unit scale: a's translation and rotation relative to b; neither scale takes part.
xform XformInvMulNoScale(const xform& a, const xform& b);
// parent⁻¹ ∘ global: a transform given in the parent's space expressed relative to the parent
// (translation and scale divided component-wise by the parent's scale; XformMul's inverse).
xform XformInvMul(const xform& parent, const xform& global);
