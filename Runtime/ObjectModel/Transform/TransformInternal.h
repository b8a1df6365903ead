#pragma once
// Helpers shared by the transform sources: scale-type arithmetic, the safe reciprocal, and the
// local and local-to-world matrix builders of the hot path (inline SSE, no calls).
#include <cmath>
#include <xmmintrin.h>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace TransformInternal
{
// This transform and 30 ancestors: the work list of one matrix pass lives on the stack.
constexpr int kWorkListSize = 31;

constexpr float kRadiansToDegrees = 57.2957764f;
constexpr float kDegreesToRadians = 0.0174532924f;

// Combines the types of a chain: uniform and non-uniform by OR, the mirroring by parity.
inline int CombineTypes(int a, int b) { return ((a | b) & ~kScaleMirrored) | ((a ^ b) & kScaleMirrored); }

// Uniform is cleared whenever non-uniform is set.
inline TransformType FinishType(int type)
{
    if (type & kScaleNonUniform)
        type &= ~kScaleUniform;
    return TransformType(type);
}

// 1/c, or 0 for components within 1e-5 of zero, so degenerate scales never give infinities.
inline float SafeReciprocal(float c) { return std::fabs(c) > Vector3f::epsilon ? 1.0f / c : 0.0f; }
inline Vector3f SafeReciprocal(const Vector3f& v)
{
    return Vector3f(SafeReciprocal(v.x), SafeReciprocal(v.y), SafeReciprocal(v.z));
}

// (axis·sin(angle/2), cos(angle/2)) with the axis taken as given.
inline Quaternionf AxisAngleUnnormalized(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// The three columns of R(q)·diag(s) (s ignored for scale type 0, as SetTR) in registers, the
// fourth lane 0.
struct LocalColumns
{
    __m128 c0, c1, c2, c3;
};

inline LocalColumns MakeLocalColumns(const Vector3f& p, const Quaternionf& q, const Vector3f& s, int scaleType)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx2 = q.x * x2, yy2 = q.y * y2, zz2 = q.z * z2;
    const float xy2 = q.x * y2, xz2 = q.x * z2, yz2 = q.y * z2;
    const float wx2 = q.w * x2, wy2 = q.w * y2, wz2 = q.w * z2;
    LocalColumns l;
    l.c0 = _mm_setr_ps(1.0f - (yy2 + zz2), xy2 + wz2, xz2 - wy2, 0.0f);
    l.c1 = _mm_setr_ps(xy2 - wz2, 1.0f - (xx2 + zz2), yz2 + wx2, 0.0f);
    l.c2 = _mm_setr_ps(xz2 + wy2, yz2 - wx2, 1.0f - (xx2 + yy2), 0.0f);
    l.c3 = _mm_setr_ps(p.x, p.y, p.z, 1.0f);
    if (scaleType != kScaleNone)
    {
        l.c0 = _mm_mul_ps(l.c0, _mm_set1_ps(s.x));
        l.c1 = _mm_mul_ps(l.c1, _mm_set1_ps(s.y));
        l.c2 = _mm_mul_ps(l.c2, _mm_set1_ps(s.z));
    }
    return l;
}

// The local matrix: SetTRS, or SetTR for scale type 0.
inline void BuildLocalMatrix(const Vector3f& p, const Quaternionf& q, const Vector3f& s, int scaleType, Matrix4x4f& out)
{
    const LocalColumns l = MakeLocalColumns(p, q, s, scaleType);
    _mm_storeu_ps(out.m_Data, l.c0);
    _mm_storeu_ps(out.m_Data + 4, l.c1);
    _mm_storeu_ps(out.m_Data + 8, l.c2);
    _mm_storeu_ps(out.m_Data + 12, l.c3);
}

// out = parent·local for an affine parent (bottom row 0, 0, 0, 1); out may not be parent.
inline void ComposeWorldMatrix(const Matrix4x4f& parent, const LocalColumns& l, Matrix4x4f& out)
{
    const __m128 p0 = _mm_loadu_ps(parent.m_Data);
    const __m128 p1 = _mm_loadu_ps(parent.m_Data + 4);
    const __m128 p2 = _mm_loadu_ps(parent.m_Data + 8);
    const __m128 p3 = _mm_loadu_ps(parent.m_Data + 12);
    const __m128 cols[4] = {l.c0, l.c1, l.c2, l.c3};
    for (int j = 0; j < 4; ++j)
    {
        const __m128 b = cols[j];
        __m128 r = _mm_mul_ps(p0, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)));
        r = _mm_add_ps(r, _mm_mul_ps(p1, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1))));
        r = _mm_add_ps(r, _mm_mul_ps(p2, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2))));
        if (j == 3)
            r = _mm_add_ps(r, p3);
        _mm_storeu_ps(out.m_Data + j * 4, r);
    }
}

// out = lhs·rhs of two affine matrices; out must be neither input.
inline void MultiplyAffine(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    LocalColumns l;
    l.c0 = _mm_loadu_ps(rhs.m_Data);
    l.c1 = _mm_loadu_ps(rhs.m_Data + 4);
    l.c2 = _mm_loadu_ps(rhs.m_Data + 8);
    l.c3 = _mm_loadu_ps(rhs.m_Data + 12);
    ComposeWorldMatrix(lhs, l, out);
}
} // namespace TransformInternal
