// The modules that change velocities in the step: forces (constant, spaces, fresh random values
// per step), the velocity limit (speed and per axis, damping), the wind of directional and
// spherical zones through the installed collector (none: no wind), and the loading clamps.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystemCore.h"
#include "Runtime/Particles/ScriptParticle.h"

using namespace Particles;

namespace
{
// One particle of a 10 s life at the origin with the velocity, in a playing system that emits
// nothing; the step is 0.02 s.
struct OneParticle : ParticleSystemCore
{
    // The particle is put straight into the array with emission switched off, so it stays at index
    // 0 and the modules a test enables act on it alone. The 10 s life is far longer than the few
    // 0.02 s steps taken here. The fixed seed makes per-particle random draws repeat from run to
    // run.
    explicit OneParticle(const Vector3f& v, const Vector3f& at = Vector3f::zero)
    {
        ScriptParticle p{};
        p.position = at;
        p.velocity = v;
        p.startLifetime = p.lifetime = 10.0f;
        p.randomSeed = 5;
        particles.AddParticle(p);
        emissionModule.enabled = false;
        runtime.playing = true;
    }
    // Returns the velocity after the step, not the change. Velocity carries over between calls, so
    // a test that wants the change of one step has to subtract the previous result.
    Vector3f Step()
    {
        Update(0.02f);
        return particles.velocity[0];
    }
};

void ExpectNear(const Vector3f& a, const Vector3f& b, const char* name)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << name;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << name;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << name;
}

TEST(ForceModule, AddsTheForceOfTheStepInTheSystemsSpace)
{
    OneParticle system(Vector3f::zero);
    system.forceModule.enabled = true;
    system.forceModule.x.SetScalar(0.0f);
    system.forceModule.y.SetScalar(-9.81f);
    system.forceModule.z.SetScalar(0.0f);
    // -9.81 × 0.02 s = -0.1962. The second step adds the same amount to the stored velocity, which
    // gives -0.3924.
    ExpectNear(system.Step(), Vector3f(0, -0.1962f, 0), "a constant force, one step");
    ExpectNear(system.Step(), Vector3f(0, -0.3924f, 0), "two steps");

    // The emitter turned 90 degrees about y: world +x is its local +z.
    OneParticle turned(Vector3f::zero);
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963f);
    // Both matrices are set by hand from the same turn, because they have to stay inverses of each
    // other: a world force is brought into the particles' local space through them.
    turned.runtime.localToWorld.SetTR(Vector3f::zero, turn);
    turned.runtime.worldToLocal.SetTRInverse(Vector3f::zero, turn);
    turned.forceModule.enabled = true;
    turned.forceModule.inWorldSpace = true;
    // Just y and z are zeroed. The x curve keeps its default, and the expected 0.02 relies on that
    // default yielding 1: 1 × 0.02 s along world +x, which is local +z.
    turned.forceModule.y.SetScalar(0.0f);
    turned.forceModule.z.SetScalar(0.0f);
    ExpectNear(turned.Step(), Vector3f(0, 0, 0.02f), "a world force in a local-space system");
}

TEST(ForceModule, FreshRandomValuesEveryStepOnlyWhenAsked)
{
    for (bool perFrame : {false, true})
    {
        OneParticle system(Vector3f::zero);
        system.forceModule.enabled = true;
        system.forceModule.randomizePerFrame = perFrame;
        for (MinMaxCurve* axis : {&system.forceModule.x, &system.forceModule.y, &system.forceModule.z})
        {
            // The key of the upper constant is written in place, so the curve's cache has to be
            // invalidated by hand before the step evaluates it. The wide range up to 10 makes two
            // equal draws in a row very unlikely.
            axis->SetState(kMinMaxRandomConstants);
            axis->maxCurve.GetKey(0).value = 10.0f;
            axis->maxCurve.InvalidateCache();
        }
        const Vector3f first = system.Step();
        // Step returns the accumulated velocity, so subtracting the first result leaves what the
        // second step alone added.
        const Vector3f second = system.Step() - first;
        // Equal additions in both steps mean that the draw was tied to the particle, different
        // ones that it was made anew. The squared limit 1e-8 is a distance of 1e-4, wide enough
        // for the rounding of the subtraction.
        EXPECT_EQ(SqrMagnitude(first - second) < 1e-8f, !perFrame) << (perFrame ? "per frame" : "per particle");
    }
}

