/*
 * Tints output colours in place by looking up a gradient for each particle and multiplying the
 * result in. Both Update methods go through one template and differ only in the lookup time they
 * pass, normalised age or mapped speed, and in their seed offset. Because the result is multiplied
 * into the array, the caller must refill it before each pass, or the tints pile up.
 */
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/PackedColor.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"
#include "Runtime/Particles/ParticleMath.h"

namespace Particles
{
namespace
{
// Multiplies the gradient's colour at time(i) into colors[i]; the random byte from the seed
// plus the offset.
template<class Time>
void MultiplyGradient(const MinMaxGradient& gradient, const ParticleArrays& particles, ColorRGBA32* colors, size_t from,
                      size_t to, uint32_t seedOffset, Time time)
{
    // Packed once per call, so the loop only evaluates the packed form.
    PackedGradientPair packed;
    gradient.BuildPackedGradients(packed);
    // Only the random modes draw from the particle's seed.
    const bool random =
        gradient.minMaxState == kGradientRandomColors || gradient.minMaxState == kGradientRandomGradients;
    for (size_t i = from; i < to; ++i)
    {
        const uint8_t weight = random ? FirstRandomByte(particles.randomSeed[i] + seedOffset) : 0;
        colors[i] = MultiplyColor(colors[i], gradient.Evaluate(packed, time(i), weight));
    }
}
} // namespace

void ColorModule::Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t from, size_t to) const
{
    MultiplyGradient(gradient, particles, colors, from, to, kColorSeedOffset,
                     [&particles](size_t i) { return NormalizedAge(particles, i); });
}

void ColorBySpeedModule::Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t from, size_t to) const
{
    // Built from range on every call, so an edited range takes effect at the next Update.
    const SpeedMapping mapping(range);
    MultiplyGradient(gradient, particles, colors, from, to, kColorBySpeedSeedOffset,
                     [&](size_t i) { return mapping(ParticleSpeed(particles, i)); });
}

void ColorBySpeedModule::CheckConsistency() { LowerRangeStart(range); }
} // namespace Particles
