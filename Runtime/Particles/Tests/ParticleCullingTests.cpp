// Culling while invisible: which settings allow a system to be culled and fast-forwarded, what
// culling does to a system, and the state a culled system resumes at when it is seen again (the
// cycle time and the particles of the last lifetime, worked out here from the time it was away).
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

using namespace ParticleTests;
using Particles::ParticleSystemCore;

namespace
{
// The renderer beside every system, as the renderer library reports it.
Particles::ParticleRendererState s_CullingRenderer;

Particles::ParticleRendererState CullingRendererState(const ParticleSystem&) { return s_CullingRenderer; }

class Culling : public ParticleSceneTest
{
protected:
    void SetUp() override
    {
        ParticleSceneTest::SetUp();
        s_CullingRenderer = {true, true, false};
        Particles::SetRendererStateHook(&CullingRendererState);
        m_Time->SetCaptureFramerate(50); // the clock moves 0.02 s a frame
    }
    void TearDown() override
    {
        Particles::SetRendererStateHook(nullptr);
        m_Time->SetCaptureFramerate(0);
        ParticleSceneTest::TearDown();
    }
    // Frames of 0.02 s: the clock moves, and the particle hooks run unless the system is away.
    void Run(int frames, bool hooks = true)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_Time->Update();
            if (hooks)
                Frame();
        }
    }
    // Looping, 5 s cycles, particles living 2 s at speed 1 along the emitter's z axis, 10 a second.
    ParticleSystem& MakeFountain()
    {
        ParticleSystem& system = MakeSystem("fountain", 10.0f, 2.0f);
        ParticleSystemCore& core = system.GetCore();
        core.shapeModule.enabled = false;
        core.initialModule.startSpeed.SetScalar(1.0f);
        system.CheckConsistency();
        system.Play();
        return system;
    }
};

