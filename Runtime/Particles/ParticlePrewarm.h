#pragma once
// Prewarm and simulate-with-restart: where a system's cycle time and emission accumulator would
// be after it had run for a while, and how much of that time must still be simulated (no particle
// outlives the longest start lifetime, so only the last stretch of that length matters).
namespace Particles
{
struct ParticleSystemCore;

// The message of a restart time beyond single precision.
extern const char* const kPrewarmPrecisionError;

enum class RestartTime
{
    kSimulate,  // simulateTime holds the stretch to simulate; t and the accumulator are set
    kFinished,  // a system that does not loop would already have finished
    kImprecise, // the sums lose the fixed step: kPrewarmPrecisionError
};

// For a system that has run t seconds, with fixed steps of fixedDeltaTime (> 0): sets the cycle
// time and the emission accumulator of core's runtime and gives the stretch left to simulate.
// subEmitterLifetime: the longest chain of the sub-emitters' lifetimes after the system's own (0
// without sub-emitters); living particles can come from that far back.
RestartTime ComputeRestartTime(ParticleSystemCore& core, float t, float fixedDeltaTime, float& simulateTime,
                               float subEmitterLifetime = 0.0f);
} // namespace Particles
