// One particle system's step over frames with a fixed seed: sub-step lengths, the start delay,
// the looping wrap and the end of a cycle, speed 0, the particle cap, the partial first step of
// rate-born particles, start values and the automatic seed, bounds, and hostile values.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Particles/AutomaticSeed.h"
#include "Runtime/Particles/ParticleSystemCore.h"

using namespace Particles;

namespace
{
// A playing system of the given rate and lifetime with a fixed seed, emitting from the emitter's
// origin along its z axis (no shape).
struct PlayingSystem : ParticleSystemCore
{
    // The seed is fixed and not 0, because 0 selects the automatic seed, whose value depends on
    // how many were drawn before.
    PlayingSystem(float rate, float lifetime = 5.0f)
    {
        shapeModule.enabled = false;
        settings.randomSeed = 1234;
        // The seed is taken from the settings passed in, so it has to be assigned before this
        // call.
        initialModule.ResetSeed(settings);
        initialModule.startLifetime.SetScalar(lifetime);
        emissionModule.rate.SetScalar(rate);
        runtime.playing = true;
        runtime.stopped = true;
    }
    void Run(int frames, float dt)
    {
        for (int i = 0; i < frames; ++i)
            Update(dt);
    }
};

TEST(ParticleSystemCore, SplitsTheScaledDeltaTimeIntoSubStepsOfAtMost30Milliseconds)
{
    struct Case
    {
        float dt;
        int steps;
        float length;
    } cases[] = {{0.1f, 4, 0.025f}, {0.03f, 1, 0.03f}, {0.031f, 2, 0.0155f}, {0.01f, 1, 0.01f}};
    for (const Case& c : cases)
    {
        // The frame is divided by the smallest whole number that keeps a sub-step within 0.03 s:
        // 0.1 / 0.03 is 3.33, so four steps of 0.025. A second argument of 0 asks for this
        // division.
        EXPECT_FLOAT_EQ(ParticleSystemCore::SubStepLength(c.dt, 0.0f), c.length) << c.dt;
        PlayingSystem system(0.0f);
        system.settings.lengthInSec = 100.0f;
        system.Update(c.dt);
        EXPECT_NEAR(system.runtime.t, c.dt, 1e-6f) << c.dt;
        EXPECT_NEAR(system.runtime.pendingTime, 0.0f, 1e-6f) << c.steps << " whole sub-steps of " << c.dt;
    }
    EXPECT_EQ(ParticleSystemCore::SubStepLength(0.1f, 0.02f), 0.02f) << "a fixed step is taken as given";
}

TEST(ParticleSystemCore, EmitsTenPerSecondInFramesOf33Milliseconds)
{
    PlayingSystem system(10.0f);
    std::vector<size_t> counts;
    // Each frame adds 0.33 of a particle and the fraction carries over: 0.99 after three frames,
    // 1.32 after four, 1.98 after six, 2.31 after seven and 3.3 after ten. Rounding down frame by
    // frame would never emit.
    for (int frame = 0; frame < 10; ++frame)
    {
        system.Update(0.033f);
        counts.push_back(system.particles.GetCount());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3}));
}

TEST(ParticleSystemCore, SpeedZeroOrNegativeDoesNothingNotEvenTheBounds)
{
    for (float speed : {0.0f, -2.0f})
    {
        PlayingSystem system(100.0f);
        system.settings.speed = speed;
        // The sevens are a marker. An update that ran on this empty system would set the bounds to
        // zero.
        system.runtime.particleBounds.max = Vector3f(7, 7, 7);
        system.Run(5, 0.1f);
        EXPECT_EQ(system.runtime.t, 0.0f) << speed;
        EXPECT_EQ(system.particles.GetCount(), 0u) << speed;
        EXPECT_EQ(system.runtime.particleBounds.max, Vector3f(7, 7, 7)) << speed;
    }
}

