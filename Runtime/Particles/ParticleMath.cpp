/*
 * Solves polynomials, tracks value ranges, normalises vectors and draws repeatable random values.
 * The root solvers form a chain: the cubic finds one root, divides it out and leaves the rest to
 * the quadratic, which falls back to a linear equation when its leading coefficient is tiny. The
 * random helpers build a new generator on each call, so equal seeds give equal results.
 */
#include "Runtime/Particles/ParticleMath.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/Random.h"

namespace Particles
{
double CubicPolynomialRoot(double a, double b, double c)
{
    // Substituting x = y - a/3 removes the square term and leaves y³ + 3p·y + 2q = 0.
    const double third = a / 3.0;
    const double q = third * third * third - third * b / 2.0 + c / 2.0;
    const double p = b / 3.0 - third * third;
    const double discriminant = q * q + p * p * p;
    if (discriminant >= 0.0)
    {
        const double s = std::sqrt(discriminant) - q;
        const double u = s > 0.0 ? std::cbrt(s) : -std::cbrt(-s);
        // u is 0 only for the triple root x = −a/3, where p is 0 as well.
        return u != 0.0 ? u - third - p / u : -third;
    }
    // A negative discriminant means three real roots and forces p below 0, so the square root is
    // real and the acos argument stays within -1 to 1. The angle is at most a third of pi, which
    // selects the largest root.
    const double radius = std::sqrt(-p * p * p);
    return 2.0 * std::cbrt(radius) * std::cos(std::acos(-q / radius) / 3.0) - third;
}

int SolveQuadraticRoots(double p, double q, double s, double roots[2])
{
    constexpr double kTiny = static_cast<double>(1e-5f);
    if (std::fabs(p) < kTiny)
    {
        if (std::fabs(q) <= kTiny)
            return 0;
        roots[0] = -s / q;
        return 1;
    }
    const double discriminant = q * q - 4.0 * p * s;
    // Negated so that a NaN discriminant also yields no roots.
    if (!(discriminant >= 0.0))
        return 0;
    const double root = std::sqrt(discriminant);
    roots[0] = (root - q) * (0.5 / p);
    roots[1] = (-root - q) * (0.5 / p);
    return 2;
}

int SolveCubicRoots(double a, double b, double c, double d, double roots[3])
{
    if (std::fabs(a) < static_cast<double>(0.0001f))
        return SolveQuadraticRoots(b, c, d, roots);
    const double x0 = static_cast<float>(CubicPolynomialRoot(b / a, c / a, d / a));
    roots[0] = x0;
    // Divides out x0. For x³ - 6x² + 11x - 6 the root 3 leaves linear -3 and constant 2, and x² -
    // 3x + 2 then gives 2 and 1.
    const double linear = x0 * a + b;
    const double constant = x0 * b + c + x0 * (x0 * a);
    return 1 + SolveQuadraticRoots(a, linear, constant, roots + 1);
}

ValueRange EmptyValueRange()
{
    // The ends are inverted so that the first finite value passed to ExpandRange sets both.
    return {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
}

void ExpandRange(ValueRange& range, float value)
{
    range.min = std::min(range.min, value);
    range.max = std::max(range.max, value);
}

Vector3f NormalizeWithFactor(const Vector3f& v, float& factor)
{
    constexpr float kTiny = 0.00001f;
    const float x = std::fabs(v.x) > kTiny ? v.x : 0.0f;
    const float y = std::fabs(v.y) > kTiny ? v.y : 0.0f;
    const float z = std::fabs(v.z) > kTiny ? v.z : 0.0f;
    const float largest = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
    if (!(largest > 0.0f))
    {
        factor = 0.0f;
        return Vector3f::zero;
    }
    // For (3, 4, 0) the largest is 4, the scaled vector (0.75, 1, 0) has length 1.25, and the
    // factor is 0.8 / 4 = 0.2.
    const float sx = x / largest, sy = y / largest, sz = z / largest;
    const float scaledInverse = 1.0f / std::sqrt(sx * sx + sy * sy + sz * sz);
    factor = scaledInverse / largest;
    return Vector3f(sx * scaledInverse, sy * scaledInverse, sz * scaledInverse);
}

float FirstRandomFloat(uint32_t seed)
{
    Rand generator(seed);
    return generator.GetFloat();
}

uint8_t FirstRandomByte(uint32_t seed)
{
    Rand generator(seed);
    return Rand::GetByteFromInt(generator.Get());
}

Vector3f RandomVector3FromSeed(uint32_t seed)
{
    Rand generator(seed);
    // Separate statements fix the draw order; as constructor arguments the calls could run in any
    // order and swap axes.
    const float x = generator.GetFloat();
    const float y = generator.GetFloat();
    const float z = generator.GetFloat();
    return Vector3f(x, y, z);
}
} // namespace Particles
