// Joints on game objects: hinge limits and motor, the spring joint's rest distance, breaking with
// "OnJointBreak", the configurable joint's motions, and bad values.
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace PhysicsTests
{
namespace
{
// Fixture for the joint tests. A typical case hangs a box on a joint with Bob, steps the scene,
// measures, and calls Retire so that the next box can start in the same place without touching the
// last one. The cases of one test share a single scene, so a gravity change lasts until that test
// ends.
class JointTest : public ::testing::Test
{
protected:
    // A small box with a body at (1, 0, 0) and a joint of the type anchored 1 to its left.
    template<class T> T& Bob(const char* type, const Vector3f& position = Vector3f(1, 0, 0))
    {
        Kavri::GameObject& bob = physics.Make("Bob", position, {"Rigidbody", "BoxCollider", type});
        Get<BoxCollider>(bob).SetSize(Vector3f(0.2f, 0.2f, 0.2f));
        // The string has to name the same component as T, since the joint is added by name but
        // fetched by type.
        T& joint = Get<T>(bob);
        // The anchor is relative to the box, so at the default position the pivot is the world
        // origin. Tests that place the box elsewhere set their own anchor.
        joint.SetAnchor(Vector3f(-1, 0, 0));
        return joint;
    }

    // Takes a case's game object out of the scene (the fixture destroys it at the end).
    static void Retire(Kavri::GameObject& gameObject) { gameObject.Deactivate(kDeactivateNormal); }

    // Measures the position as seen from the world origin, not the object's own rotation, so it
    // means the joint's angle only while the pivot is at the origin. Counterclockwise is positive:
    // a box at (0.87, -0.5, 0) gives about -30.
    static float AngleAboutZ(Kavri::GameObject& gameObject)
    {
        Vector3f p = PositionOf(gameObject);
        return std::atan2(p.y, p.x) * 180.0f / kPi;
    }

    PhysicsFixture physics;
};

TEST_F(JointTest, HingeLimitsHoldThePendulum)
{
    struct Case
    {
        float min, max;
        float restAngle; // what HingeJoint::GetAngle settles at
    };
    // Falling turns the bob clockwise about +Z: a positive hinge angle.
    for (Case c : {Case{-30, 30, 30}, Case{-10, 45, 45}, Case{0, 0, 0}})
    {
        // The box starts level with the pivot and falls one way, so it comes to rest on the upper
        // limit: 30, 45, or 0 where both limits are 0.
        HingeJoint& hinge = Bob<HingeJoint>("HingeJoint");
        hinge.SetAxis(Vector3f(0, 0, 1));
        JointLimits limits;
        limits.min = c.min;
        limits.max = c.max;
        hinge.SetLimits(limits);
        EXPECT_TRUE(hinge.GetUseLimits()) << "setting limits switches them on";
        float most = 0;
        for (int i = 0; i < 250; ++i)
        {
            physics.Step();
            // Tracked in each step because an overshoot has long since died away when the final
            // angle is read.
            most = std::max(most, hinge.GetAngle());
        }
        EXPECT_NEAR(c.restAngle, hinge.GetAngle(), 2.5f) << c.min << " " << c.max;
        // The sign flips because a positive hinge angle is a clockwise turn, while AngleAboutZ
        // counts counterclockwise.
        EXPECT_NEAR(-c.restAngle, AngleAboutZ(hinge.GetGameObject()), 2.5f) << "the bob's own position agrees";
        EXPECT_LE(most, c.max + 10) << "a moment's overshoot at most";
        Retire(hinge.GetGameObject());
    }
}

TEST_F(JointTest, HingeMotorReachesItsTargetVelocity)
{
    // Without gravity the motor alone turns the box, so the speed reached is the motor's doing.
    physics.manager().SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        float targetVelocity, force, expected;
    };
    // The last case asks for 90 with no force to reach it, so the hinge must stay still.
    for (Case c : {Case{90, 100, 90}, Case{-45, 100, -45}, Case{90, 0, 0}})
    {
        HingeJoint& hinge = Bob<HingeJoint>("HingeJoint");
        hinge.SetAxis(Vector3f(0, 0, 1));
        JointMotor motor;
        motor.targetVelocity = c.targetVelocity;
        motor.force = c.force;
        hinge.SetMotor(motor);
        EXPECT_TRUE(hinge.GetUseMotor());
        physics.Step(50);
        EXPECT_NEAR(c.expected, hinge.GetVelocity(), 2.0f) << c.targetVelocity << " " << c.force;
        Retire(hinge.GetGameObject());
    }
}

TEST_F(JointTest, HingeMotorAndSpringExcludeEachOther)
{
    HingeJoint& hinge = Bob<HingeJoint>("HingeJoint");
    // The order matters: the motor is on first, so the request for the spring is the one refused.
    hinge.SetUseMotor(true);
    hinge.SetUseSpring(true);
    EXPECT_FALSE(hinge.GetUseSpring()) << "the spring is refused while the motor is on";
    EXPECT_EQ(PhysicsKit::JointType::kRevolute, hinge.GetKitJoint()->getType());
    hinge.SetUseMotor(false);
    hinge.SetUseSpring(true);
    // The kit joint is fetched anew for each check, because switching the spring changes which
    // kind of kit joint stands behind the hinge.
    EXPECT_EQ(PhysicsKit::JointType::kD6, hinge.GetKitJoint()->getType()) << "the spring makes a D6 kit joint";
    hinge.SetUseSpring(false);
    EXPECT_EQ(PhysicsKit::JointType::kRevolute, hinge.GetKitJoint()->getType());
}

TEST_F(JointTest, SpringJointSettlesAtItsRestDistance)
{
    physics.manager().SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        float start, minimum, maximum, rest;
    };
    // The first case starts too far out and is pulled in to 2, the second starts too close and is
    // pushed out to 1.5. The third starts between its two distances, where the spring does not
    // act, and stays at 1.2.
    for (Case c : {Case{3, 2, 2, 2}, Case{0.5f, 1.5f, 1.5f, 1.5f}, Case{1.2f, 1, 2, 1.2f}})
    {
        SpringJoint& spring = Bob<SpringJoint>("SpringJoint", Vector3f(0, -c.start, 0));
        spring.SetAnchor(Vector3f(0, 0, 0));
        // Switched off before the connected anchor is set, so that the world origin given next is
        // used and not a computed point.
        spring.SetAutoConfigureConnectedAnchor(false);
        spring.SetConnectedAnchor(Vector3f(0, 0, 0));
        spring.SetSpring(40);
        spring.SetDamper(8);
        spring.SetMinDistance(c.minimum);
        spring.SetMaxDistance(c.maximum);
        physics.Step(400);
        // The box hangs straight below the origin, so its distance is its height with the sign
        // turned.
        EXPECT_NEAR(c.rest, -PositionOf(spring.GetGameObject()).y, 0.03f) << "from " << c.start;
        Retire(spring.GetGameObject());
    }
}

