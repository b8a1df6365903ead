/*
 * Stores four adjacent floats and treats them alike in arithmetic: w takes part in sums, scaling,
 * dot products and lengths just as x, y and z do. Compound operators modify the object and return
 * it, and the free operators return new values. Code that wants only the spatial part has to take
 * xyz() first.
 */
#pragma once
// Four-component float vector: x, y, z, w and nothing else (16 bytes), serialized as
// "Vector4f". Also the row and column type of Matrix4x4f.
#include <cmath>
#include "Runtime/Foundation/Math/Vector3.h"

class Vector4f
{
public:
    // GetPtr and operator[] walk from x through w, so the members must stay adjacent and in this
    // order.
    float x, y, z, w;

    // w starts at 0 as well, not at the 1 of a homogeneous point.
    constexpr Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // The caller chooses w: under an affine matrix with column vectors, 1 lets the translation
    // apply and 0 cancels it.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    // Reads four floats; a three-float array is too short.
    explicit Vector4f(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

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
    // No range check: i must be 0 to 3.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // The first three components.
    Vector3f xyz() const { return Vector3f(x, y, z); }

    static const char* GetTypeString() { return "Vector4f"; }

    // Exact comparisons.
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    // Being the negation of ==, this is true for a vector with a NaN component compared with
    // itself.
    bool operator!=(const Vector4f& v) const { return !(*this == v); }

    Vector4f& operator+=(const Vector4f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    Vector4f& operator-=(const Vector4f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    Vector4f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Vector4f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    Vector4f operator-() const { return Vector4f(-x, -y, -z, -w); }
};

// Guards the layout that pointer access depends on: an added member or a virtual function would
// break it.
static_assert(sizeof(Vector4f) == 16, "Vector4f is four packed floats");

inline Vector4f operator+(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4f operator-(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4f operator*(const Vector4f& v, float s) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s); }
inline Vector4f operator*(float s, const Vector4f& v) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s); }
inline Vector4f operator/(const Vector4f& v, float s) { return Vector4f(v.x / s, v.y / s, v.z / s, v.w / s); }

inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Vector4f& v) { return Dot(v, v); }
// w counts towards the length: (1, 2, 2, 4) gives √25 = 5, where its first three components alone
// give 3.
inline float Magnitude(const Vector4f& v) { return std::sqrt(Dot(v, v)); }
// w is interpolated too, and t is not clamped, so values outside 0 to 1 extrapolate.
inline Vector4f Lerp(const Vector4f& from, const Vector4f& to, float t) { return from + (to - from) * t; }