TEST(ParticleSystemCore, TheStartDelayHoldsEmissionAndTheRemainderRunsAtOnce)
{
    PlayingSystem system(100.0f);
    system.runtime.delayLeft = 1.0f;
    // 0.25 is exact in binary, so four frames use up the delay of 1 s with nothing left over, and
    // the fifth is the first to simulate: 0.25 s at 100 per second is 25 particles.
    for (int frame = 0; frame < 4; ++frame)
    {
        system.Update(0.25f);
        EXPECT_EQ(system.particles.GetCount(), 0u) << "frame " << frame;
        EXPECT_EQ(system.runtime.t, 0.0f);
    }
    EXPECT_EQ(system.runtime.delayLeft, 0.0f);
    system.Update(0.25f);
    EXPECT_NEAR(system.runtime.t, 0.25f, 1e-6f);
    EXPECT_EQ(system.particles.GetCount(), 25u);

    PlayingSystem partly(100.0f);
    partly.runtime.delayLeft = 0.1f;
    // The sub-step length comes from the whole frame, not from what the delay leaves: 0.25 / 0.03
    // is 8.33, hence nine parts of about 0.0278 s. Five of them fit into 0.15 s and about 0.011 s
    // waits for the next update.
    partly.Update(0.25f);
    // 0.15 s are left after the delay: five whole sub-steps of 0.25/9 s, the rest stays pending.
    EXPECT_NEAR(partly.runtime.t, 5 * 0.25f / 9, 1e-6f);
    EXPECT_NEAR(partly.runtime.pendingTime, 0.15f - 5 * 0.25f / 9, 1e-6f);
}

TEST(ParticleSystemCore, LoopingWrapsTheTimeAndCountsCycles)
{
    PlayingSystem system(0.0f);
    system.settings.lengthInSec = 1.0f;
    // 100 steps of 0.025 s are 2.5 s, which is two full cycles of 1 s and half of a third.
    system.Run(100, 0.025f);
    EXPECT_NEAR(system.runtime.t, 0.5f, 1e-4f);
    EXPECT_EQ(system.runtime.cycleCount, 2);
    EXPECT_FALSE(system.runtime.emissionStopped);
}

TEST(ParticleSystemCore, ANonLoopingCycleStopsEmittingInTheStepThatReachesItsEnd)
{
    PlayingSystem system(50.0f, 10.0f);
    system.settings.lengthInSec = 2.0f;
    system.settings.looping = false;
    int frame = 0;
    // The limit of 200 frames, twice the 100 expected, makes a cycle that never ends fail the
    // checks below instead of hanging the test.
    while (!system.runtime.emissionStopped && frame < 200)
    {
        system.Update(0.02f);
        ++frame;
    }
    EXPECT_NEAR(frame * 0.02f, 2.0f, 0.021f);
    // The comparison is exact because the time is held at the cycle length, however the steps add
    // up, and it stays there in the later frames.
    EXPECT_EQ(system.runtime.t, 2.0f);
    EXPECT_TRUE(system.runtime.stopped);
    const size_t count = system.particles.GetCount();
    EXPECT_NEAR(double(count), 99.0, 1.0) << "one particle a step, none in the last";
    system.Run(10, 0.02f);
    EXPECT_EQ(system.particles.GetCount(), count) << "the remaining particles live on, none are added";
    EXPECT_EQ(system.runtime.t, 2.0f);
}

TEST(ParticleSystemCore, ParticlesDieWhenTheirLifetimeRunsOut)
{
    PlayingSystem system(0.0f, 0.1f);
    // Raising the count to 1 switches on the first burst slot, whose defaults are 30 particles at
    // time 0. With rate 0 they are the only ones.
    system.emissionModule.m_BurstCount = 1;
    system.Update(0.02f);
    ASSERT_EQ(system.particles.GetCount(), 30u);
    // The burst is born at the end of the first step with 0.1 s to live, so four more steps leave
    // about 0.02 s. Two steps follow, not one, since rounding may leave a sliver after the fifth.
    system.Run(4, 0.02f);
    EXPECT_EQ(system.particles.GetCount(), 30u);
    system.Run(2, 0.02f);
    EXPECT_EQ(system.particles.GetCount(), 0u);
    EXPECT_EQ(system.runtime.particleBounds.max, Vector3f::zero) << "no particle: zero bounds";
}

