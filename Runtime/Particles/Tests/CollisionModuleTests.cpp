// The collision module: the bounce off a plane against the reflection worked out here for each
// bounce and dampen, lifetime loss and the kill speed, the plane order and reach, world collision
// through a stand-in raycast interface (its events, none for planes), the frame's planes from
// scene transforms, and the load-time clamps.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

using namespace ParticleTests;
using Particles::CollisionModule;
using Particles::ParticleSystemCore;

namespace
{
// Checks what one simulation step does to a particle that meets a surface, mostly on a bare
// ParticleSystemCore without a scene. Planes are written straight into the module's framePlanes,
// or a FloorRaycast is installed as its raycast override; then Step runs Update and the test reads
// the particle arrays and the current event buffer. The override is static, shared by all modules,
// so a test that sets it has to clear it for the ones that follow. Two tests use the scene fixture
// instead: one lets PrepareFrame build framePlanes from transforms, the other fills the event
// buffers by hand and reads them back per game object.
constexpr float kStep = 0.1f;

// A world-space system with one particle and a collision module, stepped by hand.
struct CollidingSystem
{
    ParticleSystemCore core;

    // The running state is set by hand because nothing here calls Play. Emission is off, so the
    // particle added below is the only one and index 0 is always it while it lives. With
    // moveWithTransform off, positions and planes are both in world space and the expected numbers
    // need no transform.
    explicit CollidingSystem(const Vector3f& position, const Vector3f& velocity, float lifetime = 10.0f)
    {
        core.settings.moveWithTransform = false;
        core.emissionModule.enabled = false;
        core.collisionModule.enabled = true;
        core.runtime.playing = true;
        core.runtime.stopped = false;
        Particles::ScriptParticle p{};
        p.position = position;
        p.velocity = velocity;
        p.size = 1.0f;
        p.lifetime = lifetime;
        // Fixed at 10 whatever lifetime is passed, since the loss per collision is a share of the
        // start lifetime and not of what is left.
        p.startLifetime = 10.0f;
        core.particles.AddParticle(p);
    }
    // The frame time equals the step length, so Update makes exactly one sub-step and each call
    // can give at most one bounce.
    void Step() { core.Update(kStep, kStep); }
};

TEST(CollisionModule, AParticleBouncesOffAPlaneWithTheDampenAndBounceGiven)
{
    // A floor (normal +y through the origin); the particle starts at y 0.5 moving (1, -10, 0):
    // after the step it is at (0.1, -0.5, 0), 0.51 below the floor's reach (radius 0.01). It
    // touched the floor 0.051 s before the step's end, at (0.049, 0.01, 0); the 0.051 s left
    // are mirrored: along the floor kept at (1 - dampen), across it at (1 - dampen) x bounce.
    struct Case
    {
        float bounce, dampen;
    };
    // Traced for bounce 0.5 and dampen 0.2: keep is 0.8, so the velocity becomes (0.8, 4, 0) and
    // the position (0.049 + 0.0408, 0.01 + 0.204, 0) = (0.0898, 0.214, 0). Bounce 0 leaves the
    // particle sliding at its contact height, dampen 1 stops it dead at the contact, and bounce 2
    // shows that values above 1 are not cut down.
    const Case cases[] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.2f}, {2.0f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bounce " << c.bounce << " dampen " << c.dampen);
        CollidingSystem system(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1.0f, -10.0f, 0.0f));
        CollisionModule& collision = system.core.collisionModule;
        collision.bounce = c.bounce;
        collision.dampen = c.dampen;
        // Stands in for PrepareFrame; Update uses the list as it finds it, so it must be filled
        // before the step.
        collision.framePlanes.push_back(Plane(Vector3f(0, 1, 0), 0.0f));
        system.Step();
        ASSERT_EQ(1u, system.core.particles.GetCount());
        const float keep = 1.0f - c.dampen;
        const Vector3f contact(0.049f, 0.01f, 0.0f);
        const Vector3f expectedPosition = contact + Vector3f(keep * 0.051f, keep * c.bounce * 0.51f, 0.0f);
        const Vector3f expectedVelocity(keep * 1.0f, keep * c.bounce * 10.0f, 0.0f);
        EXPECT_TRUE(CompareApproximately(expectedPosition, system.core.particles.position[0], 1e-4f))
            << system.core.particles.position[0].x << " " << system.core.particles.position[0].y;
        EXPECT_TRUE(CompareApproximately(expectedVelocity, system.core.particles.velocity[0], 1e-4f))
            << system.core.particles.velocity[0].x << " " << system.core.particles.velocity[0].y;
    }
}

