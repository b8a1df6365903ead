#pragma once
// Scalar helpers shared by the math library: constants, rounding to integers, clamping.
// Everything is single precision; the rounding helpers reproduce the engine's exact results
// (see RoundfToInt and RoundToInt), which differ for negative input.
#include <cmath>
#include <limits>

inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kHalfPI = 1.57079632679489661923f;
// 2π rounded to single precision (6.28318548).
inline constexpr float kTwoPI = 6.28318530717958647692f;
// Degree/radian factors used by the transform's Euler accessors, as single-precision values.
inline constexpr float kDeg2Rad = 0.0174532924f;
inline constexpr float kRad2Deg = 57.2957764f;

inline float Deg2Rad(float degrees) { return degrees * kDeg2Rad; }
inline float Rad2Deg(float radians) { return radians * kRad2Deg; }

inline float Abs(float v) { return std::fabs(v); }
inline float Sqr(float v) { return v * v; }

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// 0 below 0, 1 above 1, else the value (NaN passes through).
inline float Clamp01(float v)
{
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}

inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }

// |a - b| <= epsilon.
inline bool CompareApproximately(float a, float b, float epsilon = 1e-5f) { return std::fabs(a - b) <= epsilon; }

inline bool IsFinite(float v) { return std::isfinite(v); }

// floor(x + 0.5) as an int. The sum is formed in double precision, so it is exact for every
// float in int range (0.49999997 gives 0, unlike RoundToInt). A negative sum is truncated
// after subtracting the largest float below 1, which keeps an exact integer sum where it is
// (-1.5 gives -1); in single precision that subtraction would round to a whole 1.
inline int RoundfToInt(float x)
{
    const double sum = static_cast<double>(x) + 0.5;
    if (sum >= 0.0)
        return static_cast<int>(sum);
    return static_cast<int>(sum - 0.99999994);
}

// x + 0.5 rounded to single precision, then truncated toward zero. Only meant for values that
// are not negative (colour channels scaled to 0..255 and alike): a negative sum rounds toward
// zero (-1.7 gives -1).
inline int RoundToInt(float x)
{
    const float sum = x + 0.5f;
    return static_cast<int>(sum);
}

// Truncation toward zero for values that come from outside (scripts, files): NaN gives 0 and a
// value beyond int's range the nearest end, where the plain conversion is undefined.
inline int SaturatedTruncateToInt(double x)
{
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

inline int FloorfToInt(float x) { return static_cast<int>(std::floor(x)); }
inline int CeilfToInt(float x) { return static_cast<int>(std::ceil(x)); }