TEST_F(JointTest, BreakForceSendsOnJointBreakAndRemovesTheJoint)
{
    struct Case
    {
        float force, torque;
        bool breaks;
    };
    // The bob weighs 9.81 N and hangs 1 m from the anchor.
    for (Case c :
         {Case{5, INFINITY, true}, Case{INFINITY, 5, true}, Case{0, INFINITY, true}, Case{INFINITY, INFINITY, false}})
    {
        // The list of heard messages outlives a case, so each one starts by emptying it.
        HeardMessages().clear();
        FixedJoint& joint = Bob<FixedJoint>("FixedJoint");
        joint.SetBreakForce(c.force);
        joint.SetBreakTorque(c.torque);
        // Taken before stepping: once the joint breaks it is removed, and the joint reference must
        // not be used after that.
        Kavri::GameObject& bob = joint.GetGameObject();
        physics.Step(10);
        if (c.breaks)
        {
            ASSERT_EQ(1u, HeardMessages().size());
            // The message carries the break force that was set, not the load that broke the joint.
            // In the torque case it therefore reads "inf".
            EXPECT_EQ("Bob.OnJointBreak(" + std::to_string(c.force) + ")", HeardMessages()[0]);
            EXPECT_EQ(nullptr, bob.QueryComponent<FixedJoint>()) << "the joint is gone";
            physics.Step(10);
            EXPECT_LT(PositionOf(bob).y, -0.2f) << "the bob falls";
        }
        else
        {
            EXPECT_TRUE(HeardMessages().empty());
            EXPECT_NE(nullptr, bob.QueryComponent<FixedJoint>());
            EXPECT_NEAR(0.0f, PositionOf(bob).y, 0.08f);
        }
        Retire(bob);
    }
}

