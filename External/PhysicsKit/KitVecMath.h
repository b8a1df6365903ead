#pragma once
// Small vector and rotation arithmetic on the kit's value types, for the kit's own solvers (the
// cloth); the rigid-body side converts to the simulation library's types instead.
#include <cmath>
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
inline Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 operator-(const Vec3& a) { return Vec3(-a.x, -a.y, -a.z); }
inline Vec3 operator*(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
inline Vec3& operator+=(Vec3& a, const Vec3& b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, const Vec3& b) { return a = a - b; }
inline float VDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 VCross(const Vec3& a, const Vec3& b)
{
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float VLength(const Vec3& a) { return std::sqrt(VDot(a, a)); }
inline Vec3 VScale(const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }

inline Quat Conjugate(const Quat& q) { return Quat(-q.x, -q.y, -q.z, q.w); }
inline Quat operator*(const Quat& a, const Quat& b)
{
    return Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Vec3 Rotate(const Quat& q, const Vec3& v)
{
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 t = VCross(u, v) * 2.0f;
    return v + t * q.w + VCross(u, t);
}
// The pose's frame applied to a local point, and its inverse.
inline Vec3 TransformPoint(const Transform& t, const Vec3& v) { return Rotate(t.q, v) + t.p; }
inline Vec3 InverseTransformPoint(const Transform& t, const Vec3& v) { return Rotate(Conjugate(t.q), v - t.p); }
} // namespace PhysicsKit
