#pragma once
// Rotation operations of the animation math on float4 quaternions (x, y, z, w; w the scalar
// part). Products are Hamilton products and a ⊗ b applies b first; angles are radians. Every
// normalised result comes from NormalizeFast (a reciprocal-square-root estimate with one
// refinement step), and the trigonometric conversions use the polynomial approximations of
// PolynomialTrig.h: the animation's poses depend on these exact formulas. All are pure
// functions of their arguments.
#include <algorithm>
#include <cfloat>
#include <xmmintrin.h>
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/Animator/Math/Float4Operators.h"

// v scaled to unit length over all four components; the zero vector stays zero: the processor's
// reciprocal-square-root estimate (about 12 bits) with one refinement step. Inline, with the
// products and the rotation below: the humanoid passes call them for every bone.
[[gnu::always_inline]] inline float4 NormalizeFast(const float4& v)
{
    const float d = Dot4(v, v);
    // The estimate of 1/sqrt(0) is infinite and the refinement would give NaN: zero stays zero.
    if (d == 0.0f)
        return {};
    const float e = std::min(_mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d))) * 0.999999821f, FLT_MAX);
    return v * ((3.00000024f - e * d * e) * (0.5f * e));
}
// Per component tan(v / 2) of angles wrapped into [−π, π] (the half angle clamped just inside
// ±π/2, so π gives a large finite value).
float4 HalfTan(const float4& v);
// Per component 2·atan(v), in double precision rounded to float: HalfTan's inverse.
float4 HalfTanInverse(const float4& v);

// a ⊗ b, not normalised.
[[gnu::always_inline]] inline float4 QuaternionMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline float4 QuaternionConjugate(const float4& q) { return {-q.x, -q.y, -q.z, q.w}; }
// Normalised blend from a toward b (toward −b when the two lie in opposite hemispheres); t holds
// the same weight in every component.
float4 QuaternionLerp(const float4& a, const float4& b, const float4& t);
// q scaled toward identity by w without trigonometry: 1 gives q, 0 identity.
float4 QuaternionWeight(const float4& q, float w);
// NormalizeFast(a.x·b.x, a.y·b.y, a.z·b.z, a.w).
float4 QuaternionScaleAxes(const float4& a, const float4& b);
// The rotation turning direction b onto direction a (both with w 0), not normalised.
float4 QuaternionFromTo(const float4& a, const float4& b);
// The unit quaternion of the rotation matrix with columns x, y and z (given as z, y, x).
float4 MatrixColumnsToQuaternion(const float4& z, const float4& y, const float4& x);

// qz(e.z) ⊗ qy(e.y) ⊗ qx(e.x), not normalised.
float4 EulerToQuaternionFast(const float4& e);
// The angles (x, y, z, 0) of a unit quaternion; at the poles y is ±π/2, z 0 and x carries the
// rest.
float4 QuaternionToEulerFast(const float4& q);

// Swing-twist forms over half-angle tangents: x the roll about X, y and z the swing.
// ZYRoll is swing ⊗ roll, RollZY is roll ⊗ swing; each inverse undoes its forward form for any
// rotation with w ≠ 0 (w 0 is read as 1e-6).
float4 ZYRollToQuaternion(const float4& v);
float4 RollZYToQuaternion(const float4& v);
float4 QuaternionToZYRoll(const float4& q);
float4 QuaternionToRollZY(const float4& q);

// v rotated by the unit quaternion q (w of v kept).
inline float4 QuaternionRotate(const float4& q, const float4& v)
{
    const float4 axis{q.x, q.y, q.z, 0.0f};
    const float4 first = Cross3(axis, v);
    return v + first * (2.0f * q.w) + Cross3(axis, first) * 2.0f;
}
