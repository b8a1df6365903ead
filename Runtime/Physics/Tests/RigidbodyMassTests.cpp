/*
 * Checks how a Rigidbody derives its mass, centre of mass and inertia from its colliders, and how
 * constraints limit its motion. The mass properties follow the shapes until a centre of mass or an
 * inertia tensor is set by hand, which HasImplicitMassProperties then reports. The constraint
 * tests step the simulation and compare positions and velocities, while the mass tests read the
 * values straight after the setters.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

TEST(RigidbodyMass, MassIsKeptInRange)
{
    PhysicsFixture physics;
    GameObject& box = physics.Make("Box", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(box);
    struct Case
    {
        float set, stored;
        bool implicit;
    };
    // Masses are clamped to 1e-7 up to 1e9: 0 is raised, 2e9 is lowered and 3 passes unchanged.
    // The implicit cases come first because the loop shares one body and never returns it to
    // implicit mode.
    const Case cases[] = {{0, 1e-7f, true}, {2e9f, 1e9f, true}, {3, 3, true}, {0, 1e-7f, false}, {2e9f, 1e9f, false}};
    for (const Case& c : cases)
    {
        // Writing the current centre back moves nothing but ends implicit mode, so the clamp is
        // tested on that path too.
        if (!c.implicit)
            body.SetCenterOfMass(body.GetCenterOfMass());
        body.SetMass(c.set);
        EXPECT_EQ(c.stored, body.GetStoredMass()) << c.set;
        EXPECT_EQ(c.stored, body.GetMass()) << c.set << " implicit " << c.implicit;
    }
}

TEST(RigidbodyMass, CentreOfMassFollowsChildCollidersUntilSet)
{
    PhysicsFixture physics;
    GameObject& root = physics.Make("Root", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(root);
    Get<Rigidbody>(root).SetUseGravity(false);
    EXPECT_NEAR(0.0f, body.GetCenterOfMass().x, 1e-5f);
    // Make sets the world position after parenting, so the arm's box is centred at x = 2 and the
    // shared centre lands at (0 + 2) / 2 = 1.
    physics.Make("Arm", Vector3f(2, 0, 0), {"BoxCollider"}, &root);
    EXPECT_NEAR(1.0f, body.GetCenterOfMass().x, 1e-4f) << "two equal boxes: halfway";
    Vector3f inertia = body.GetInertiaTensor();
    // About x the tensor is only 2 x 0.5 / 6, about 0.17; about the other two axes it is about
    // 1.17. Taking the largest avoids depending on the order of the principal axes.
    float largest = std::max(inertia.x, std::max(inertia.y, inertia.z));
    // Each box of mass 0.5: 1/6 x 0.5 about its centre plus 0.5 x 1^2 across.
    EXPECT_NEAR(2.0f * (0.5f / 6.0f + 0.5f), largest, 1e-3f);

    body.SetCenterOfMass(Vector3f(0, 0.5f, 0));
    // If the centre still followed the shapes, this third box would pull it to x = (0 + 2 - 4) /
    // 3, about -0.67.
    physics.Make("Other", Vector3f(-4, 0, 0), {"BoxCollider"}, &root);
    EXPECT_EQ(Vector3f(0, 0.5f, 0), body.GetCenterOfMass()) << "a set centre of mass stays";
    EXPECT_FALSE(body.HasImplicitMassProperties());
}

TEST(RigidbodyMass, TriggerOnlyBodiesGetUnitInertiaAtTheirOrigin)
{
    PhysicsFixture physics;
    GameObject& sensor = physics.Make("Sensor", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    // The offset of 3 would show up in the centre of mass if the trigger shape counted towards it.
    Get<BoxCollider>(sensor).SetCenter(Vector3f(3, 0, 0));
    Get<BoxCollider>(sensor).SetIsTrigger(true);
    Rigidbody& body = Get<Rigidbody>(sensor);
    body.SetMass(4);
    EXPECT_EQ(Vector3f(0, 0, 0), body.GetCenterOfMass());
    EXPECT_EQ(Vector3f(1, 1, 1), body.GetInertiaTensor());
    EXPECT_EQ(4.0f, body.GetMass());
}

TEST(RigidbodyMass, InertiaTensorMustBePositive)
{
    PhysicsFixture physics;
    GameObject& box = physics.Make("Box", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(box);
    Vector3f before = body.GetInertiaTensor();
    LogCapture log;
    // One zero or NaN component is enough to refuse the whole tensor; each refusal logs once and
    // keeps the old value. The body is still expected to leave implicit mode.
    body.SetInertiaTensor(Vector3f(1, 0, 1));
    body.SetInertiaTensor(Vector3f(1, std::nanf(""), 1));
    EXPECT_EQ(2, log.Count("Inertia tensor must be larger then zero in all coordinates."));
    EXPECT_EQ(before, body.GetInertiaTensor());
    EXPECT_FALSE(body.HasImplicitMassProperties());
}

TEST(RigidbodyConstraints, FrozenAxesKeepTheirPositionsAndVelocities)
{
    struct Case
    {
        int constraints;
        bool xMoves, yMoves;
    };
    const Case cases[] = {{0, true, true},
                          {kFreezePositionX, false, true},
                          {kFreezePositionY, true, false},
                          {kFreezePositionX | kFreezePositionY | kFreezePositionZ, false, false}};
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        GameObject& box = physics.Make("Box", Vector3f(0, 10, 0), {"Rigidbody", "BoxCollider"});
        Rigidbody& body = Get<Rigidbody>(box);
        body.SetConstraints(c.constraints);
        body.SetVelocity(Vector3f(3, 0, 0));
        // Ten steps cover 0.2 s: free motion gives about 3 x 0.2 = 0.6 along x and a fall of about
        // 0.2, both well past the 0.1 thresholds.
        physics.Step(10);
        EXPECT_EQ(c.xMoves, PositionOf(box).x > 0.1f) << c.constraints;
        EXPECT_EQ(c.yMoves, PositionOf(box).y < 9.9f) << c.constraints;
        if (!c.xMoves)
            EXPECT_EQ(0.0f, body.GetVelocity().x) << c.constraints;
    }
}

TEST(RigidbodyConstraints, FrozenRotationStopsSpinAndUnfreezingWakes)
{
    PhysicsFixture physics;
    GameObject& box = physics.Make("Box", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(box);
    body.SetUseGravity(false);
    body.SetFreezeRotation(true);
    EXPECT_TRUE(body.GetFreezeRotation());
    EXPECT_EQ(kFreezeRotation, body.GetConstraints());
    EXPECT_EQ(Vector3f(0, 0, 0), body.GetInertiaTensor()) << "no rotation about any principal axis";
    body.AddTorque(Vector3f(0, 50, 0), kForceModeImpulse);
    physics.Step(5);
    // A quaternion and its negation are the same rotation, so the absolute w near 1 means the box
    // has not turned despite the impulse.
    EXPECT_NEAR(1.0f, std::fabs(Get<Transform>(box).GetRotation().w), 1e-5f);
    body.Sleep();
    // Asserted first, since the wake-up check below would prove nothing on a body that never
    // slept.
    ASSERT_TRUE(body.IsSleeping());
    body.SetFreezeRotation(false);
    EXPECT_FALSE(body.IsSleeping()) << "clearing a constraint wakes the body";
    EXPECT_GT(body.GetInertiaTensor().y, 0.0f);
}