// A joint whose game object was switched off after its break was recorded (by a message handler
// earlier in the same delivery) hears nothing, and is removed all the same.
TEST_F(JointTest, ABrokenJointOfAnInactiveObjectIsRemovedWithoutAMessage)
{
    HeardMessages().clear();
    FixedJoint& joint = Bob<FixedJoint>("FixedJoint");
    Kavri::GameObject& bob = joint.GetGameObject();
    PhysicsKit::Joint* broken = joint.GetKitJoint();
    ASSERT_NE(nullptr, broken);
    // Reports the break by hand, as a list of one joint, so that the object can be switched off
    // between the recording and the delivery.
    GetPhysicsEventRecorder().onConstraintBreak(&broken, 1);
    bob.Deactivate(kDeactivateNormal);
    physics.manager().DeliverCollisionMessages();
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(HeardMessages().empty()) << HeardMessages().front();
    EXPECT_EQ(nullptr, bob.QueryComponent<FixedJoint>()) << "the joint is gone";
}

TEST_F(JointTest, ConfigurableJointLocksLimitsAndFreesAxes)
{
    physics.manager().SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        int axis; // 0-2 linear, 3-5 angular
        int motion;
        float most, least; // metres or degrees reached
    };
    // Each row gives the upper bound first, then the lower one. Limited rows bracket the limits
    // set below: 0.3 along an axis and 20 degrees about one. For free rows the lower bound is what
    // counts, as it lies well past those limits.
    const Case cases[] = {
        {0, kJointMotionLocked, 0.01f, 0}, {0, kJointMotionLimited, 0.35f, 0.25f},
        {0, kJointMotionFree, 100, 1.5f},  {1, kJointMotionLimited, 0.35f, 0.25f},
        {3, kJointMotionLocked, 1, 0},     {3, kJointMotionLimited, 23, 17},
        {3, kJointMotionFree, 1000, 40},   {4, kJointMotionLimited, 23, 17},
    };
    for (const Case& c : cases)
    {
        ConfigurableJoint& joint = Bob<ConfigurableJoint>("ConfigurableJoint", Vector3f(0, 0, 0));
        joint.SetAnchor(Vector3f(0, 0, 0));
        // All six axes are locked first, so only the one under test can give way.
        for (int axis = 0; axis < 6; ++axis)
            joint.SetMotion(axis, kJointMotionLocked);
        SoftJointLimit linear;
        linear.limit = 0.3f;
        joint.SetLinearLimit(linear);
        SoftJointLimit low, high, swing;
        low.limit = -20;
        high.limit = 20;
        swing.limit = 20;
        joint.SetLowAngularXLimit(low);
        joint.SetHighAngularXLimit(high);
        joint.SetAngularYLimit(swing);
        joint.SetAngularZLimit(swing);
        joint.SetMotion(c.axis, c.motion);
        Rigidbody& body = Get<Rigidbody>(joint.GetGameObject());
        Vector3f push(0, 0, 0);
        // Linear and angular axes share the X, Y, Z order, so axis 4 pushes about Y (4 % 3 = 1).
        push[c.axis % 3] = 2;
        if (c.axis < 3)
            body.SetVelocity(push);
        else
            body.SetAngularVelocity(push);
        float most = 0;
        for (int i = 0; i < 50; ++i)
        {
            physics.Step();
            Quaternionf q = Get<Transform>(joint.GetGameObject()).GetRotation();
            // The full turn angle from the quaternion: w = 0.985 gives about 20 degrees. The
            // absolute value is needed because q and -q are the same rotation, and the cap at 1
            // keeps rounding from handing acos a value that yields NaN.
            float turn = 2 * std::acos(std::min(1.0f, std::fabs(q.w))) * 180.0f / kPi;
            most = std::max(most, c.axis < 3 ? Magnitude(PositionOf(joint.GetGameObject())) : turn);
        }
        EXPECT_LE(most, c.most) << "axis " << c.axis << " motion " << c.motion;
        EXPECT_GE(most, c.least) << "axis " << c.axis << " motion " << c.motion;
        Retire(joint.GetGameObject());
    }
}

