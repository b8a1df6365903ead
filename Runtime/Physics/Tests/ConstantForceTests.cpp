// ConstantForce: what each of its four vectors does to a weightless sphere in one fixed step
// (the relative vectors follow the body's rotation), and the cases where it adds nothing.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{
const float kStep = 0.02f;

// A unit-mass sphere of radius 0.5 (inertia 0.1 about every axis) without gravity or damping,
// turned a quarter turn about y so that its local x points along world -z.
GameObject& MakePushedSphere(PhysicsFixture& physics)
{
    GameObject& sphere = physics.Make("Pushed", Vector3f(0, 0, 0), {"Rigidbody", "SphereCollider", "ConstantForce"});
    Get<Transform>(sphere).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPi / 2));
    Rigidbody& body = Get<Rigidbody>(sphere);
    body.SetUseGravity(false);
    body.SetDrag(0);
    body.SetAngularDrag(0);
    return sphere;
}

void RunOneFixedStep(PhysicsFixture& physics)
{
    GetFixedBehaviourManager().Update();
    physics.Step(1, kStep);
}

struct PushCase
{
    const char* name;
    Vector3f force, relativeForce, torque, relativeTorque;
    Vector3f velocity, angularVelocity; // after one step
};
} // namespace

TEST(ConstantForce, EachVectorPushesTheBodyInItsSpace)
{
    // Velocity = force * step / mass; angular velocity = torque * step / 0.1.
    const PushCase cases[] = {
        {"force", {10, 0, 0}, {}, {}, {}, {0.2f, 0, 0}, {}},
        {"relative force", {}, {10, 0, 0}, {}, {}, {0, 0, -0.2f}, {}},
        {"torque", {}, {}, {0, 0, 1}, {}, {}, {0, 0, 0.2f}},
        {"relative torque", {}, {}, {}, {1, 0, 0}, {}, {0, 0, -0.2f}},
        {"all four", {0, 5, 0}, {10, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0.1f, -0.2f}, {0, 0.2f, -0.2f}},
        {"zero", {}, {}, {}, {}, {}, {}},
    };
    for (const PushCase& c : cases)
    {
        PhysicsFixture physics;
        GameObject& sphere = MakePushedSphere(physics);
        ConstantForce& push = Get<ConstantForce>(sphere);
        push.SetForce(c.force);
        push.SetRelativeForce(c.relativeForce);
        push.SetTorque(c.torque);
        push.SetRelativeTorque(c.relativeTorque);
        RunOneFixedStep(physics);
        ExpectNear(c.velocity, Get<Rigidbody>(sphere).GetVelocity(), c.name);
        ExpectNear(c.angularVelocity, Get<Rigidbody>(sphere).GetAngularVelocity(), c.name);
    }
}

TEST(ConstantForce, PushesAgainInEveryFixedStep)
{
    PhysicsFixture physics;
    GameObject& sphere = MakePushedSphere(physics);
    Get<ConstantForce>(sphere).SetForce(Vector3f(10, 0, 0));
    for (int i = 0; i < 3; ++i)
        RunOneFixedStep(physics);
    ExpectNear(Vector3f(0.6f, 0, 0), Get<Rigidbody>(sphere).GetVelocity(), "three steps");
}

TEST(ConstantForce, DisabledOrOnAKinematicBodyAddsNothing)
{
    PhysicsFixture physics;
    GameObject& disabled = MakePushedSphere(physics);
    Get<ConstantForce>(disabled).SetForce(Vector3f(10, 0, 0));
    Get<ConstantForce>(disabled).SetEnabled(false);
    GameObject& kinematic = MakePushedSphere(physics);
    Get<ConstantForce>(kinematic).SetForce(Vector3f(10, 0, 0));
    Get<Rigidbody>(kinematic).SetIsKinematic(true);
    RunOneFixedStep(physics);
    ExpectNear(Vector3f(0, 0, 0), Get<Rigidbody>(disabled).GetVelocity(), "disabled");
    ExpectNear(Vector3f(0, 0, 0), PositionOf(kinematic), "kinematic");
}

TEST(ConstantForce, WithoutARigidbodyLogsEveryStep)
{
    PhysicsFixture physics;
    // Adding the component the usual way brings a Rigidbody along; loaded data need not have one.
    GameObject& lonely = physics.Make("Lonely", Vector3f(0, 0, 0), {});
    lonely.AddComponentInternal(static_cast<ConstantForce*>(Object::Produce(ClassID(ConstantForce))));
    LogCapture log;
    GetFixedBehaviourManager().Update();
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(2, log.Count("ConstantForce requires a Rigidbody component, but non is present."));
    EXPECT_TRUE(Get<ConstantForce>(lonely).IsAddedToManager());
}

TEST(ConstantForce, NonFiniteVectorsAreRefusedByTheBody)
{
    PhysicsFixture physics;
    GameObject& sphere = MakePushedSphere(physics);
    Get<ConstantForce>(sphere).SetForce(Vector3f(NAN, 0, 0));
    Get<ConstantForce>(sphere).SetRelativeTorque(Vector3f(0, INFINITY, 0));
    LogCapture log;
    RunOneFixedStep(physics);
    EXPECT_EQ(1, log.Count("Rigidbody.force assign attempt"));
    EXPECT_EQ(1, log.Count("Rigidbody.torque assign attempt"));
    ExpectNear(Vector3f(0, 0, 0), PositionOf(sphere), "position");
    ExpectNear(Vector3f(0, 0, 0), Get<Rigidbody>(sphere).GetAngularVelocity(), "angular velocity");
}