TEST(CollisionModule, LifetimeLossAndTheKillSpeedEndParticles)
{
    struct Case
    {
        const char* what;
        float energyLoss, minKillSpeed;
        int bounces;     // collisions made
        bool aliveAfter; // after that many collisions
    };
    // The loss of 0.5 takes 5 of the 10 seconds: 10 - 0.1 - 5 leaves 4.9 after one step, and 4.9 -
    // 0.1 - 5 is below zero after the second. The kill speed is compared with the speed after the
    // bounce, 10 here: below 10.5 the particle dies, above 9 it stays.
    const Case cases[] = {
        {"half the start lifetime a collision: alive after one", 0.5f, 0.0f, 1, true},
        {"half the start lifetime a collision: dead after two", 0.5f, 0.0f, 2, false},
        {"slower than the kill speed after the bounce", 0.0f, 10.5f, 1, false},
        {"faster than the kill speed", 0.0f, 9.0f, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Straight down at 10 a second onto a floor: speed 10 after a perfect bounce.
        CollidingSystem system(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f), 10.0f);
        CollisionModule& collision = system.core.collisionModule;
        collision.energyLossOnCollision = c.energyLoss;
        collision.minKillSpeed = c.minKillSpeed;
        collision.framePlanes.push_back(Plane(Vector3f(0, 1, 0), 0.0f));
        // Only position and velocity are put back, so the lifetime lost adds up from bounce to
        // bounce. Without the reset the particle would be rising after the first step and the
        // second would hit nothing. The count is checked first because a dead particle leaves no
        // element 0 to write to.
        for (int i = 0; i < c.bounces; ++i)
        {
            // Each bounce: put the particle back above the floor heading down.
            if (system.core.particles.GetCount() == 0)
                break;
            system.core.particles.position[0] = Vector3f(0.0f, 0.5f, 0.0f);
            system.core.particles.velocity[0] = Vector3f(0.0f, -10.0f, 0.0f);
            system.Step();
        }
        EXPECT_EQ(c.aliveAfter ? 1u : 0u, system.core.particles.GetCount());
    }
}

TEST(CollisionModule, OnlyTheFirstPlaneInReachCounts)
{
    struct Case
    {
        const char* what;
        std::vector<Plane> planes;
        float expectedVelocityY, expectedVelocityX;
    };
    // A plane holds the points where normal · p + distance is 0, so distance 5 puts the floor at y
    // -5, and the wall facing -x with distance 0.05 stands at x 0.05. The step ends at (0.1,
    // -0.5), beyond both floor and wall in the last two cases. The wall is touched earlier, after
    // 0.04 s against 0.049 s for the floor, yet the floor wins when listed first: list order
    // decides, not time of contact.
    const Case cases[] = {
        {"a floor out of reach below", {Plane(Vector3f(0, 1, 0), 5.0f)}, -10.0f, 1.0f},
        {"the floor first", {Plane(Vector3f(0, 1, 0), 0.0f), Plane(Vector3f(-1, 0, 0), 0.05f)}, 10.0f, 1.0f},
        {"the wall first", {Plane(Vector3f(-1, 0, 0), 0.05f), Plane(Vector3f(0, 1, 0), 0.0f)}, -10.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CollidingSystem system(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1.0f, -10.0f, 0.0f));
        system.core.collisionModule.framePlanes.assign(c.planes.begin(), c.planes.end());
        system.Step();
        // One component flips and the other keeps its value; a second bounce in the same step
        // would flip both.
        EXPECT_NEAR(c.expectedVelocityY, system.core.particles.velocity[0].y, 1e-4f);
        EXPECT_NEAR(c.expectedVelocityX, system.core.particles.velocity[0].x, 1e-4f);
    }
}

