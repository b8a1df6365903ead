#pragma once
// Numbers of a loaded particle system that no step can compute with: a playback setting or a
// start value, emission rate or gravity factor that is not a finite number or lies beyond
// ±1e9 is replaced by the field's default with one warning naming the system and the field,
// before the settings' and modules' own range clamps run. Without it a NaN start speed or
// playback speed left a system alive for good with particles nowhere.
class Object;

namespace Particles
{
struct ParticleSystemCore;

// The largest magnitude a loaded number keeps.
constexpr float kLargestStoredNumber = 1e9f;

void ReplaceUnusableStoredNumbers(const Object& system, ParticleSystemCore& core);
} // namespace Particles
