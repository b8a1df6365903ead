/*
 * Multiplies an array of sizes, indexed like the particles, by curve factors. Both modules share
 * ScaleSizes and differ in the time they feed the curve and in their seed offset. As each
 * multiplies in place, the sizes must be filled in beforehand and the two effects combine.
 */
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"

namespace Particles
{
namespace
{
template<class Time>
void ScaleSizes(const MinMaxCurve& curve, const ParticleArrays& particles, float* sizes, size_t from, size_t to,
                uint32_t seedOffset, Time time)
{
    for (size_t i = from; i < to; ++i)
    {
        const float factor = EvaluateModuleCurve(curve, time(i), ParticleRandomFor(curve, particles, i, seedOffset));
        // The comparison also turns a NaN factor into 0.
        sizes[i] *= factor > 0.0f ? factor : 0.0f;
    }
}
} // namespace

void SizeModule::Update(const ParticleArrays& particles, float* sizes, size_t from, size_t to) const
{
    ScaleSizes(curve, particles, sizes, from, to, kSizeSeedOffset,
               [&particles](size_t i) { return NormalizedAge(particles, i); });
}

void SizeBySpeedModule::Update(const ParticleArrays& particles, float* sizes, size_t from, size_t to) const
{
    const SpeedMapping mapping(range);
    ScaleSizes(curve, particles, sizes, from, to, kSizeBySpeedSeedOffset,
               [&](size_t i) { return mapping(ParticleSpeed(particles, i)); });
}

void SizeBySpeedModule::CheckConsistency() { LowerRangeStart(range); }
} // namespace Particles