TEST(ParticleSystemCore, TheParticleCapLimitsABurst)
{
    struct Case
    {
        int32_t cap;
        size_t count;
    } cases[] = {{10, 10}, {0, 0}, {-5, 0}, {1000000000, 30}};
    // A cap below 0 acts like 0, and one far above the burst leaves its 30 particles as they are.
    for (const Case& c : cases)
    {
        PlayingSystem system(0.0f);
        system.emissionModule.m_BurstCount = 1;
        system.initialModule.maxNumParticles = c.cap;
        system.Update(0.02f);
        EXPECT_EQ(system.particles.GetCount(), c.count) << c.cap;
    }
}

TEST(ParticleSystemCore, ARateBornParticleGetsItsPartOfTheStep)
{
    // 50 per second in steps of 0.02 s: one particle a step, born the accumulated fraction of
    // the step before its end. The emitter moves at 1 unit/s along x in world space.
    PlayingSystem system(50.0f);
    // Particles in world space do not follow the emitter, so its velocity matters for where in the
    // step each one is born.
    system.settings.moveWithTransform = false;
    system.runtime.transformVelocity = Vector3f(1, 0, 0);
    // The step adds 50 * 0.02 = 1 to this 0.5. One particle is taken from the 1.5, and the 0.5
    // left gives it half a step: a lifetime of 4.99, 0.01 along z and -0.01 along x.
    system.runtime.emissionState.emissionAccumulator = 0.5f;
    system.Update(0.02f);
    ASSERT_EQ(system.particles.GetCount(), 1u);
    // s = 1 + 0.5: the particle is born half way; interval 1, weight 0.5 of the accumulator left.
    const float w = 0.5f;
    EXPECT_NEAR(system.particles.lifetime[0], 5.0f - w * 0.02f, 1e-6f);
    EXPECT_NEAR(system.particles.position[0].z, w * 0.02f, 1e-6f) << "advanced along its direction at speed 1";
    EXPECT_NEAR(system.particles.position[0].x, -w * 0.02f, 1e-6f) << "where the emitter was at its birth";
}

