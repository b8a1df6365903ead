#include "Runtime/Particles/ParticlePrewarm.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Particles/ParticleSystemCore.h"

namespace Particles
{
const char* const kPrewarmPrecisionError =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

RestartTime ComputeRestartTime(ParticleSystemCore& core, float t, float fixedDeltaTime, float& simulateTime,
                               float subEmitterLifetime)
{
    const ParticleSystemSettings& settings = core.settings;
    const float duration = settings.lengthInSec;
    const float f = fixedDeltaTime;
    const float longest = core.initialModule.startLifetime.FindMinMax().max;
    if (!settings.looping && t > duration + longest)
        return RestartTime::kFinished;
    const float span = std::max(longest, subEmitterLifetime);
    const float m = std::fmod(t, f);
    simulateTime = span + m;
    float rest = (t - span) - m;
    if (!settings.prewarm)
    {
        rest = std::max(rest, 0.0f);
        simulateTime = std::min(simulateTime, t);
    }
    const bool negative = rest < 0.0f;
    float r = rest;
    const float a = std::fabs(rest);
    if (negative)
    {
        // Whole cycles back: as many as the stretch spans, computed at once rather than by
        // repeated addition so that a huge lifetime cannot loop for long.
        const float cycles = std::ceil(-rest / duration);
        r = rest + cycles * duration;
        while (r < 0.0f)
            r += duration;
    }
    const float end = a + r;
    core.runtime.t = std::fmod(r, duration);
    if (!(r + f > r) || !(end + f > end))
        return RestartTime::kImprecise;
    EmissionState scratch;
    if (core.emissionModule.enabled)
    {
        // The accumulator the stretch from r to end leaves behind (the counts are not used).
        for (float x = r; end > x + 0.0001f; x += f)
            core.emissionModule.Emit(scratch, Vector3f::zero, std::fmod(x, duration), std::fmod(x + f, duration), f,
                                     duration);
    }
    core.runtime.emissionState.emissionAccumulator =
        (negative ? 1.0f - scratch.emissionAccumulator : scratch.emissionAccumulator) + 0.0001f;
    return RestartTime::kSimulate;
}
} // namespace Particles
