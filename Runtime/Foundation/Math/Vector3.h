#pragma once
// Three-component float vector: x, y, z and nothing else (12 bytes), serialized as "Vector3f".
// Points and directions alike; matrices multiply them as column vectors.
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/FloatConversion.h"

class Vector3f
{
public:
    float x, y, z;

    // The length below which the math library treats a vector as degenerate and answers with
    // a fixed fall-back value (single precision 9.99999975e-6).
    static constexpr float epsilon = 1e-5f;
    static constexpr float infinity = std::numeric_limits<float>::infinity();

    static const Vector3f infinityVec; // (+inf, +inf, +inf)
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* array) : x(array[0]), y(array[1]), z(array[2]) {}

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }
    void Set(const float* array)
    {
        x = array[0];
        y = array[1];
        z = array[2];
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    static const char* GetTypeString() { return "Vector3f"; }

    // Exact comparisons.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return x != v.x || y != v.y || z != v.z; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
};

static_assert(sizeof(Vector3f) == 12, "Vector3f is three packed floats");

inline constexpr Vector3f Vector3f::infinityVec(Vector3f::infinity, Vector3f::infinity, Vector3f::infinity);
inline constexpr Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// x² + y² + z² and its square root.
inline float SqrMagnitude(const Vector3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }
// Divides by the length without a check: a zero vector gives NaNs.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// The unit vector, or fallback when the length is not above Vector3f::epsilon.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    const float mag = Magnitude(v);
    return mag > Vector3f::epsilon ? v / mag : fallback;
}
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t) { return from + (to - from) * t; }
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
// True when the two points are at most maxDistance apart.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float maxDistance = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= maxDistance * maxDistance;
}

// Gram-Schmidt in place. a becomes unit length ((1, 0, 0) when shorter than 1e-5); b becomes
// the unit vector of its part perpendicular to a (an arbitrary perpendicular when that part is
// shorter than 1e-5); c, in the three-vector form, the unit vector perpendicular to both
// (a × b when its perpendicular part is too short).
void OrthoNormalize(Vector3f* a, Vector3f* b);
void OrthoNormalize(Vector3f* a, Vector3f* b, Vector3f* c);

// current moved towards target by at most maxDelta; exactly target once within reach.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);
// current turned towards target's direction by at most maxRadians while its length moves
// towards target's length by at most maxMagnitude. Falls back to MoveTowards when either
// vector is shorter than 1e-5 or the two already point the same way.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude);
// Spherical interpolation of direction with linear interpolation of length; t is not clamped.
Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t);
// Unit vector computed after dividing by the largest component, which avoids overflow and
// underflow of the squares. Components of magnitude at most 1e-5 count as 0; a zero vector
// gives (0, 1, 0) and inverseLength 0. inverseLength is 1/|v| of the vector so cleaned.
Vector3f NormalizeByLargestComponent(const Vector3f& v, float& inverseLength);