// The configurable joint's limit springs and drive modes reach the kit and act: a body falling onto
// its linear limit settles where the spring carries its weight (0.3 + m g / k below the anchor,
// right at the limit without a spring), and the angular X drive spins a free body at the target
// angular velocity only when its mode lets the damper act. The drive velocity is the world's
// relative to the body (actor 1's relative to actor 0's), so the body turns the other way.
TEST_F(JointTest, ConfigurableJointLimitSpringsAndDrivesAct)
{
    for (float spring : {0.0f, 200.0f, 1000.0f})
    {
        ConfigurableJoint& joint = Bob<ConfigurableJoint>("ConfigurableJoint", Vector3f(0, 0, 0));
        joint.SetAnchor(Vector3f(0, 0, 0));
        for (int axis = 0; axis < 6; ++axis)
            joint.SetMotion(axis, axis == 1 ? kJointMotionLimited : kJointMotionLocked);
        SoftJointLimit linear;
        linear.limit = 0.3f;
        joint.SetLinearLimit(linear);
        SoftJointLimitSpring limitSpring;
        limitSpring.spring = spring;
        limitSpring.damper = spring / 20;
        joint.SetLinearLimitSpring(limitSpring);
        for (int i = 0; i < 250; ++i)
            physics.Step();
        // A spring of 200 gives 0.3 + 9.81 / 200, about 0.349. Zero means a hard limit and has to
        // skip the division.
        float settled = 0.3f + (spring > 0 ? 9.81f / spring : 0.0f);
        EXPECT_NEAR(settled, -PositionOf(joint.GetGameObject()).y, 0.01f) << "limit spring " << spring;
        Retire(joint.GetGameObject());
    }

    // The second half needs a weightless body, so that only the drive can turn it.
    physics.manager().SetGravity(Vector3f(0, 0, 0));
    struct Case
    {
        int mode;
        float spin; // the body's angular velocity about X
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, -3}, Case{3, -3}})
    {
        ConfigurableJoint& joint = Bob<ConfigurableJoint>("ConfigurableJoint", Vector3f(0, 0, 0));
        joint.SetAnchor(Vector3f(0, 0, 0));
        for (int axis = 0; axis < 6; ++axis)
            joint.SetMotion(axis, axis == 3 ? kJointMotionFree : kJointMotionLocked);
        JointDrive drive;
        drive.mode = c.mode;
        // Damper and target are the same in all four cases, so the mode alone decides whether the
        // body spins.
        drive.positionDamper = 5;
        joint.SetDrive(3, drive);
        joint.SetTargetAngularVelocity(Vector3f(3, 0, 0));
        for (int i = 0; i < 50; ++i)
            physics.Step();
        EXPECT_NEAR(c.spin, Get<Rigidbody>(joint.GetGameObject()).GetAngularVelocity().x, 0.05f) << "mode " << c.mode;
        Retire(joint.GetGameObject());
    }
}

