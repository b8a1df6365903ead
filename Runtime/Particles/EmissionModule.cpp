/*
 * Turns an emission rate and a list of bursts into a whole number of particles for one step. Emit
 * works out a fractional count from time or distance, adds the remainder kept in EmissionState,
 * takes the whole part and stores the new remainder, so the same state must be passed from step to
 * step. CountBursts then adds the bursts in time mode only.
 */
#include "Runtime/Particles/EmissionModule.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
namespace
{
// NaN fails the comparison and becomes 0 as well.
float PositiveOrZero(float value) { return value > 0.0f ? value : 0.0f; }

// The largest float below 2^32: a hostile rate's count stays a representable count.
constexpr float kLargestCount = 4294967040.0f;
} // namespace

EmissionModule::EmissionModule() : ParticleModule(true) {}

EmissionCounts EmissionModule::Emit(EmissionState& state, const Vector3f& emitterVelocity, float t0, float t1, float dt,
                                    float duration) const
{
    float x;
    if (m_Type == kEmissionOverTime)
    {
        float a = PositiveOrZero(t0), b = PositiveOrZero(t1);
        float carry = 0.0f;
        if (a > b)
        {
            // The step wrapped: this is the part after the wrap, and the line below adds the tail
            // up to duration. With duration 5, t0 4.9, t1 0.1 and a constant rate of 10, the carry
            // is 1, the tail 1, and x is 2.
            carry = PositiveOrZero(rate.Evaluate(b / duration, 1.0f)) * b;
            b = duration;
        }
        // The rate is sampled once, at the end of the stretch, not integrated over it.
        x = (b - a) * PositiveOrZero(rate.Evaluate(b / duration, 1.0f)) + carry;
    }
    else
    {
        const double speed =
            std::sqrt(double(emitterVelocity.x) * emitterVelocity.x + double(emitterVelocity.y) * emitterVelocity.y +
                      double(emitterVelocity.z) * emitterVelocity.z);
        x = static_cast<float>(speed) * (PositiveOrZero(rate.Evaluate(t1 / duration, 1.0f)) * dt);
    }
    // The interval comes from this step's x without the carried remainder: x = 4 gives 0.25. The
    // fallback of 1 avoids dividing by zero.
    state.emissionInterval = double(x) >= double(0.0001f) ? 1.0f / x : 1.0f;
    const float s = x + state.emissionAccumulator;
    // NaN and hostile sizes give no or a bounded count rather than an undefined conversion.
    const uint32_t n = s > 0.0f ? static_cast<uint32_t>(std::min(s, kLargestCount)) : 0u;
    // With x = 0.5 and 0.75 carried, s is 1.25: one particle now, 0.25 kept. Resetting to 0
    // otherwise stops a NaN or an infinity from staying in the state.
    state.emissionAccumulator = s > 0.0f && s < kLargestCount ? s - static_cast<float>(n) : 0.0f;

    EmissionCounts counts;
    counts.total = counts.rate = n;
    if (m_Type == kEmissionOverTime)
    {
        // Read again from t0 and t1, because the wrap case above overwrote its own b.
        const float a = PositiveOrZero(t0), b = PositiveOrZero(t1);
        // The interval is open at its end, so the small addition lets a burst set exactly at
        // duration still fire before the wrap.
        counts.total += a > b ? CountBursts(0.0f, b) + CountBursts(a, duration + 0.0001f) : CountBursts(a, b);
    }
    return counts;
}

uint32_t EmissionModule::CountBursts(float lo, float hi) const
{
    uint32_t count = 0;
    // The limit is applied here too, so the arrays are not overrun even if CheckConsistency has
    // not run.
    for (int i = 0; i < std::min<int>(m_BurstCount, kMaxBursts); ++i)
        if (lo <= burstTimes[i] && burstTimes[i] < hi)
            count += burstCounts[i];
    return count;
}

const char* EmissionModule::CheckConsistency()
{
    if (!(rate.scalar > 0.0f))
        rate.SetScalar(0.0f);
    const char* message = nullptr;
    if (m_BurstCount > kMaxBursts)
    {
        m_BurstCount = kMaxBursts;
        message = "the particle system's emission has more than 4 bursts; only the first 4 are used";
    }
    // Runs after the burst count is lowered, which keeps i inside the array. Negative and NaN
    // times become 0.
    for (int i = 0; i < m_BurstCount; ++i)
        if (!(burstTimes[i] > 0.0f))
            burstTimes[i] = 0.0f;
    return message;
}
} // namespace Particles