TEST(ParticleSystemCore, StartValuesFollowTheInitialModule)
{
    PlayingSystem system(0.0f);
    system.emissionModule.m_BurstCount = 1;
    system.initialModule.startLifetime.SetScalar(-1.0f);
    system.initialModule.startSize.SetScalar(-2.0f);
    system.initialModule.startRotation.SetScalar(-0.5f);
    system.initialModule.startSpeed.SetScalar(3.0f);
    system.initialModule.startColor.maxColor = ColorRGBA32(10, 20, 30, 40);
    ParticleArrays& p = system.particles;
    system.Update(0.02f);
    ASSERT_EQ(p.GetCount(), 30u) << "burst particles are born at the step's end, unaged";
    EXPECT_EQ(p.lifetime[0], 0.00001f) << "a lifetime that is not positive is 0.00001";
    system.Update(0.02f);
    ASSERT_EQ(p.GetCount(), 0u) << "and it dies in the next step";
    system.initialModule.startLifetime.SetScalar(2.0f);
    // Two steps have brought the time to 0.04 s, past the burst at 0. Moving it to 0.04 makes it
    // fire again in the next step, now with the valid lifetime.
    system.emissionModule.burstTimes[0] = 0.04f;
    system.Update(0.02f);
    ASSERT_EQ(p.GetCount(), 30u);
    EXPECT_EQ(p.size[0], 0.0f) << "a negative size is 0";
    EXPECT_EQ(p.rotation[0], -0.5f) << "a negative rotation stays";
    EXPECT_EQ(p.velocity[0], Vector3f(0, 0, 3));
    EXPECT_EQ(p.position[0], Vector3f::zero);
    EXPECT_EQ(p.color[0], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(p.startLifetime[0], 2.0f);
    EXPECT_NE(p.randomSeed[0], p.randomSeed[1]);
}

TEST(ParticleSystemCore, AFixedSeedRepeatsAndTheAutomaticSeedCounts)
{
    // Each call builds a system of its own and copies the seeds out before that system goes away,
    // so two calls share nothing but the automatic seed counter.
    const auto firstSeeds = [](uint32_t seed) {
        ParticleSystemCore system;
        system.shapeModule.enabled = false;
        system.settings.randomSeed = seed;
        system.initialModule.ResetSeed(system.settings);
        system.runtime.playing = true;
        system.emissionModule.m_BurstCount = 1;
        system.Update(0.02f);
        return std::vector<uint32_t>(system.particles.randomSeed.begin(), system.particles.randomSeed.end());
    };
    EXPECT_EQ(firstSeeds(77), firstSeeds(77));
    ResetAutomaticSeed();
    const std::vector<uint32_t> automatic = firstSeeds(0);
    EXPECT_NE(automatic, firstSeeds(0)) << "the second automatic seed differs";
    ResetAutomaticSeed();
    EXPECT_EQ(automatic, firstSeeds(0)) << "reset, the counter starts again at 4920";
    // One automatic seed was drawn since the reset, so the 0 here receives the next value, which
    // must act just like the same number given by hand.
    EXPECT_EQ(firstSeeds(4921), firstSeeds(0)) << "the second automatic seed is 4921";
    // The counter outlives the systems, so it is put back for the tests that follow.
    ResetAutomaticSeed();
}

TEST(ParticleSystemCore, BoundsEncloseTheParticlesWithASizeMargin)
{
    PlayingSystem system(0.0f);
    system.emissionModule.m_BurstCount = 1;
    system.initialModule.startSize.SetScalar(2.0f);
    system.Update(0.02f);
    // The margin for size 2 is 1.42 on each side. The burst sits at x = 0, so the minimum there is
    // the margin alone.
    const MinMaxBox& bounds = system.runtime.particleBounds;
    const float z = system.particles.position[0].z;
    EXPECT_NEAR(bounds.max.z, z + 1.42f, 1e-5f);
    EXPECT_NEAR(bounds.min.x, -1.42f, 1e-5f);
}

TEST(ParticleSystemCore, HostileValuesNeitherCrashNorAllocateWithoutBound)
{
    PlayingSystem system(1e12f);
    system.initialModule.maxNumParticles = 1000000000;
    // One step at this rate asks for 2e10 particles and the module allows 1e9, so only the fixed
    // maximum can hold the count down.
    system.Update(0.02f);
    EXPECT_EQ(system.particles.GetCount(), size_t(kMaxParticleCount)) << "the cap is at most a million";

    PlayingSystem nan(std::numeric_limits<float>::quiet_NaN());
    nan.initialModule.startSpeed.SetScalar(std::numeric_limits<float>::quiet_NaN());
    nan.Update(std::numeric_limits<float>::quiet_NaN());
    // The second update has an ordinary length, so it also shows that the NaN length before it
    // left nothing behind that emits later.
    nan.Update(0.1f);
    EXPECT_EQ(nan.particles.GetCount(), 0u);

    InitialModule loaded;
    loaded.maxNumParticles = 1000000000;
    loaded.startLifetime.scalar = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(loaded.CheckConsistency(), nullptr);
    EXPECT_EQ(loaded.maxNumParticles, kMaxParticleCount);
    EXPECT_EQ(loaded.startLifetime.scalar, 0.05f);
    // A negative maximum is corrected without a report: the result is null although the value
    // changes, so a null result does not mean that the module was left untouched.
    loaded.maxNumParticles = -3;
    EXPECT_EQ(loaded.CheckConsistency(), nullptr);
    EXPECT_EQ(loaded.maxNumParticles, 0) << "a negative maximum is 0";
}
} // namespace