// A physics scene of one floor collider at y 0 (collider 41 on body 42).
class FloorRaycast : public IRaycast
{
public:
    bool Raycast(const Vector3f&, const Vector3f&, float, uint32_t) override { return false; }
    // Hits are packed at the front of results and misses leave no entry, so a hit is matched to
    // its ray by the index copied from it, not by its place in the array.
    size_t BatchIntersect(const BatchedRaycast* rays, size_t count, BatchedRaycastResult* results, uint32_t,
                          bool staticOnly) override
    {
        lastStaticOnly = staticOnly;
        size_t hits = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const BatchedRaycast& ray = rays[i];
            // Skips rays with both ends on the same side, a y of exactly 0 counting as below. What
            // remains has two different heights, so the division that follows cannot be by zero:
            // from 0.5 to -0.5, t is 0.5.
            if ((ray.start.y > 0.0f) == (ray.end.y > 0.0f))
                continue;
            const float t = ray.start.y / (ray.start.y - ray.end.y);
            results[hits++] = {ray.index, ray.start + (ray.end - ray.start) * t, Vector3f(0, 1, 0), 41, 42};
        }
        return hits;
    }
    bool lastStaticOnly = false;
};

TEST(CollisionModule, WorldCollisionsGoThroughTheRaycastInterfaceAndRecordEvents)
{
    FloorRaycast floor;
    // The override is static and points at a local object, so it has to be taken away again before
    // floor goes out of scope.
    CollisionModule::SetRaycastOverride(&floor);
    for (bool messages : {false, true})
    {
        SCOPED_TRACE(messages);
        CollidingSystem system(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1.0f, -10.0f, 0.0f));
        CollisionModule& collision = system.core.collisionModule;
        collision.type = Particles::kCollisionWorld;
        collision.collisionMessages = messages;
        system.Step();
        // The contact at y 0 (lifted by 0.00001), 0.05 s before the end: mirrored from there.
        EXPECT_NEAR(10.0f, system.core.particles.velocity[0].y, 1e-4f);
        // The contact lies on the surface itself, without the radius of 0.01 that plane collisions
        // keep: 0.05 s at speed 10 gives 0.5, where a plane would give 0.52.
        EXPECT_NEAR(0.5f, system.core.particles.position[0].y, 1e-3f);
        const auto& events = system.core.particles.collisionEvents.Current();
        // The bounce checked above happens with messages on or off; the switch only decides
        // whether an event is written. A wrong count ends the test here, before events[0] is read.
        ASSERT_EQ(messages ? 1u : 0u, events.size());
        if (messages)
        {
            EXPECT_EQ(41, events[0].colliderInstanceID);
            EXPECT_EQ(42, events[0].componentInstanceID);
            EXPECT_TRUE(CompareApproximately(Vector3f(1.0f, -10.0f, 0.0f), events[0].velocity, 1e-5f))
                << "the velocity before the bounce";
            EXPECT_NEAR(0.0f, events[0].intersection.y, 1e-3f);
        }
    }
    CollisionModule::SetRaycastOverride(nullptr);

    // Plane collisions record no event.
    CollidingSystem planes(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1.0f, -10.0f, 0.0f));
    // Messages are on, so the empty buffer at the end comes from the collision type and not from
    // the switch.
    planes.core.collisionModule.collisionMessages = true;
    planes.core.collisionModule.framePlanes.push_back(Plane(Vector3f(0, 1, 0), 0.0f));
    planes.Step();
    EXPECT_NEAR(10.0f, planes.core.particles.velocity[0].y, 1e-4f);
    EXPECT_TRUE(planes.core.particles.collisionEvents.Current().empty());
}

// Relies on no raycast override being left over from another test. The particle then ends where
// its velocity alone takes it: 0.5 - 10 × 0.1 = -0.5.
TEST(CollisionModule, WithoutThePhysicsModuleWorldCollisionLetsParticlesThrough)
{
    CollidingSystem system(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f));
    system.core.collisionModule.type = Particles::kCollisionWorld;
    system.Step();
    EXPECT_NEAR(-0.5f, system.core.particles.position[0].y, 1e-5f);
}

TEST(CollisionModule, LoadedValuesAreKeptInRange)
{
    CollisionModule collision;
    collision.dampen = 3.0f;
    collision.bounce = -1.0f;
    collision.energyLossOnCollision = std::nanf("");
    collision.particleRadius = 0.0f;
    collision.voxelSize = 0.0f;
    collision.CheckConsistency();
    EXPECT_EQ(1.0f, collision.dampen);
    EXPECT_EQ(0.0f, collision.bounce);
    // Only a NaN differs from itself, so this checks that the value was replaced without fixing
    // what replaced it.
    EXPECT_FALSE(collision.energyLossOnCollision != collision.energyLossOnCollision) << "not a number is replaced";
    EXPECT_EQ(0.01f, collision.particleRadius);
    EXPECT_EQ(0.0001f, collision.voxelSize) << "a cell of size 0 means nothing";
}

