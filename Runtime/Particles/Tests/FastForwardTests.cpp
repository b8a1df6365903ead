// Fast-forwarding: a restart of a system that can be fast-forwarded records its emission in
// batches and builds the particles in closed form (positions, velocities and rotations worked
// out here from each particle's age), agreeing with the step-by-step simulation; and the analytic
// bounds of such a system, from its start speeds, lifetime, shape and curves.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

using namespace ParticleTests;
using Particles::MinMaxBox;
using Particles::ParticleSystemCore;

namespace
{
float AgeOf(const ParticleSystemCore& core, size_t i)
{
    return core.particles.startLifetime[i] - core.particles.lifetime[i];
}

class FastForward : public ParticleSceneTest
{
protected:
    // Looping 5 s cycles, particles of 2 s at speed 1 along z, 10 a second, no shape.
    ParticleSystem& MakeStream(const char* name)
    {
        ParticleSystem& system = MakeSystem(name, 10.0f, 2.0f);
        ParticleSystemCore& core = system.GetCore();
        core.shapeModule.enabled = false;
        core.initialModule.startSpeed.SetScalar(1.0f);
        system.CheckConsistency();
        return system;
    }
};

TEST_F(FastForward, ARestartBuildsTheParticlesOfTheLastLifetimeInClosedForm)
{
    ParticleSystem& fast = MakeStream("closed form");
    ParticleSystem& stepped = MakeStream("step by step");
    fast.Simulate(3.0f, true);
    stepped.GetCore().runtime.fastForwardable = false; // the same settings, simulated every step
    stepped.Simulate(3.0f, true);

    const ParticleSystemCore& core = fast.GetCore();
    EXPECT_FALSE(core.emissionBatches.empty()) << "the emission was recorded";
    EXPECT_TRUE(stepped.GetCore().emissionBatches.empty());
    EXPECT_NEAR(double(stepped.GetCore().particles.GetCount()), double(core.particles.GetCount()), 1.0);
    EXPECT_NEAR(20.0, double(core.particles.GetCount()), 1.0) << "2 s of emission at 10 a second";
    EXPECT_NEAR(stepped.GetCore().runtime.t, core.runtime.t, 1e-5f) << "the same cycle time";
    std::vector<float> ages;
    for (size_t i = 0; i < core.particles.GetCount(); ++i)
    {
        const float age = AgeOf(core, i);
        ages.push_back(age);
        EXPECT_NEAR(age, core.particles.position[i].z, 1e-4f) << "speed 1 along z for its age";
        EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 1), core.particles.velocity[i], 1e-6f));
    }
    // Spread over the lifetime a tenth of a second apart.
    std::sort(ages.begin(), ages.end());
    for (size_t i = 1; i < ages.size(); ++i)
        EXPECT_NEAR(0.1f, ages[i] - ages[i - 1], 1e-3f) << i;
    EXPECT_LT(ages.back(), 2.0f);
}

TEST_F(FastForward, VelocityForceAndRotationAreIntegratedOverEachAge)
{
    ParticleSystem& system = MakeStream("curves");
    ParticleSystemCore& core = system.GetCore();
    core.velocityModule.enabled = true;
    core.velocityModule.x.SetScalar(0.0f);
    core.velocityModule.y.SetScalar(3.0f);
    core.velocityModule.z.SetScalar(0.0f);
    core.forceModule.enabled = true;
    core.forceModule.x.SetScalar(2.0f);
    core.forceModule.y.SetScalar(0.0f);
    core.forceModule.z.SetScalar(0.0f);
    core.rotationModule.enabled = true;
    core.rotationModule.curve.SetScalar(0.5f);
    core.initialModule.startRotation.SetScalar(0.25f);
    system.CheckConsistency();
    ASSERT_TRUE(system.CanFastForward());
    system.Simulate(3.0f, true);

    ASSERT_GT(core.particles.GetCount(), 10u);
    for (size_t i = 0; i < core.particles.GetCount(); ++i)
    {
        const float a = AgeOf(core, i);
        // x: the force 2 from rest, ½·2·a²; y: the velocity module's 3 for a; z: the start speed.
        EXPECT_TRUE(CompareApproximately(Vector3f(a * a, 3.0f * a, a), core.particles.position[i], 1e-4f)) << a;
        EXPECT_TRUE(CompareApproximately(Vector3f(2.0f * a, 0, 1), core.particles.velocity[i], 1e-4f));
        EXPECT_TRUE(CompareApproximately(Vector3f(0, 3, 0), core.particles.moduleVelocity[i], 1e-5f));
        EXPECT_NEAR(0.25f + 0.5f * a, core.particles.rotation[i], 1e-4f);
    }
}

