#pragma once
// The polynomial sine, arctangent and arcsine of the animation math. Their results are part of
// the animation's behaviour (muscle values and blended rotations depend on them), so they are
// used instead of the standard library's functions wherever the animation math needs a sine, a
// cosine, an arctangent or an arcsine.

#include <cmath>

namespace PolynomialTrigDetail
{
// sin(2πu) for |u| ≤ 0.25 (1 at 0.25).
inline float QuarterTurnSine(float u)
{
    const float u2 = u * u;
    return u * (6.28318548f + u2 * -41.2831841f + u2 * u2 * 76.0354614f);
}

// The nearest integer, ties to even, as nearbyint gives it in the default rounding mode, without
// the library call (which saves and restores the floating-point environment): below 2^23 adding
// 2^23 leaves no fraction bits, so the sum rounds to the integer; larger values, infinities and
// NaN are their own result. The sign comes back with copysign, so -0.3 gives -0.
inline float RoundToNearestEven(float f)
{
    constexpr float kNoFraction = 8388608.0f; // 2^23
    const float magnitude = std::fabs(f);
    if (!(magnitude < kNoFraction))
        return f;
    const float sum = magnitude + kNoFraction;
    return std::copysign(sum - kNoFraction, f);
}
} // namespace PolynomialTrigDetail

// sin(2π·turns) and cos(2π·turns) for any angle in turns. Inline: the muscle conversions call
// them for every bone.
inline float SineOfTurns(float turns)
{
    using namespace PolynomialTrigDetail;
    const float shifted = turns - 0.25f;
    return QuarterTurnSine(0.25f - std::fabs(shifted - RoundToNearestEven(shifted)));
}
inline float CosineOfTurns(float turns)
{
    using namespace PolynomialTrigDetail;
    return QuarterTurnSine(0.25f - std::fabs(turns - RoundToNearestEven(turns)));
}
// Four-quadrant arctangent of y / x in radians; the result takes the sign bit of y.
float ArcTangent2Fast(float y, float x);
// Arcsine of f in [0, 1], in radians.
float ArcSineFast(float f);
