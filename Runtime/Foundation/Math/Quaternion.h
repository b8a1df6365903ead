#pragma once
// Rotation quaternion (x, y, z, w), w the scalar part, 16 bytes, serialized as "Quaternionf".
// The product a·b is the Hamilton product and, as a rotation, applies b first. Euler angles
// are in radians and rotate about z, then x, then y (q = qy·qx·qz).
#include <cmath>
#include "Runtime/Foundation/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

class Quaternionf
{
public:
    float x, y, z, w;

    // The identity rotation (0, 0, 0, 1).
    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    explicit Quaternionf(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }
    void Set(const float* array)
    {
        x = array[0];
        y = array[1];
        z = array[2];
        w = array[3];
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    static const char* GetTypeString() { return "Quaternionf"; }

    // Exact comparisons (q and -q are the same rotation but compare unequal).
    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    Quaternionf& operator+=(const Quaternionf& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    Quaternionf& operator-=(const Quaternionf& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    Quaternionf& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Quaternionf& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    // this = this·q.
    Quaternionf& operator*=(const Quaternionf& q);
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
};

static_assert(sizeof(Quaternionf) == 16, "Quaternionf is four packed floats");

// Hamilton product a·b: the rotation that applies b first, then a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q)
{
    *this = *this * q;
    return *this;
}

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

// Four-component dot product.
inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
// Divides by the length without a check: a zero quaternion gives NaNs.
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// The unit quaternion, or the identity when the length is below Vector3f::epsilon.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float mag = Magnitude(q);
    return mag < Vector3f::epsilon ? Quaternionf::identity() : q / mag;
}
// (-x, -y, -z, w): the inverse of a unit quaternion.
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
// The inverse of any non-zero quaternion: the conjugate divided by the squared length.
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q) / SqrMagnitude(q); }
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float maxDistance = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= maxDistance * maxDistance;
}

// The rotation matrix of q (see QuaternionToMatrix) times v; q is expected to be unit length.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx2 = q.x * x2, yy2 = q.y * y2, zz2 = q.z * z2;
    const float xy2 = q.x * y2, xz2 = q.x * z2, yz2 = q.y * z2;
    const float wx2 = q.w * x2, wy2 = q.w * y2, wz2 = q.w * z2;
    return Vector3f((1.0f - (yy2 + zz2)) * v.x + (xy2 - wz2) * v.y + (xz2 + wy2) * v.z,
                    (xy2 + wz2) * v.x + (1.0f - (xx2 + zz2)) * v.y + (yz2 - wx2) * v.z,
                    (xz2 - wy2) * v.x + (yz2 + wx2) * v.y + (1.0f - (xx2 + yy2)) * v.z);
}
inline Vector3f operator*(const Quaternionf& q, const Vector3f& v) { return RotateVectorByQuat(q, v); }

// Rotation by angle radians about a unit axis.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

// Rotation matrix of q (not normalised first).
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
// The same with translation 0 and bottom row (0, 0, 0, 1).
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& m);
// Rotation of the (upper) 3x3 part of m; the result is always normalised.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);

// Euler angles (radians) to qy·qx·qz; not normalised.
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Euler angles in radians, each wrapped into [-0.0001, 2π - 0.0001].
Vector3f QuaternionToEuler(const Quaternionf& q);

// Spherical interpolation along the shorter arc; normalised linear interpolation once the two
// are within a cosine of 0.95. t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// Basis whose z axis points along view and whose y axis lies in the plane of view and up.
// Identity and false when view is shorter than 1e-5 or up is parallel to view; false with out
// unchanged when the computed basis is not orthonormal.
bool LookBasisToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// The quaternion of LookBasisToMatrix; false with q untouched when that fails.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q);
// Shortest rotation that turns from into to; the identity when either is shorter than 1e-5.
Quaternionf FromToQuaternionChecked(const Vector3f& from, const Vector3f& to);
// Angle in radians between two rotations: 2·acos(min(|a·b|, 1)).
float QuaternionAngle(const Quaternionf& a, const Quaternionf& b);
