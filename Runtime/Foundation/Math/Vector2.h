/*
 * Stores a 2D vector as two adjacent floats and gives it value-style arithmetic. The compound
 * operators change the object in place and return it, while the free operators build new values
 * from their operands. Length-based helpers stack on Dot: Magnitude takes its root, and the
 * normalising functions divide by that length.
 */
#pragma once
// Two-component float vector: x, y and nothing else (8 bytes), serialized as "Vector2f".
#include <cmath>
#include "Runtime/Foundation/Math/FloatConversion.h"

class Vector2f
{
public:
    // Order and adjacency matter: GetPtr and operator[] reach y by stepping one float on from x.
    float x, y;

    // (0, 0), (1, 1), (1, 0), (0, 1).
    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const Vector2f yAxis;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}
    // Reads two floats, so the pointer must be valid for both; explicit keeps a bare pointer from
    // turning into a vector unnoticed.
    explicit Vector2f(const float* array) : x(array[0]), y(array[1]) {}

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // No range check: i must be 0 or 1.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    static const char* GetTypeString() { return "Vector2f"; }

    // Exact comparisons.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    // A NaN component makes this true even when a vector is compared with itself.
    bool operator!=(const Vector2f& v) const { return x != v.x || y != v.y; }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }
};

static_assert(sizeof(Vector2f) == 8, "Vector2f is two packed floats");

// Defined after the class because a constexpr object needs the complete type; inline allows the
// header in many translation units.
inline constexpr Vector2f Vector2f::zero(0.0f, 0.0f);
inline constexpr Vector2f Vector2f::one(1.0f, 1.0f);
inline constexpr Vector2f Vector2f::xAxis(1.0f, 0.0f);
inline constexpr Vector2f Vector2f::yAxis(0.0f, 1.0f);

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator/(const Vector2f& v, float s) { return Vector2f(v.x / s, v.y / s); }

// Component-wise product.
inline Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
// The squares overflow to infinity once a component passes about 1.8e19, and the length with them.
inline float Magnitude(const Vector2f& v) { return std::sqrt(Dot(v, v)); }
// Divides by the length without a check: a zero vector gives NaNs.
inline Vector2f Normalize(const Vector2f& v) { return v / Magnitude(v); }
// The unit vector, or fallback when the length is not above 1e-5.
inline Vector2f NormalizeSafe(const Vector2f& v, const Vector2f& fallback = Vector2f::zero)
{
    // A NaN length fails the comparison below as well, so it also yields fallback. (3, 4) has
    // length 5 and gives (0.6, 0.8).
    const float mag = Magnitude(v);
    return mag > 1e-5f ? v / mag : fallback;
}
// t is not clamped: from 2 to 6, t = 1.5 extrapolates to 8.
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t) { return from + (to - from) * t; }
// Chosen per component, so the result can equal neither input: (1, 5) and (3, 2) give (1, 2).
inline Vector2f Min(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y);
}
inline Vector2f Max(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}
inline Vector2f Abs(const Vector2f& v) { return Vector2f(std::fabs(v.x), std::fabs(v.y)); }
// True when the two points are at most maxDistance apart.
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float maxDistance = 1e-5f)
{
    // Comparing squares saves the root; a NaN in either point gives false.
    return SqrMagnitude(a - b) <= maxDistance * maxDistance;
}
