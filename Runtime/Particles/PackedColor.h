#pragma once
// The integer colour arithmetic of particles on packed 8-bit colours: a lerp with an 8-bit
// weight and the multiply that applies a module's colour, and the evaluation of a gradient's
// pre-sampled form (GradientSamples) with 16-bit times. All results are exact per channel:
// lerp(c0, c1, w) = c0 + floor((c1 − c0)·w / 256), multiply(p, m) = (p·(m + 1)) >> 8, so a white
// module colour leaves a particle colour unchanged and a black one clears it.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"

struct GradientSamples;

namespace Particles
{
// weight in [0, 256]; 256 gives c1 exactly.
ColorRGBA32 LerpColor(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t weight);
ColorRGBA32 MultiplyColor(ColorRGBA32 particle, ColorRGBA32 module);

// The colour at t (clamped to [0, 1], then to the sampled key times). Fewer than 2 samples give
// opaque white.
ColorRGBA32 EvaluatePackedGradient(const GradientSamples& samples, float t);
} // namespace Particles