TEST_F(FastForward, AnalyticBoundsEncloseWhereParticlesCanBe)
{
    struct Case
    {
        const char* name;
        void (*shape)(ParticleSystemCore& core);
        Vector3f min, max; // before the size margin
    };
    // Start speed 1, lifetime 2: a travel of 2 along the emitter's z axis.
    const Case cases[] = {
        {"no shape", [](ParticleSystemCore& c) { c.shapeModule.enabled = false; }, {0, 0, 0}, {0, 0, 2}},
        {"a box 2 wide",
         [](ParticleSystemCore& c) {
             c.shapeModule.type = Particles::kShapeBox;
             c.shapeModule.boxX = c.shapeModule.boxY = c.shapeModule.boxZ = 2.0f;
         },
         {-1, -1, -1},
         {1, 1, 3}},
        {"a sphere of radius 1: every direction",
         [](ParticleSystemCore& c) {
             c.shapeModule.type = Particles::kShapeSphere;
             c.shapeModule.radius = 1.0f;
         },
         {-3, -3, -3},
         {3, 3, 3}},
        {"a straight cone of radius 1",
         [](ParticleSystemCore& c) {
             c.shapeModule.type = Particles::kShapeCone;
             c.shapeModule.radius = 1.0f;
             c.shapeModule.angle = 0.0f;
         },
         {-1, -1, 0},
         {1, 1, 2}},
        {"a size curve up to 2: twice the size margin",
         [](ParticleSystemCore& c) {
             c.shapeModule.enabled = false;
             c.sizeModule.enabled = true;
             c.sizeModule.curve.SetScalar(2.0f);
         },
         {-0.71f, -0.71f, -0.71f},
         {0.71f, 0.71f, 2.71f}},
        {"a velocity of 3 up",
         [](ParticleSystemCore& c) {
             c.shapeModule.enabled = false;
             c.velocityModule.enabled = true;
             c.velocityModule.x.SetScalar(0.0f);
             c.velocityModule.y.SetScalar(3.0f);
             c.velocityModule.z.SetScalar(0.0f);
         },
         {0, 0, 0},
         {0, 6, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = MakeStream(c.name);
        ParticleSystemCore& core = system.GetCore();
        core.shapeModule.enabled = true;
        c.shape(core);
        core.initialModule.startSize.SetScalar(1.0f);
        system.CheckConsistency();
        system.Play();
        Frame(10);
        ASSERT_GT(core.particles.GetCount(), 0u);
        const float margin = 0.71f;
        const MinMaxBox& bounds = core.runtime.particleBounds;
        // Integrated curves are taken a little past the end of life (1.01): within 0.07 here.
        const Vector3f grown = Vector3f(margin, margin, margin);
        EXPECT_TRUE(CompareApproximately(c.min - grown, bounds.min, 0.07f));
        EXPECT_TRUE(CompareApproximately(c.max + grown, bounds.max, 0.07f));
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_LE(bounds.min[axis], c.min[axis] - margin + 1e-5f) << "encloses, axis " << axis;
            EXPECT_GE(bounds.max[axis], c.max[axis] + margin - 1e-5f) << "encloses, axis " << axis;
        }

        // Changed from script: the particles' own bounds (they have not gone far yet).
        core.runtime.scriptModified = true;
        core.UpdateBounds();
        EXPECT_LT(bounds.max.z, c.max.z + margin - 0.5f);
    }
}
} // namespace
