#include "Runtime/Animator/Math/QuaternionMath.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <emmintrin.h>
#include <xmmintrin.h>
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/PolynomialTrig.h"

namespace
{
constexpr float kInverseTwoPi = 0.159154937f;

// a = q / w with w 0 read as 1e-6, and a's w cleared.
float4 DivideByScalarPart(const float4& q)
{
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return {q.x / w, q.y / w, q.z / w, 0.0f};
}

// Per lane the nearest integer, ties to even, like PolynomialTrig's RoundToNearestEven: below 2^23
// adding 2^23 leaves no fraction bits; larger values, infinities and NaN are their own result.
__m128 RoundToNearestEven4(__m128 x)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 noFraction = _mm_set1_ps(8388608.0f);
    const __m128 magnitude = _mm_andnot_ps(sign, x);
    const __m128 rounded = _mm_sub_ps(_mm_add_ps(magnitude, noFraction), noFraction);
    const __m128 small = _mm_cmplt_ps(magnitude, noFraction);
    const __m128 signed_ = _mm_or_ps(rounded, _mm_and_ps(x, sign));
    return _mm_or_ps(_mm_and_ps(small, signed_), _mm_andnot_ps(small, x));
}

// Per lane std::trunc: below 2^23 through the integer conversion (the sign kept, so -0.5 gives
// -0), larger values, infinities and NaN as they are.
__m128 Truncate4(__m128 x)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(8388608.0f));
    const __m128 whole = _mm_or_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(x)), _mm_and_ps(x, sign));
    return _mm_or_ps(_mm_and_ps(small, whole), _mm_andnot_ps(small, x));
}

// Per lane sin(2πu) for |u| ≤ 0.25, in PolynomialTrig's order of operations.
__m128 QuarterTurnSine4(__m128 u)
{
    const __m128 u2 = _mm_mul_ps(u, u);
    const __m128 inner = _mm_add_ps(_mm_set1_ps(6.28318548f), _mm_mul_ps(u2, _mm_set1_ps(-41.2831841f)));
    return _mm_mul_ps(u, _mm_add_ps(inner, _mm_mul_ps(_mm_mul_ps(u2, u2), _mm_set1_ps(76.0354614f))));
}

// tan(a / 2) of each lane's angle wrapped into [−π, π], the half angle clamped just inside ±π/2,
// with SineOfTurns over CosineOfTurns: the scalar formulas lane by lane, the same operations in
// the same order, so every lane's result is the scalar one.
__m128 HalfTan4(__m128 f)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 pi = _mm_set1_ps(3.14159274f);
    const __m128 twoPi = _mm_set1_ps(6.28318548f);
    const __m128 quarter = _mm_set1_ps(0.25f);
    __m128 a = _mm_add_ps(_mm_andnot_ps(sign, f), pi);
    a = _mm_sub_ps(_mm_sub_ps(a, _mm_mul_ps(Truncate4(_mm_div_ps(a, twoPi)), twoPi)), pi);
    a = _mm_xor_ps(a, _mm_and_ps(f, sign));
    // max then min keep a NaN, as std::clamp does.
    const __m128 half =
        _mm_min_ps(_mm_set1_ps(1.57079542f), _mm_max_ps(_mm_set1_ps(-1.57079542f), _mm_mul_ps(_mm_set1_ps(0.5f), a)));
    const __m128 turns = _mm_mul_ps(_mm_set1_ps(kInverseTwoPi), half);
    const __m128 shifted = _mm_sub_ps(turns, quarter);
    const __m128 sine =
        QuarterTurnSine4(_mm_sub_ps(quarter, _mm_andnot_ps(sign, _mm_sub_ps(shifted, RoundToNearestEven4(shifted)))));
    const __m128 cosine =
        QuarterTurnSine4(_mm_sub_ps(quarter, _mm_andnot_ps(sign, _mm_sub_ps(turns, RoundToNearestEven4(turns)))));
    return _mm_div_ps(sine, cosine);
}

float4 HalfTanOfLanes(float x, float y, float z, float w)
{
    alignas(16) float out[4];
    _mm_store_ps(out, HalfTan4(_mm_setr_ps(x, y, z, w)));
    return {out[0], out[1], out[2], out[3]};
}
} // namespace

