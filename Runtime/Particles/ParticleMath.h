#pragma once
// The numeric helpers of the particle modules: cubic and quadratic roots (for the extrema of
// curves), value ranges, normalisation that survives tiny and huge vectors, and the per-particle
// random values derived from a particle's seed.
//
// Per-particle random values are not stored: a module seeds a Rand with the particle's seed
// plus an offset of its own (wrapping addition) and takes the first draws, so a particle gets
// the same value from that module in every frame.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"

namespace Particles
{
// One real root of x³ + a·x² + b·x + c by Cardano's formula, in double precision.
double CubicPolynomialRoot(double a, double b, double c);

// The real roots of a·x³ + b·x² + c·x + d, at most three, in roots; returns their count. A
// cubic whose |a| is below 0.0001 is solved as the quadratic b·x² + c·x + d.
int SolveCubicRoots(double a, double b, double c, double d, double roots[3]);
// The real roots of p·x² + q·x + s (two also for a double root); returns their count. A |p|
// below 0.00001 leaves the linear equation, and a |q| below 0.00001 as well leaves no root.
int SolveQuadraticRoots(double p, double q, double s, double roots[2]);

// A closed value range; an empty one is (+infinity, −infinity).
struct ValueRange
{
    float min, max;
};
ValueRange EmptyValueRange();
void ExpandRange(ValueRange& range, float value);

// v at unit length and factor = 1/|v|. Components of absolute value at most 0.00001 count as
// 0, and the length is taken after dividing by the largest remaining component, so neither
// tiny nor huge vectors overflow. A vector whose components all count as 0 gives zero and a
// factor of 0.
Vector3f NormalizeWithFactor(const Vector3f& v, float& factor);

// The first draw of a Rand seeded with seed: float in [0, 1] and byte forms.
float FirstRandomFloat(uint32_t seed);
uint8_t FirstRandomByte(uint32_t seed);
// Three successive float draws (x, y, z) of one Rand seeded with seed.
Vector3f RandomVector3FromSeed(uint32_t seed);

// The offsets the modules add to a particle's seed, one per use.
constexpr uint32_t kStartSpeedSeedOffset = static_cast<uint32_t>(-1767223837);
constexpr uint32_t kColorSeedOffset = 1494990940u;
constexpr uint32_t kColorBySpeedSeedOffset = 1089181156u;
constexpr uint32_t kForceSeedOffset = 306581307u;
constexpr uint32_t kClampVelocitySeedOffset = 322376503u;
} // namespace Particles