TEST_F(Culling, TheSettingsThatAllowFastForwarding)
{
    struct Case
    {
        const char* name;
        void (*change)(ParticleSystemCore& core);
        bool expected;
    };
    const Case cases[] = {
        {"defaults", [](ParticleSystemCore&) {}, true},
        {"world space", [](ParticleSystemCore& c) { c.settings.moveWithTransform = false; }, false},
        {"random lifetimes",
         [](ParticleSystemCore& c) { c.initialModule.startLifetime.SetState(Particles::kMinMaxRandomConstants); },
         false},
        {"a lifetime curve",
         [](ParticleSystemCore& c) { c.initialModule.startLifetime.SetState(Particles::kMinMaxCurve); }, true},
        {"distance emission", [](ParticleSystemCore& c) { c.emissionModule.m_Type = Particles::kEmissionOverDistance; },
         false},
        {"external forces", [](ParticleSystemCore& c) { c.externalForcesModule.enabled = true; }, false},
        {"velocity limit", [](ParticleSystemCore& c) { c.clampVelocityModule.enabled = true; }, false},
        {"rotation by speed", [](ParticleSystemCore& c) { c.rotationBySpeedModule.enabled = true; }, false},
        {"collisions", [](ParticleSystemCore& c) { c.collisionModule.enabled = true; }, false},
        {"sub-emitters", [](ParticleSystemCore& c) { c.subModule.enabled = true; }, false},
        {"velocity and rotation curves",
         [](ParticleSystemCore& c) { c.velocityModule.enabled = c.rotationModule.enabled = true; }, true},
        {"a force", [](ParticleSystemCore& c) { c.forceModule.enabled = true; }, true},
        {"a force drawn every step",
         [](ParticleSystemCore& c) { c.forceModule.enabled = c.forceModule.randomizePerFrame = true; }, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem(c.name);
        c.change(system.GetCore());
        system.CheckConsistency();
        system.GetCore().runtime.scriptModified = false;
        EXPECT_EQ(c.expected, system.CanFastForward()) << c.name;
    }
    // A system another one uses as a sub-emitter, once the parent has prepared a frame.
    ParticleSystem& child = MakeSystem("child");
    child.CheckConsistency();
    ParticleSystem& parent = MakeSystem("parent");
    parent.GetCore().subModule.enabled = true;
    parent.GetCore().subModule.subEmitters[4] = PPtr<ParticleSystem>(&child);
    child.GetCore().runtime.scriptModified = false;
    EXPECT_TRUE(child.CanFastForward());
    parent.Play();
    Frame();
    EXPECT_FALSE(child.CanFastForward()) << "a sub-emitter's particles come from its parent";

    ParticleSystem& system = MakeSystem("changed");
    system.CheckConsistency();
    system.GetCore().runtime.scriptModified = true;
    EXPECT_FALSE(system.CanFastForward()) << "changed from script";
    system.GetCore().runtime.scriptModified = false;
    system.GetCore().settings.moveWithTransform = false;
    EXPECT_FALSE(system.CanFastForward()) << "moved to world space after it was read";
    system.GetCore().settings.moveWithTransform = true;
    s_CullingRenderer.stretched = true;
    EXPECT_FALSE(system.CanFastForward()) << "a stretched renderer";
}

TEST_F(Culling, AnInvisibleSystemIsEmptiedAndLeavesTheList)
{
    ParticleSystem& fountain = MakeFountain();
    Run(50);
    ASSERT_GT(fountain.GetCore().particles.GetCount(), 5u);
    const double now = m_Time->GetCurTime();

    // Not in the renderer scene, or not fast-forwardable: nothing happens.
    s_CullingRenderer.inScene = false;
    fountain.RendererBecameInvisible();
    EXPECT_FALSE(fountain.GetCore().runtime.culled);
    s_CullingRenderer.inScene = true;
    fountain.GetCore().runtime.scriptModified = true;
    fountain.RendererBecameInvisible();
    EXPECT_FALSE(fountain.GetCore().runtime.culled);
    fountain.GetCore().runtime.scriptModified = false;

    fountain.RendererBecameInvisible();
    const Particles::ParticleSystemRuntime& runtime = fountain.GetCore().runtime;
    EXPECT_TRUE(runtime.culled);
    EXPECT_EQ(0u, fountain.GetCore().particles.GetCount());
    EXPECT_EQ(-1, fountain.m_ActiveIndex);
    EXPECT_TRUE(fountain.IsPlaying()) << "a playing system stays playing";
    EXPECT_EQ(now, runtime.culledAt);

    // Played while culled: it stays culled, from the time of that play.
    Run(10, false);
    fountain.Play();
    EXPECT_EQ(-1, fountain.m_ActiveIndex);
    EXPECT_DOUBLE_EQ(now + 0.2, runtime.culledAt);

    // A paused system keeps its particles (it would not be rebuilt).
    ParticleSystem& paused = MakeFountain();
    Run(10);
    paused.Pause();
    const size_t held = paused.GetCore().particles.GetCount();
    ASSERT_GT(held, 0u);
    paused.RendererBecameInvisible();
    EXPECT_FALSE(paused.GetCore().runtime.culled);
    EXPECT_EQ(held, paused.GetCore().particles.GetCount());

    // A stopping system that is culled is finished.
    ParticleSystem& stopping = MakeFountain();
    Run(10);
    stopping.Stop();
    stopping.RendererBecameInvisible();
    EXPECT_TRUE(stopping.IsStopped());
    EXPECT_FALSE(stopping.IsAlive());
}

TEST_F(Culling, ASeenAgainSystemResumesWhereItWouldBe)
{
    ParticleSystem& fountain = MakeFountain();
    Run(50); // 1 s
    fountain.RendererBecameInvisible();
    ASSERT_TRUE(fountain.GetCore().runtime.culled);
    Run(215, false); // 4.3 s away
    fountain.RendererBecameVisible();

    const ParticleSystemCore& core = fountain.GetCore();
    EXPECT_FALSE(core.runtime.culled);
    EXPECT_TRUE(fountain.IsPlaying());
    EXPECT_GE(fountain.m_ActiveIndex, 0) << "simulated again every frame";
    // 5.3 s since play: 0.3 s into the second cycle.
    EXPECT_NEAR(0.3f, core.runtime.t, 0.021f);
    // The last 2 s of emission at 10 a second, each particle 1 unit along z per second of age.
    const size_t count = core.particles.GetCount();
    EXPECT_NEAR(20.0, double(count), 1.0);
    float oldest = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const float age = core.particles.startLifetime[i] - core.particles.lifetime[i];
        oldest = std::max(oldest, age);
        EXPECT_NEAR(age, core.particles.position[i].z, 1e-3f);
    }
    EXPECT_NEAR(2.0f, oldest, 0.11f);

    Run(1);
    EXPECT_NEAR(20.0, double(core.particles.GetCount()), 1.0) << "and it goes on";
}

TEST_F(Culling, ANonLoopingSystemThatWouldHaveEndedIsFinished)
{
    ParticleSystem& burst = MakeFountain();
    ParticleSystemCore& core = burst.GetCore();
    core.settings.looping = false;
    core.settings.lengthInSec = 1.0f;
    burst.Play();
    Run(25); // 0.5 s
    burst.RendererBecameInvisible();
    Run(130, false); // at 3.1 s the 1 s cycle and the 2 s lives after it are over
    burst.RendererBecameVisible();
    EXPECT_TRUE(burst.IsStopped());
    EXPECT_FALSE(burst.IsAlive());
    EXPECT_EQ(-1, burst.m_ActiveIndex);
}
} // namespace