using CollisionPlanes = ParticleSceneTest;

TEST_F(CollisionPlanes, TheFramesPlanesComeFromTheTransformsUpAxes)
{
    ParticleSystem& system = MakeSystem("bouncing");
    Kavri::GameObject& floorObject = CreateGameObject("floor", "Transform", nullptr);
    m_Objects.push_back(&floorObject);
    Transform& floor = *floorObject.QueryComponent<Transform>();
    floor.SetLocalPosition(Vector3f(0, 2, 0));
    floor.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 3.14159265f / 2.0f))); // up turned to -x
    ParticleSystemCore& core = system.GetCore();
    core.settings.moveWithTransform = false;
    core.collisionModule.enabled = true;
    // Slot 0 stays empty on purpose: the plane of slot 1 must still come out as framePlanes[0], so
    // the frame's list is packed and its indices are not slot numbers.
    core.collisionModule.planes[1] = PPtr<Transform>(&floor);
    core.collisionModule.PrepareFrame(core.settings, core.runtime);
    ASSERT_EQ(1u, core.collisionModule.framePlanes.size()) << "unassigned planes are skipped";
    const Plane& plane = core.collisionModule.framePlanes[0];
    EXPECT_TRUE(CompareApproximately(Vector3f(-1, 0, 0), plane.normal, 1e-5f));
    // The distance is -(normal · position) = -((-1, 0, 0) · (0, 2, 0)) = 0. An unrotated floor at
    // this height would give -2, so the value also shows that the turned axis was used.
    EXPECT_NEAR(0.0f, plane.distance, 1e-5f) << "through (0, 2, 0)";
}
} // namespace

namespace
{
using CollisionEventsOfObjects = ParticleSceneTest;

TEST_F(CollisionEventsOfObjects, AGameObjectGetsTheEventsOfAllItsComponentsAdjacentOrNot)
{
    // Components by creation: a's transform, b's transform, then a's second component; the events
    // sorted by component put b's between a's two.
    Kavri::GameObject& a = CreateGameObject("a", "Transform", nullptr);
    m_Objects.push_back(&a);
    Kavri::GameObject& b = CreateGameObject("b", "Transform", nullptr);
    m_Objects.push_back(&b);
    ParticleSystem& system = MakeSystem("sparks");
    // Added after b exists, and only to give a second component an id; the events themselves
    // belong to the system on "sparks".
    AddComponentsByNames(a, "ParticleSystem", nullptr);
    const int32_t aFirst = a.QueryComponent<Transform>()->GetInstanceID();
    const int32_t aSecond = a.QueryComponent<ParticleSystem>()->GetInstanceID();
    const int32_t bOnly = b.QueryComponent<Transform>()->GetInstanceID();
    Particles::CollisionEventBuffers& events = system.GetCore().particles.collisionEvents;
    // Added out of order, with two for a's second component, so the lookup depends on the sort.
    // Object a should get 1 + 2 = 3 events and b 1.
    for (int32_t component : {aSecond, bOnly, aFirst, aSecond})
        events.AddEvent({Vector3f(float(component), 0, 0), Vector3f(0, 1, 0), Vector3f::zero, 7, component});
    // Sorting works on the buffer being written, so it has to come before the swap, which hands
    // that buffer to the readers.
    events.SortCurrent();
    events.SwapBuffers();
    ASSERT_EQ(4, system.GetCollisionEventCount());

    struct Case
    {
        Kavri::GameObject* object;
        int capacity;
        int expected;
    };
    // The result is the number of events delivered, cut to the capacity: a has 3, but room for 2
    // returns 2 and room for 0 returns 0.
    const Case cases[] = {{&a, 8, 3}, {&b, 8, 1}, {&a, 2, 2}, {&a, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object->GetName());
        Particles::ParticleCollisionEvent out[8];
        EXPECT_EQ(c.expected, system.GetCollisionEvents(c.object->GetInstanceID(), out, c.capacity));
    }
    // A null output array is passed with a capacity above zero, for an object none of whose
    // components appears in the events.
    EXPECT_EQ(0, system.GetCollisionEvents(system.GetGameObjectPtr()->GetInstanceID(), nullptr, 8));
}
} // namespace
