#pragma once
// The per-particle inputs of the module loops: the normalised age, the speed, the mapping of a
// speed range onto curve times, the random value a module draws from a particle's seed, and
// the evaluation of a module's curve in the loops' own rules.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace Particles
{
class MinMaxCurve;
class ParticleArrays;

// (startLifetime − lifetime) / startLifetime; a start lifetime that is not positive counts as
// age 1, so no module sees NaN.
float NormalizedAge(const ParticleArrays& particles, size_t index);
// |velocity + moduleVelocity|.
float ParticleSpeed(const ParticleArrays& particles, size_t index);

// Maps speeds in [range.x, range.y] onto curve times 0..1 (clamped outside).
struct SpeedMapping
{
    explicit SpeedMapping(const Vector2f& range);
    float operator()(float speed) const;
    float scale, offset;
};

// Keeps a speed range at least 0.001 wide (NaN repaired too): the start is lowered below the
// end, or the end raised above the start.
void LowerRangeStart(Vector2f& range);
void RaiseRangeEnd(Vector2f& range);

// The random value in [0, 1] a module with the offset gets for a particle.
float ParticleRandom(const ParticleArrays& particles, size_t index, uint32_t offset);
// The same, drawn only when the curve's mode uses it (0 otherwise).
float ParticleRandomFor(const MinMaxCurve& curve, const ParticleArrays& particles, size_t index, uint32_t offset);

// A module's curve in the module loops: the constant; the random polynomial lerp (optimised,
// random modes); the upper polynomial (optimised curve); otherwise the curve itself
// (MinMaxCurve::EvaluateSlow).
float EvaluateModuleCurve(const MinMaxCurve& curve, float time, float random);

// Three per-axis curves evaluated together, the loop chosen once from their modes: all
// constant, their scalars; any not optimised, each through the curve itself with its own
// random value; all random, each random polynomial lerp; otherwise each upper polynomial (the
// random values unused, whatever an axis's mode).
class AxisCurves
{
public:
    AxisCurves(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z);
    // t the normalised age; seed the particle's seed plus the module's offset.
    Vector3f operator()(float t, uint32_t seed) const;

private:
    const MinMaxCurve &m_X, &m_Y, &m_Z;
    bool m_AllConstant, m_AnySlow, m_AllRandom;
};

// The seed offsets of the velocity, rotation and size modules and the texture sheet.
constexpr uint32_t kRotationSeedOffset = 1793934638u;
constexpr uint32_t kRotationBySpeedSeedOffset = static_cast<uint32_t>(-557535583);
constexpr uint32_t kSizeSeedOffset = static_cast<uint32_t>(-1926462415);
constexpr uint32_t kSizeBySpeedSeedOffset = static_cast<uint32_t>(-209354897);
constexpr uint32_t kVelocitySeedOffset = static_cast<uint32_t>(-520366028);
constexpr uint32_t kSheetFrameSeedOffset = 326370691u;
constexpr uint32_t kSheetRowSeedOffset = static_cast<uint32_t>(-1353703356);
} // namespace Particles