// The excess over the limit shrinks by the dampen share in a step: speed 9 with limit 5 has an
// excess of 4, dampen 0.5 leaves 2 of it, so the speed becomes 7. Direction and sign are kept, and
// per axis each component is compared with its limit by itself, so -3 becomes -2 while 1 stays.
TEST(ClampVelocityModule, RemovesTheDampedShareOfTheExcess)
{
    struct Case
    {
        const char* name;
        bool separateAxis;
        float limit, dampen;
        Vector3f velocity, moduleVelocity, expected;
    } cases[] = {
        {"speed 9, limit 5, dampen 0.5", false, 5, 0.5f, {0, 9, 0}, {0, 0, 0}, {0, 7, 0}},
        {"dampen 1 clamps to the limit", false, 5, 1.0f, {0, 0, -9}, {0, 0, 0}, {0, 0, -5}},
        {"dampen 0 leaves it", false, 5, 0.0f, {9, 0, 0}, {0, 0, 0}, {9, 0, 0}},
        {"below the limit nothing changes", false, 5, 1.0f, {3, 0, 0}, {0, 0, 0}, {3, 0, 0}},
        {"per axis, limit 2", true, 2, 1.0f, {-3, 1, 0}, {0, 0, 0}, {-2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        OneParticle system(c.velocity);
        system.clampVelocityModule.enabled = true;
        system.clampVelocityModule.separateAxis = c.separateAxis;
        system.clampVelocityModule.dampen = c.dampen;
        // All four curves get the limit, so the same table serves both modes: the per-axis mode
        // reads x, y and z, the other one magnitude.
        for (MinMaxCurve* curve : {&system.clampVelocityModule.x, &system.clampVelocityModule.y,
                                   &system.clampVelocityModule.z, &system.clampVelocityModule.magnitude})
            curve->SetScalar(c.limit);
        ExpectNear(system.Step(), c.expected, c.name);
    }

    OneParticle repeated(Vector3f(0, 9, 0));
    repeated.clampVelocityModule.enabled = true;
    repeated.clampVelocityModule.dampen = 0.5f;
    repeated.clampVelocityModule.magnitude.SetScalar(5.0f);
    // The excess halves in each step, 4 to 2 to 1 to 0.5, so the speed nears the limit of 5
    // without reaching it at once.
    for (float expected : {7.0f, 6.0f, 5.5f})
        EXPECT_NEAR(repeated.Step().y, expected, 1e-5f);
}

TEST(ClampVelocityModule, ACancelledVelocityEndsAsTheNegatedModuleVelocity)
{
    // The velocity module adds (0, 0, 1) each step; the particle moves at (0, 0, −1) itself.
    OneParticle system(Vector3f(0, 0, -1));
    // The z curve is left at its default, and the (0, 0, 1) of this test relies on that default
    // being 1.
    system.velocityModule.enabled = true;
    system.velocityModule.x.SetScalar(0.0f);
    system.velocityModule.y.SetScalar(0.0f);
    system.clampVelocityModule.enabled = true;
    // The particle's own speed of 1 is above this limit but the total with the module velocity is
    // 0. The unchanged result shows that the limit is applied to the total. A zero total also has
    // no direction, so normalizing it must not bring in not-a-number values.
    system.clampVelocityModule.magnitude.SetScalar(0.5f);
    ExpectNear(system.Step(), Vector3f(0, 0, -1), "total speed 0: velocity = −moduleVelocity");
}

TEST(ClampVelocityModule, LoadingClampsDampenAndLimits)
{
    ClampVelocityModule module;
    module.dampen = 3.0f;
    // Negative and not-a-number limits both load as 0. The second needs its own case because
    // comparisons with not-a-number are false, so a plain "less than 0" test would let it through.
    module.magnitude.scalar = -1.0f;
    module.y.scalar = std::nanf("");
    module.CheckConsistency();
    EXPECT_EQ(module.dampen, 1.0f);
    EXPECT_EQ(module.magnitude.scalar, 0.0f);
    EXPECT_EQ(module.y.scalar, 0.0f);
    module.dampen = -2.0f;
    module.CheckConsistency();
    EXPECT_EQ(module.dampen, 0.0f);
}

// The zones a test installs.
dynamic_array<WindZoneRecord>& TestZones()
{
    // The collector is installed as a plain function without a context argument, so the zones
    // reach it through this static, which outlives a single test and has to be cleared at the end.
    static dynamic_array<WindZoneRecord> zones;
    return zones;
}

void CollectTestZones(dynamic_array<WindZoneRecord>& zones) { zones = TestZones(); }

TEST(ExternalForcesModule, WindComesOnlyFromTheInstalledCollector)
{
    OneParticle system(Vector3f::zero, Vector3f(5, 0, 0));
    system.settings.moveWithTransform = false;
    system.externalForcesModule.enabled = true;
    system.externalForcesModule.multiplier = 2.0f;
    TestZones() = {WindZoneRecord{Vector3f(0, 0, 0), Vector3f::zero, kWindSpherical, 10.0f, 3.0f}};
    // The zone is listed before any collector is installed. This part therefore relies on no
    // earlier test having left a collector behind.
    system.PrepareUpdate();
    EXPECT_TRUE(system.windZones.empty()) << "no collector: no wind";

    SetWindZoneCollector(&CollectTestZones);
    struct Case
    {
        const char* name;
        // The two numbers after the mode are the radius and the strength. In the first case the
        // particle is 5 from the centre of a radius of 10, and 0.75 is 1 - 0.5². With strength 3,
        // multiplier 2 and 0.02 s that adds 0.09 toward the zone. The directional case ignores
        // distance and radius and does not normalize its axis: the length 2 goes into the product.
        WindZoneRecord zone;
        Vector3f added;
    } cases[] = {
        {"spherical, half the radius away: 0.75 of the strength toward it",
         {Vector3f(0, 0, 0), Vector3f::zero, kWindSpherical, 10.0f, 3.0f},
         {-0.75f * 3 * 2 * 0.02f, 0, 0}},
        {"spherical, at the radius: nothing",
         {Vector3f(15, 0, 0), Vector3f::zero, kWindSpherical, 10.0f, 3.0f},
         {0, 0, 0}},
        {"spherical, beyond the system's bounds: nothing",
         {Vector3f(50, 0, 0), Vector3f::zero, kWindSpherical, 10.0f, 3.0f},
         {0, 0, 0}},
        {"directional along its axis",
         {Vector3f(50, 0, 0), Vector3f(0, 2, 0), kWindDirectional, 0.0f, 3.0f},
         {0, 2 * 3 * 2 * 0.02f, 0}},
        {"an unknown mode: nothing", {Vector3f(0, 0, 0), Vector3f(0, 2, 0), 7, 10.0f, 3.0f}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        OneParticle windy(Vector3f::zero, Vector3f(5, 0, 0));
        windy.settings.moveWithTransform = false;
        windy.externalForcesModule.enabled = true;
        windy.externalForcesModule.multiplier = 2.0f;
        // The particle was added by hand, so the bounds are computed here, before PrepareUpdate
        // collects the zones that are judged against them.
        windy.UpdateBounds();
        TestZones() = {c.zone};
        // PrepareUpdate has to come before Step: it fills the system's zone list, and Step just
        // calls Update.
        windy.PrepareUpdate();
        ExpectNear(windy.Step(), c.added, c.name);
    }
    // The collector is global state. Without this reset, later systems with external forces would
    // still be given the test's zones.
    SetWindZoneCollector(nullptr);
    TestZones().clear();
}

TEST(ExternalForcesModule, WindStrengthPulsesAroundTheMainStrength)
{
    // With a pulse share of 0 the result has to be exactly the main strength whatever the time,
    // hence the comparison without a tolerance.
    EXPECT_EQ(WindStrength(2.0f, 0.0f, 5.0f, 3.7f), 2.0f) << "no pulse: the main strength";
    EXPECT_NEAR(WindStrength(2.0f, 0.5f, 1.0f, 0.0f), (0.999f * 0.5f + 1.0f) * 2.0f, 1e-5f) << "the pulse at time 0";
}
} // namespace