TEST_F(JointTest, BadValuesWarnAndNeverCrashTheKit)
{
    Kavri::GameObject& other = physics.Make("Other", Vector3f(3, 0, 0), {"Rigidbody", "BoxCollider"});
    HingeJoint& hinge = Bob<HingeJoint>("HingeJoint");
    Rigidbody& own = Get<Rigidbody>(hinge.GetGameObject());
    {
        LogCapture log;
        // A valid connection is made first, so that the refused one has something to leave in
        // place.
        hinge.SetConnectedBody(Get<Rigidbody>(other).GetInstanceID());
        hinge.SetConnectedBody(own.GetInstanceID());
        EXPECT_TRUE(log.Contains("It is illegal for a joint to connect a rigid body to itself."));
        EXPECT_EQ(&Get<Rigidbody>(other), hinge.GetConnectedBody()) << "the old connection stays";
    }
    {
        LogCapture log;
        float nan = std::nanf("");
        hinge.SetAnchor(Vector3f(nan, 0, 0));
        EXPECT_TRUE(log.Contains("not finite"));
        hinge.SetBreakForce(-1);
        EXPECT_TRUE(log.Contains("must not be negative"));
        float force = 0, torque = 0;
        hinge.GetKitJoint()->getBreakForce(force, torque);
        // Asked of the kit joint itself, to show that the refused -1 did not get that far.
        EXPECT_EQ(kJointUnbreakable, force);
    }
    // A NaN that had reached the joint's frames would spread into the position within these steps.
    physics.Step(5);
    EXPECT_TRUE(std::isfinite(PositionOf(hinge.GetGameObject()).y)) << "the old frames still hold";

    // A configurable joint given a negative linear limit locks its limited axes.
    physics.manager().SetGravity(Vector3f(0, 0, 0));
    ConfigurableJoint& joint = Bob<ConfigurableJoint>("ConfigurableJoint", Vector3f(0, 5, 0));
    joint.SetAnchor(Vector3f(0, 0, 0));
    joint.SetMotion(0, kJointMotionLimited);
    {
        LogCapture log;
        SoftJointLimit negative;
        negative.limit = -2;
        joint.SetLinearLimit(negative);
        EXPECT_TRUE(log.Contains("cannot be negative"));
        joint.SetMotion(0, 7);
        EXPECT_TRUE(log.Contains("A joint motion is 0 (locked), 1 (limited) or 2 (free)."));
    }
    Get<Rigidbody>(joint.GetGameObject()).SetVelocity(Vector3f(2, 0, 0));
    physics.Step(20);
    // The push would carry the box away along X if the negative limit left that axis any room, or
    // if the refused motion 7 had freed it.
    EXPECT_NEAR(0.0f, PositionOf(joint.GetGameObject()).x, 0.02f);
}

TEST_F(JointTest, ConnectedBodiesHoldTogether)
{
    // A bob fixed to a falling box falls with it, keeping its offset.
    Kavri::GameObject& box = physics.Make("Box", Vector3f(-1, 0, 0), {"Rigidbody", "BoxCollider"});
    FixedJoint& joint = Bob<FixedJoint>("FixedJoint");
    // Connected while both bodies are still at their starting places, 2 apart, which is the offset
    // checked below.
    joint.SetConnectedBody(Get<Rigidbody>(box).GetInstanceID());
    physics.Step(20);
    // The box must really fall: if the joint still held to the world, the offset alone could look
    // right with nothing moving.
    EXPECT_LT(PositionOf(box).y, -0.5f);
    ExpectNear(PositionOf(box) + Vector3f(2, 0, 0), PositionOf(joint.GetGameObject()), "the offset holds", 0.05f);
}
} // namespace
} // namespace PhysicsTests