float4 HalfTanInverse(const float4& v)
{
    // atan(±0) is ±0: the zero lanes (a swing-twist form's w) skip the library call.
    auto inverse = [](float f) { return f == 0.0f ? f : float(2.0 * std::atan(double(f))); };
    return float4{inverse(v.x), inverse(v.y), inverse(v.z), inverse(v.w)};
}

float4 HalfTan(const float4& v) { return HalfTanOfLanes(v.x, v.y, v.z, v.w); }

float4 QuaternionLerp(const float4& a, const float4& b, const float4& t)
{
    const float4 nearB = std::signbit(Dot4(a, b)) ? -b : b;
    return NormalizeFast(a + (nearB - a) * t);
}

float4 QuaternionWeight(const float4& q, float w) { return NormalizeFast({q.x * w, q.y * w, q.z * w, q.w}); }

float4 QuaternionScaleAxes(const float4& a, const float4& b)
{
    return NormalizeFast({a.x * b.x, a.y * b.y, a.z * b.z, a.w});
}

float4 QuaternionFromTo(const float4& a, const float4& b)
{
    float4 r = Cross3(b, a);
    r.w = std::sqrt(Dot4(a, a) * Dot4(b, b)) + Dot4(a, b);
    return r;
}

float4 MatrixColumnsToQuaternion(const float4& z, const float4& y, const float4& x)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    float4 r;
    if (m00 >= 0.0f)
    {
        if (m11 + m22 >= 0.0f)
            r = {m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22};
        else
            r = {1.0f + m00 - m11 - m22, m10 + m01, m02 + m20, m21 - m12};
    }
    else
    {
        if (m11 - m22 >= 0.0f)
            r = {m10 + m01, 1.0f - m00 + m11 - m22, m21 + m12, m02 - m20};
        else
            r = {m02 + m20, m21 + m12, 1.0f - m00 - m11 + m22, m10 - m01};
    }
    return NormalizeFast(r);
}

float4 EulerToQuaternionFast(const float4& e)
{
    const float4 turns = e * (0.5f * kInverseTwoPi);
    const float sx = SineOfTurns(turns.x), cx = CosineOfTurns(turns.x);
    const float sy = SineOfTurns(turns.y), cy = CosineOfTurns(turns.y);
    const float sz = SineOfTurns(turns.z), cz = CosineOfTurns(turns.z);
    return {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
            cx * cy * cz + sx * sy * sz};
}

float4 QuaternionToEulerFast(const float4& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float e = x * z - y * w;
    if (e >= 0.499998987f)
        return {ArcTangent2Fast(x * w - y * z, -x * z - y * w), -1.57079637f, 0.0f, 0.0f};
    if (e <= -0.499998987f)
        return {ArcTangent2Fast(x * y - w * z, y * y + w * w - 0.5f), 1.57079637f, 0.0f, 0.0f};
    return {ArcTangent2Fast(y * z + w * x, w * w + z * z - 0.5f), -std::copysign(ArcSineFast(std::fabs(2.0f * e)), e),
            ArcTangent2Fast(x * y + w * z, w * w + x * x - 0.5f), 0.0f};
}

float4 ZYRollToQuaternion(const float4& v) { return NormalizeFast({v.x, v.y + v.x * v.z, v.z - v.x * v.y, 1.0f}); }

float4 RollZYToQuaternion(const float4& v) { return NormalizeFast({v.x, v.y - v.x * v.z, v.z + v.x * v.y, 1.0f}); }

float4 QuaternionToZYRoll(const float4& q)
{
    const float4 a = DivideByScalarPart(q);
    const float scale = 1.0f + a.x * a.x;
    return {a.x, (a.y - a.z * a.x) / scale, (a.z + a.y * a.x) / scale, 0.0f};
}

float4 QuaternionToRollZY(const float4& q)
{
    const float4 a = DivideByScalarPart(q);
    const float scale = 1.0f + a.x * a.x;
    return {a.x, (a.y + a.z * a.x) / scale, (a.z - a.y * a.x) / scale, 0.0f};
}
