#pragma once
// Component-wise arithmetic on float4 for the animation math: every operation works on all four
// components (a dot product sums all four), as one 4-wide instruction sequence would.
#include "Runtime/Animation/AnimationVectorTypes.h"

inline float4 operator+(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 operator-(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float4 operator*(const float4& a, const float4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float4 operator*(const float4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float4 operator-(const float4& a) { return {-a.x, -a.y, -a.z, -a.w}; }

// The sum of the four products.
inline float Dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// The cross product of the xyz parts; w 0.
inline float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
