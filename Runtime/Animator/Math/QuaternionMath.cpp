#include "Runtime/Animator/Math/QuaternionMath.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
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

// tan(a / 2) of a wrapped into [−π, π], the half angle clamped just inside ±π/2.
inline float HalfTanOf(float f)
{
    float a = std::fabs(f) + 3.14159274f;
    a = a - std::trunc(a / 6.28318548f) * 6.28318548f - 3.14159274f;
    if (std::signbit(f))
        a = -a;
    const float half = std::clamp(0.5f * a, -1.57079542f, 1.57079542f);
    const float turns = kInverseTwoPi * half;
    return SineOfTurns(turns) / CosineOfTurns(turns);
}
} // namespace

float4 HalfTanInverse(const float4& v)
{
    auto inverse = [](float f) { return float(2.0 * std::atan(double(f))); };
    return float4{inverse(v.x), inverse(v.y), inverse(v.z), inverse(v.w)};
}

float4 HalfTan(const float4& v) { return {HalfTanOf(v.x), HalfTanOf(v.y), HalfTanOf(v.z), HalfTanOf(v.w)}; }

float4 HalfTanXYZ(const float4& v) { return {HalfTanOf(v.x), HalfTanOf(v.y), HalfTanOf(v.z), 0.0f}; }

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
