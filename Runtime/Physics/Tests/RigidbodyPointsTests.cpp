// Rigidbody points: the closest point of the bounds, point velocities and explosion forces, on a
// weightless unit box at the origin.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{

// The component list must include "Rigidbody", because Get dereferences the query result
// unchecked. The fixture owns the object, so the reference is valid only while the fixture lives.
Rigidbody& MakeFreeBody(PhysicsFixture& physics, std::initializer_list<const char*> components,
                        const Vector3f& position = Vector3f(0, 0, 0))
{
    Rigidbody& body = Get<Rigidbody>(physics.Make("Body", position, components));
    body.SetUseGravity(false);
    body.SetDrag(0);
    body.SetAngularDrag(0);
    return body;
}
} // namespace

TEST(RigidbodyPoints, ClosestPointOnBounds)
{
    struct Case
    {
        const char* name;
        Vector3f point, closest;
        float sqrDistance;
    };
    // The unit box reaches 0.5 from its centre, and points are clamped to that per axis. The
    // corner case is 1 away on both x and y, hence 1 + 1 = 2; a point inside is its own closest
    // point at distance 0.
    const Case cases[] = {
        {"outside on x", {3, 0, 0}, {0.5f, 0, 0}, 2.5f * 2.5f},
        {"outside on a corner", {1.5f, -1.5f, 0}, {0.5f, -0.5f, 0}, 2.0f},
        {"inside", {0.2f, -0.1f, 0.3f}, {0.2f, -0.1f, 0.3f}, 0},
    };
    PhysicsFixture physics;
    Rigidbody& body = MakeFreeBody(physics, {"Rigidbody", "BoxCollider"});
    for (const Case& c : cases)
    {
        // Starts at a value no squared distance can have, so an output left unwritten fails the
        // check.
        float sqrDistance = -1;
        ExpectNear(c.closest, body.ClosestPointOnBounds(c.point, sqrDistance), c.name);
        EXPECT_NEAR(c.sqrDistance, sqrDistance, 1e-3f) << c.name;
    }
    // A body without shapes is its centre of mass.
    Rigidbody& bare = Get<Rigidbody>(physics.Make("Bare", Vector3f(0, 2, 0), {"Rigidbody"}));
    // No step runs, so the bare body is still at y = 2 and the distance to y = 5 is 3, squared 9.
    float sqrDistance = -1;
    ExpectNear(Vector3f(0, 2, 0), bare.ClosestPointOnBounds(Vector3f(0, 5, 0), sqrDistance), "no shapes");
    EXPECT_NEAR(9.0f, sqrDistance, 1e-4f);
}

TEST(RigidbodyPoints, PointVelocitiesAddTheSpinAroundTheCentreOfMass)
{
    struct Case
    {
        const char* name;
        float turnAboutY; // the body's rotation
        Vector3f velocity, angularVelocity, point;
        bool relative;
        Vector3f expected;
    };
    // The expected value is velocity + angular velocity x offset. In the third case (0, 0, 1) x
    // (0, 1, 0) = (-1, 0, 0), which added to (2, 0, 0) gives (1, 0, 0). In the second, turning the
    // offset with the body would give (-1, 0, 0) instead of (0, 0, -1).
    const Case cases[] = {
        {"relative, spinning about y", 0, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, {0, 0, -1}},
        {"relative offset is not rotated", kPi / 2, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, {0, 0, -1}},
        {"world point, moving and spinning", 0, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}, false, {1, 0, 0}},
        {"world point at the centre", 0, {2, 0, 3}, {0, 4, 0}, {0, 0, 0}, false, {2, 0, 3}},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        Rigidbody& body = MakeFreeBody(physics, {"Rigidbody", "SphereCollider"});
        body.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), c.turnAboutY));
        body.SetVelocity(c.velocity);
        body.SetAngularVelocity(c.angularVelocity);
        ExpectNear(c.expected, c.relative ? body.GetRelativePointVelocity(c.point) : body.GetPointVelocity(c.point),
                   c.name);
    }
}

TEST(RigidbodyPoints, ExplosionForcePushesFromTheCentreWithFalloff)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        float radius, upwardsModifier;
        Vector3f velocity; // after an impulse of 10 on the unit-mass box
    };
    // The modifier of 1 lowers the explosion from (-3, 0, 0) to (-3, -1, 0). The closest point of
    // the box is then (-0.5, -0.5, 0), so the push runs along (2.5, 0.5, 0), normalised and scaled
    // by 10.
    const float tilted = 10.0f / std::sqrt(2.5f * 2.5f + 0.5f * 0.5f);
    // Falloff uses the distance to the bounds, not to the centre: from y = -3 to the face at -0.5
    // is 2.5, so radius 6 leaves 1 - 2.5 / 6 of the force and radius 2 none. From inside, the
    // offset (-0.2, 0, 0) is multiplied by 10 as it is.
    const Case cases[] = {
        {"radius 0: full force at any distance", {0, -3, 0}, 0, 0, {0, 10, 0}},
        {"within the radius", {0, -3, 0}, 6, 0, {0, 10 * (1 - 2.5f / 6), 0}},
        {"beyond the radius", {0, -3, 0}, 2, 0, {0, 0, 0}},
        {"inside the bounds: towards the centre of mass, unnormalised", {0.2f, 0, 0}, 5, 0, {-2, 0, 0}},
        {"upwards modifier lowers the centre", {-3, 0, 0}, 0, 1, {2.5f * tilted, 0.5f * tilted, 0}},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        Rigidbody& body = MakeFreeBody(physics, {"Rigidbody", "BoxCollider"});
        body.AddExplosionForce(10, c.position, c.radius, c.upwardsModifier, kForceModeImpulse);
        // With gravity and drag off, the step adds no velocity of its own, so what is read
        // afterwards is the impulse over a mass of 1.
        physics.Step();
        ExpectNear(c.velocity, body.GetVelocity(), c.name, 2e-2f);
    }
}

TEST(RigidbodyPoints, ExplosionLeavesKinematicBodiesAndRefusesNonFiniteValues)
{
    PhysicsFixture physics;
    Rigidbody& kinematic = MakeFreeBody(physics, {"Rigidbody", "BoxCollider"});
    kinematic.SetIsKinematic(true);
    // Radius 0 means full force at any distance, so only the kinematic state can keep this body in
    // place.
    kinematic.AddExplosionForce(10, Vector3f(0, -3, 0), 0, 0, kForceModeImpulse);
    // Placed 10 away so that the two boxes do not overlap; contact between them could give this
    // body a velocity unrelated to the explosions.
    Rigidbody& body = MakeFreeBody(physics, {"Rigidbody", "BoxCollider"}, Vector3f(10, 0, 0));
    LogCapture log;
    // A force that is not a number and an infinite position are each refused with one log message,
    // leaving the velocity at zero after the step.
    body.AddExplosionForce(NAN, Vector3f(10, -3, 0), 0, 0, kForceModeImpulse);
    body.AddExplosionForce(10, Vector3f(INFINITY, 0, 0), 0, 0, kForceModeImpulse);
    physics.Step();
    EXPECT_EQ(2, log.Count("assign attempt")) << log.Text();
    ExpectNear(Vector3f(0, 0, 0), PositionOf(kinematic.GetGameObject()), "kinematic");
    ExpectNear(Vector3f(0, 0, 0), body.GetVelocity(), "non-finite");
}
