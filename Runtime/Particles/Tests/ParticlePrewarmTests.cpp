// Prewarm and simulate with restart: the restart time's cases worked out by hand, the precision
// limit, a system that would have finished, the component starting with a full stretch of
// particles; and particles given by script (their lifetime and the system's cap).
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Particles/ParticlePrewarm.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace ParticleTests;
using Particles::ComputeRestartTime;
using Particles::ParticleSystemCore;
using Particles::RestartTime;

namespace
{
TEST(ParticleRestartTime, TheCycleTimeAndStretchFollowTheLongestLifetime)
{
    struct Case
    {
        const char* what;
        bool looping, prewarm;
        float duration, lifetime, t;
        RestartTime result;
        float cycleTime, simulateTime;
    };
    const float f = 0.02f;
    const float m100 = std::fmod(100.0f, f);
    const Case cases[] = {
        // Prewarm: two seconds simulated, starting at cycle time 3 so that they end at 0.
        {"prewarm", true, true, 5.0f, 2.0f, 0.0f, RestartTime::kSimulate, 3.0f, 2.0f},
        // One second of a five-second life: all of it, from the start.
        {"a short restart", true, false, 5.0f, 5.0f, 1.0f, RestartTime::kSimulate, 0.0f, 1.0f},
        // A hundred seconds: only the last two, from where the cycle then was.
        {"a long restart", true, false, 5.0f, 2.0f, 100.0f, RestartTime::kSimulate,
         std::fmod((100.0f - 2.0f) - m100, 5.0f), 2.0f + m100},
        {"a finished system", false, false, 5.0f, 2.0f, 7.5f, RestartTime::kFinished, 0.0f, 0.0f},
        {"just not finished", false, false, 5.0f, 2.0f, 6.5f, RestartTime::kSimulate, 4.5f, 2.0f},
        // 1000000 + 0.02 is 1000000 in single precision.
        {"beyond float precision", true, true, 100000.0f, 1000000.0f, 0.0f, RestartTime::kImprecise, -1.0f, -1.0f},
        {"within float precision", true, true, 100000.0f, 100000.0f, 0.0f, RestartTime::kSimulate, 0.0f, 100000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystemCore core;
        core.settings.looping = c.looping;
        core.settings.prewarm = c.prewarm;
        core.settings.lengthInSec = c.duration;
        core.initialModule.startLifetime.SetScalar(c.lifetime);
        core.emissionModule.enabled = false;
        float simulateTime = -1.0f;
        EXPECT_EQ(c.result, ComputeRestartTime(core, c.t, f, simulateTime));
        if (c.result != RestartTime::kSimulate)
            continue;
        EXPECT_NEAR(c.cycleTime, core.runtime.t, 1e-3f);
        EXPECT_NEAR(c.simulateTime, simulateTime, 1e-3f);
    }
}

TEST(ParticleRestartTime, TheAccumulatorContinuesTheRateOfTheSkippedTime)
{
    // 10 a second over a stretch ending a whole number of particles later: nothing carried.
    ParticleSystemCore core;
    core.settings.prewarm = true;
    core.initialModule.startLifetime.SetScalar(2.0f);
    core.emissionModule.rate.SetScalar(10.0f);
    float simulateTime = 0.0f;
    ASSERT_EQ(RestartTime::kSimulate, ComputeRestartTime(core, 0.0f, 0.02f, simulateTime));
    EXPECT_GE(core.runtime.emissionState.emissionAccumulator, 0.0f);
    EXPECT_LE(core.runtime.emissionState.emissionAccumulator, 1.0001f);
}

using ParticlePrewarm = ParticleSceneTest;

TEST_F(ParticlePrewarm, APrewarmedLoopingSystemStartsWithAFullLifetimeOfParticles)
{
    for (bool prewarm : {false, true})
    {
        SCOPED_TRACE(prewarm);
        ParticleSystem& system = MakeSystem(prewarm ? "warm" : "cold", 10.0f, 2.0f);
        system.Stop();
        system.Clear();
        system.GetCore().settings.prewarm = prewarm;
        system.Play();
        // Ten a second, living two seconds: twenty alive once the system has run for two.
        const size_t count = system.GetCore().particles.GetCount();
        if (prewarm)
            EXPECT_NEAR(20.0, double(count), 1.0);
        else
            EXPECT_EQ(0u, count);
        EXPECT_TRUE(system.IsPlaying());
        EXPECT_EQ(0.0f, system.GetCore().runtime.t) << "the cycle starts again at 0";
    }
}

TEST_F(ParticlePrewarm, SimulateLeavesTheSystemPausedOrStopsAnImpreciseOne)
{
    ParticleSystem& system = MakeSystem("simulated", 10.0f, 2.0f);
    system.Simulate(1.0f, true);
    EXPECT_TRUE(system.IsPaused());
    EXPECT_NEAR(10.0, double(system.GetCore().particles.GetCount()), 1.0);
    EXPECT_EQ(-1, system.m_ActiveIndex) << "a paused system leaves the frame's list";

    system.GetCore().settings.prewarm = true;
    system.GetCore().settings.lengthInSec = 100000.0f;
    system.GetCore().initialModule.startLifetime.SetScalar(1000000.0f);
    KavriTestSupport::LogCapture log;
    system.Simulate(0.0f, true);
    EXPECT_TRUE(log.Contains(Particles::kPrewarmPrecisionError)) << log.Text();
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(0u, system.GetCore().particles.GetCount());
}

// Times that are no number of seconds are refused with a message naming the system, whether or
// not the system restarts, and leave it as it was (a NaN once stayed in the pending time for good).
TEST_F(ParticlePrewarm, SimulateRefusesTimesThatAreNoNumberOfSeconds)
{
    ParticleSystem& system = MakeSystem("refused", 10.0f, 2.0f);
    system.Simulate(1.0f, true);
    const size_t count = system.GetCore().particles.GetCount();
    const float pending = system.GetCore().runtime.pendingTime;
    for (bool restart : {false, true})
        for (float t : {std::nanf(""), INFINITY, -INFINITY, -1.0f})
        {
            SCOPED_TRACE(testing::Message() << t << (restart ? " restart" : ""));
            KavriTestSupport::LogCapture log;
            system.Simulate(t, restart);
            EXPECT_TRUE(
                log.Contains("ParticleSystem.Simulate of 'refused' needs a finite time of zero or more seconds"))
                << log.Text();
            EXPECT_EQ(count, system.GetCore().particles.GetCount());
            EXPECT_EQ(pending, system.GetCore().runtime.pendingTime);
            EXPECT_TRUE(system.IsPaused());
        }
}

// A stretch far longer than the particles live loses whole cycles no particle alive at its end
// saw: it ends as the same stretch simulated piece by piece does, where a float sub-step could
// no longer take anything off a huge pending time and the call never returned.
TEST_F(ParticlePrewarm, ALongSimulateSkipsWholeCyclesAndKeepsThePhase)
{
    ParticleSystem& whole = MakeSystem("whole", 10.0f, 2.0f);
    ParticleSystem& pieces = MakeSystem("pieces", 10.0f, 2.0f);
    whole.Simulate(0.0f, true);
    pieces.Simulate(0.0f, true);
    whole.Simulate(1001.3f, false);
    for (int i = 0; i < 250; ++i)
        pieces.Simulate(4.0f, false);
    pieces.Simulate(1.3f, false);
    EXPECT_NEAR(pieces.GetCore().runtime.t, whole.GetCore().runtime.t, 0.05f);
    EXPECT_EQ(pieces.GetCore().runtime.cycleCount, whole.GetCore().runtime.cycleCount);
    EXPECT_NEAR(double(pieces.GetCore().particles.GetCount()), double(whole.GetCore().particles.GetCount()), 1.0);

    const struct
    {
        bool looping;
        size_t particlesAfter;
    } cases[] = {{true, 20}, {false, 0}};
    // Particles that live for days: no whole cycle can be skipped, and one update simulates only
    // the end of the stretch.
    ParticleSystem& ageless = MakeSystem("ageless", 10.0f, 1e6f);
    ageless.Simulate(0.0f, true);
    ageless.Simulate(1e5f, false);
    EXPECT_LT(ageless.GetCore().runtime.pendingTime, 0.02f);
    EXPECT_EQ(1000u, ageless.GetCore().particles.GetCount()) << "200 s of ten a second, up to the cap";

    for (const auto& c : cases)
        for (float t : {5e5f, 1e7f, 1e30f, 3.4e38f})
        {
            SCOPED_TRACE(testing::Message() << t << (c.looping ? " looping" : ""));
            ParticleSystem& system = MakeSystem("long", 10.0f, 2.0f);
            system.GetCore().settings.looping = c.looping;
            system.Simulate(0.0f, true);
            system.Simulate(t, false);
            const Particles::ParticleSystemRuntime& runtime = system.GetCore().runtime;
            EXPECT_GE(runtime.t, 0.0f);
            EXPECT_LE(runtime.t, system.GetCore().settings.lengthInSec);
            EXPECT_NEAR(double(c.particlesAfter), double(system.GetCore().particles.GetCount()), 1.0);
            EXPECT_LT(runtime.pendingTime, 0.02f);
        }
}
} // namespace

namespace
{
using ParticleScriptAccess = ParticleSceneTest;

TEST_F(ParticleScriptAccess, ScriptParticlesKeepTheirStartLifetimeAndTheSystemsCap)
{
    ParticleSystem& system = MakeSystem("scripted", 0.0f);
    system.GetCore().initialModule.maxNumParticles = 2;
    struct Case
    {
        const char* what;
        float lifetime, startLifetime;
        size_t countAfter;
        float storedLifetime;
    };
    const Case cases[] = {
        {"a lifetime past its start is lowered", 10.0f, 4.0f, 1, 4.0f},
        {"no lifetime, no particle", 0.0f, 4.0f, 1, 4.0f},
        {"a second one", 3.0f, 4.0f, 2, 3.0f},
        {"beyond the cap, none", 3.0f, 4.0f, 2, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Particles::ScriptParticle p{};
        p.lifetime = c.lifetime;
        p.startLifetime = c.startLifetime;
        p.size = 1.0f;
        system.EmitParticle(p);
        ASSERT_EQ(c.countAfter, system.GetCore().particles.GetCount());
        EXPECT_EQ(c.storedLifetime, system.GetCore().particles.lifetime[c.countAfter - 1]);
    }
}
} // namespace
