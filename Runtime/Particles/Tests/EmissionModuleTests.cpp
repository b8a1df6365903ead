// The emission module's counts: the carried fraction over many steps, rates that evaluate
// negative or hostile, bursts within a step and across a looping cycle's wrap, distance mode,
// and the clamps after loading.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

using namespace Particles;

namespace
{
// Drives EmissionModule::Emit directly, with no particle system around it. Emit takes the cycle
// time at both ends of the step, the step length and the cycle duration, and returns how many
// particles to create, split into a rate part and a total that includes bursts. The module is not
// changed by it; what lasts from step to step, the carried fraction and the spacing, sits in the
// EmissionState the caller passes in. Tests therefore reuse one state to follow the carry and take
// a fresh one to keep cases apart.
EmissionModule RatePerSecond(float rate)
{
    EmissionModule module;
    module.rate.SetScalar(rate);
    return module;
}

TEST(EmissionModule, TenPerSecondInStepsOf33MillisecondsCarriesTheFraction)
{
    const EmissionModule module = RatePerSecond(10.0f);
    EmissionState state;
    std::vector<uint32_t> counts;
    float t = 0.0f;
    for (int step = 0; step < 10; ++step, t += 0.033f)
        counts.push_back(module.Emit(state, Vector3f::zero, t, t + 0.033f, 0.033f, 5.0f).total);
    // Each step adds 0.33: 0.33, 0.66, 0.99, then 1.32 emits one and keeps 0.32. The carry reaches
    // 1.31 at the seventh step and 1.30 at the tenth.
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_NEAR(state.emissionAccumulator, 0.3f, 1e-4f);
    // The spacing is the reciprocal of the particles per step, so about 3.03 steps lie between two
    // particles.
    EXPECT_NEAR(state.emissionInterval, 1.0f / 0.33f, 1e-3f);
}

TEST(EmissionModule, ARateThatIsNotPositiveEmitsNothingAndKeepsTheCarry)
{
    for (float rate : {-5.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        const EmissionModule module = RatePerSecond(rate);
        // Starts with spacing 0 and carry 0.5. The carry must come back untouched, while the
        // spacing is set to 1 instead of a reciprocal of zero or NaN.
        EmissionState state{0.0f, 0.5f};
        const EmissionCounts counts = module.Emit(state, Vector3f::zero, 0.0f, 1.0f, 1.0f, 5.0f);
        EXPECT_EQ(counts.total, 0u) << rate;
        EXPECT_EQ(state.emissionAccumulator, 0.5f) << rate;
        EXPECT_EQ(state.emissionInterval, 1.0f) << rate;
    }
}

TEST(EmissionModule, AHugeRateGivesABoundedCount)
{
    const EmissionModule module = RatePerSecond(1e30f);
    EmissionState state;
    const EmissionCounts counts = module.Emit(state, Vector3f::zero, 0.0f, 1.0f, 1.0f, 5.0f);
    // This is 2^32 - 256, the largest float below 2^32; converting a larger float to uint32_t
    // would be undefined. The excess is dropped, not carried, so the next step does not inherit
    // it.
    EXPECT_EQ(counts.rate, 4294967040u);
    EXPECT_EQ(state.emissionAccumulator, 0.0f);
}

TEST(EmissionModule, BurstsFireWhenTheStepPassesTheirTime)
{
    EmissionModule module = RatePerSecond(0.0f);
    module.m_BurstCount = 3;
    module.burstTimes[0] = 0.0f;
    module.burstTimes[1] = 0.05f;
    module.burstTimes[2] = 5.0f;
    module.burstTimes[3] = 0.01f; // not in use
    // Each count is a different power of ten, so the total shows which bursts fired. The fourth
    // burst lies inside the first case's step and would turn its 1 into 1001 if the burst count
    // were ignored.
    module.burstCounts[0] = 1;
    module.burstCounts[1] = 10;
    module.burstCounts[2] = 100;
    module.burstCounts[3] = 1000;
    struct Case
    {
        const char* name;
        float t0, t1;
        uint32_t total;
    } cases[] = {
        {"a burst at 0 fires in the first step", 0.0f, 0.02f, 1},
        {"a burst at the step's end fires in the next step", 0.03f, 0.05f, 0},
        {"  .. which starts at it", 0.05f, 0.07f, 10},
        {"a wrapped step fires both ends, the duration included", 4.9f, 0.1f, 111},
        {"times before the start count as the start", -1.0f, 0.01f, 1},
    };
    for (const Case& c : cases)
    {
        EmissionState state;
        const EmissionCounts counts = module.Emit(state, Vector3f::zero, c.t0, c.t1, 0.02f, 5.0f);
        EXPECT_EQ(counts.total, c.total) << c.name;
        EXPECT_EQ(counts.rate, 0u) << c.name;
    }
}

TEST(EmissionModule, AWrappedStepTakesTheRateOnBothSidesOfTheWrap)
{
    EmissionModule module = RatePerSecond(1.0f);
    module.rate.minMaxState = kMinMaxCurve;
    // A straight line from 0 to 100 over the normalized cycle: 0.1 s of 5 is 0.02, a rate of 2,
    // and the cycle's end has 100. Sampling only the new cycle would give 0.2 × 2 = 0.4 and no
    // particle.
    const AnimationCurve::Keyframe keys[2] = {{0.0f, 0.0f, 100.0f, 100.0f}, {1.0f, 100.0f, 100.0f, 100.0f}};
    module.rate.maxCurve.Assign(keys, keys + 2);
    EmissionState state;
    const EmissionCounts counts = module.Emit(state, Vector3f::zero, 4.9f, 0.1f, 0.2f, 5.0f);
    // 0.1 × rate(0.02) + 0.1 × rate(1.0) = 0.2 + 10.
    EXPECT_EQ(counts.rate, 10u);
    EXPECT_NEAR(state.emissionAccumulator, 0.2f, 1e-4f);
}

TEST(EmissionModule, DistanceModeFollowsTheEmittersSpeedAndIgnoresBursts)
{
    EmissionModule module = RatePerSecond(2.0f);
    module.m_Type = kEmissionOverDistance;
    module.m_BurstCount = 1;
    EmissionState state;
    EXPECT_EQ(module.Emit(state, Vector3f::zero, 0.0f, 0.5f, 0.5f, 5.0f).total, 0u) << "a resting emitter";
    // The speed is the length of (3, 0, 4), 5 per second; over 0.5 s that is 2.5 units, times 2
    // per unit makes 5.
    EXPECT_EQ(module.Emit(state, Vector3f(3, 0, 4), 0.5f, 1.0f, 0.5f, 5.0f).total, 5u) << "5 units at 2 per unit";
}

TEST(EmissionModule, LoadingClampsRateBurstTimesAndBurstCount)
{
    EmissionModule module = RatePerSecond(-3.0f);
    module.m_BurstCount = 9;
    module.burstTimes[1] = -2.0f;
    module.burstTimes[2] = std::numeric_limits<float>::quiet_NaN();
    // The result is non-null when something had to be corrected and null for a module already in
    // range, as the default one below shows.
    EXPECT_NE(module.CheckConsistency(), nullptr);
    EXPECT_EQ(module.rate.scalar, 0.0f);
    EXPECT_EQ(module.m_BurstCount, EmissionModule::kMaxBursts);
    EXPECT_EQ(module.burstTimes[1], 0.0f);
    EXPECT_EQ(module.burstTimes[2], 0.0f);
    EmissionModule ordinary;
    EXPECT_EQ(ordinary.CheckConsistency(), nullptr);
}
} // namespace
