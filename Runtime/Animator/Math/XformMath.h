#pragma once
// Transform operations of the animation math on xform (translation, rotation, scale; a point is
// scaled, then rotated, then translated). Pure functions of their arguments.
#include "Runtime/Animation/AnimationVectorTypes.h"

// The point v through x.
float4 XformMulVec(const xform& x, const float4& v);
// The point v through the inverse of x, ignoring x's scale.
float4 XformInvMulVecNoScale(const xform& x, const float4& v);
// parent ∘ child: the child's transform expressed in the parent's space.
xform XformMul(const xform& parent, const xform& child);
// b⁻¹ ∘ a with unit scale: a's translation and rotation relative to b; neither scale takes part.
xform XformInvMulNoScale(const xform& a, const xform& b);
// parent⁻¹ ∘ global: a transform given in the parent's space expressed relative to the parent
// (translation and scale divided component-wise by the parent's scale; XformMul's inverse).
xform XformInvMul(const xform& parent, const xform& global);
