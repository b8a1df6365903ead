/*
 * Adds a curve's value to each particle's angular speed, read either at the particle's normalized
 * age or at its speed mapped through a range. Both modules share one loop and differ in the time
 * function and seed offset they pass. The loop accumulates, so neither replaces what the other has
 * added.
 */
#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"

namespace Particles
{
namespace
{
template<class Time>
void AddAngularSpeed(const MinMaxCurve& curve, ParticleArrays& particles, size_t from, size_t to, uint32_t seedOffset,
                     Time time)
{
    // Without angular speed storage there is nothing to add to.
    if (!particles.hasAngularSpeeds)
        return;
    for (size_t i = from; i < to; ++i)
        particles.angularSpeed[i] +=
            EvaluateModuleCurve(curve, time(i), ParticleRandomFor(curve, particles, i, seedOffset));
}
} // namespace

void RotationModule::Update(ParticleArrays& particles, size_t from, size_t to) const
{
    AddAngularSpeed(curve, particles, from, to, kRotationSeedOffset,
                    [&particles](size_t i) { return NormalizedAge(particles, i); });
}

void RotationBySpeedModule::Update(ParticleArrays& particles, size_t from, size_t to) const
{
    // Built once per call, then reused for every particle in [from, to).
    const SpeedMapping mapping(range);
    AddAngularSpeed(curve, particles, from, to, kRotationBySpeedSeedOffset,
                    [&](size_t i) { return mapping(ParticleSpeed(particles, i)); });
}

void RotationBySpeedModule::CheckConsistency() { RaiseRangeEnd(range); }
} // namespace Particles
