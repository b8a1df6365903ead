// The character joint: its twist and swing limits holding a body, and the records its setters
// write to the kit joint.
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace PhysicsTests
{
namespace
{
// Angles are in degrees, the contact distance too. A contact distance left at 0 does not reach the
// kit as 0 but as its fallback of 0.2.
SoftJointLimit Limit(float degrees, float bounciness = 0, float contactDistance = 0)
{
    SoftJointLimit limit;
    limit.limit = degrees;
    limit.bounciness = bounciness;
    limit.contactDistance = contactDistance;
    return limit;
}

class CharacterJointTest : public ::testing::Test
{
protected:
    // A small box with a body at (1, 0, 0) and a character joint anchored at the origin: the
    // twist axis is X (along the lever), swing 1 turns about Y and swing 2 about Z.
    CharacterJoint& Bob()
    {
        Kavri::GameObject& bob = physics.Make("Bob", Vector3f(1, 0, 0), {"Rigidbody", "BoxCollider", "CharacterJoint"});
        Get<BoxCollider>(bob).SetSize(Vector3f(0.2f, 0.2f, 0.2f));
        CharacterJoint& joint = Get<CharacterJoint>(bob);
        // The anchor is in the body's own space: (1, 0, 0) plus (-1, 0, 0) puts it at the world
        // origin, with a lever of one metre.
        joint.SetAnchor(Vector3f(-1, 0, 0));
        return joint;
    }

    PhysicsFixture physics;
};

TEST_F(CharacterJointTest, LimitsHoldTheBody)
{
    enum Measure
    {
        kSwingAboutZ, // the bob's fall under gravity -y, degrees below the X axis
        kSwingAboutY, // its fall under gravity -z
        kTwist,       // the body's turn about X
    };
    struct Case
    {
        const char* what;
        Measure measure;
        float spin; // radians per second about X, without gravity
        float lowTwist, highTwist, swing1, swing2;
        float expected;
    };
    // Swing 1 and swing 2 differ in the case about Y, 25 against 40, so a mix-up of the two axes
    // would show. Equal twist limits of 30 expect 0, not 30, because a locked axis keeps the body
    // at its starting angle.
    const Case cases[] = {
        {"swing 2 holds the fall", kSwingAboutZ, 0, -20, 70, 40, 40, 40},
        {"swing 2 of 0 locks", kSwingAboutZ, 0, -20, 70, 40, 0, 0},
        {"swing 2 of 1 reaches the kit as 3", kSwingAboutZ, 0, -20, 70, 40, 1, 3},
        {"swing 1 holds the fall", kSwingAboutY, 0, -20, 70, 25, 40, 25},
        {"twist up to the high limit", kTwist, 4, -20, 70, 40, 40, 70},
        {"twist down to the low limit", kTwist, -4, -20, 70, 40, 40, -20},
        {"equal twist limits lock", kTwist, 4, 30, 30, 40, 40, 0},
    };
    for (const Case& c : cases)
    {
        // Gravity pulls across the lever in the direction that loads the swing under test. The
        // twist cases have none, so the spin alone drives the body into its limit.
        physics.manager().SetGravity(c.measure == kSwingAboutZ   ? Vector3f(0, -9.81f, 0)
                                     : c.measure == kSwingAboutY ? Vector3f(0, 0, -9.81f)
                                                                 : Vector3f(0, 0, 0));
        CharacterJoint& joint = Bob();
        joint.SetLowTwistLimit(Limit(c.lowTwist));
        joint.SetHighTwistLimit(Limit(c.highTwist));
        joint.SetSwing1Limit(Limit(c.swing1));
        joint.SetSwing2Limit(Limit(c.swing2));
        Kavri::GameObject& bob = joint.GetGameObject();
        if (c.spin != 0)
            Get<Rigidbody>(bob).SetAngularVelocity(Vector3f(c.spin, 0, 0));
        physics.Step(200);
        Vector3f p = PositionOf(bob);
        Quaternionf q = Get<Transform>(bob).GetRotation();
        // A swing is read from the position: a bob at (cos 40, -sin 40) gives 40. The twist is
        // read from the rotation: a turn of 70 about X has x = sin 35 and w = cos 35, and twice
        // their angle is 70 again, with its sign.
        float measured = c.measure == kSwingAboutZ   ? std::atan2(-p.y, p.x) * 180.0f / kPi
                         : c.measure == kSwingAboutY ? std::atan2(-p.z, p.x) * 180.0f / kPi
                                                     : 2.0f * std::atan2(q.x, q.w) * 180.0f / kPi;
        EXPECT_NEAR(c.expected, measured, 3.0f) << c.what;
        // The lever is one metre long, so a distance from the origin other than 1 means that the
        // anchor has drifted.
        EXPECT_NEAR(1.0f, Magnitude(p), 0.02f) << c.what << ": the anchor holds";
        // The next case makes its bob at the same place, so this one must leave the simulation
        // first.
        bob.Deactivate(kDeactivateNormal);
    }
}

TEST_F(CharacterJointTest, SettersWriteTheKitRecords)
{
    CharacterJoint& joint = Bob();
    // Reset puts the defaults into the component. Switching the object off and on then has the
    // joint made anew from them, and the kit pointer is taken only after that.
    joint.Reset();
    joint.GetGameObject().Deactivate(kDeactivateNormal);
    joint.GetGameObject().Activate();
    PhysicsKit::Joint* kit = joint.GetKitJoint();
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(PhysicsKit::JointType::kD6, kit->getType());
    for (PhysicsKit::D6Axis axis : {PhysicsKit::D6Axis::kX, PhysicsKit::D6Axis::kY, PhysicsKit::D6Axis::kZ})
        EXPECT_EQ(PhysicsKit::D6Motion::kLocked, kit->getMotion(axis));
    // The defaults after Reset: twist -20 to 70, swings of 40.
    EXPECT_NEAR(JointRadians(-20), kit->getTwistLimit().lower, 1e-5f);
    EXPECT_NEAR(JointRadians(70), kit->getTwistLimit().upper, 1e-5f);
    EXPECT_NEAR(JointRadians(40), kit->getSwingLimit().yAngle, 1e-5f);
    EXPECT_FLOAT_EQ(0.2f, kit->getTwistLimit().contactDistance) << "a contact distance of 0 becomes 0.2";

    // The two limits share one restitution in the kit, so the 0.25 given here is replaced by the
    // 0.5 of the next call.
    joint.SetHighTwistLimit(Limit(70, 0.25f));
    joint.SetLowTwistLimit(Limit(-20, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, kit->getTwistLimit().restitution) << "the twist limit set last gives the restitution";
    joint.SetLowTwistLimit(Limit(-200));
    // The stored limit is clamped to -180, while the kit's copy stops at -177. The two ranges are
    // separate, so the getter and the kit may differ.
    EXPECT_FLOAT_EQ(-180, joint.GetLowTwistLimit().limit);
    EXPECT_NEAR(JointRadians(-177), kit->getTwistLimit().lower, 1e-5f);
    // A high limit below the low one: the stored pair is exchanged and reaches the kit in order.
    joint.SetLowTwistLimit(Limit(-20));
    // The low limit is -20 here, so a high limit of -60 crosses it and the pair becomes -60 to
    // -20. Setting one limit can therefore change what the other getter returns.
    joint.SetHighTwistLimit(Limit(-60));
    EXPECT_FLOAT_EQ(-60, joint.GetLowTwistLimit().limit);
    EXPECT_FLOAT_EQ(-20, joint.GetHighTwistLimit().limit);
    EXPECT_NEAR(JointRadians(-60), kit->getTwistLimit().lower, 1e-5f);
    EXPECT_NEAR(JointRadians(-20), kit->getTwistLimit().upper, 1e-5f);
    joint.SetLowTwistLimit(Limit(20, 0, 30));
    EXPECT_NEAR(JointRadians(30), kit->getTwistLimit().contactDistance, 1e-5f) << "a given contact distance counts";

    // The kit's swing angles are held between 3 and 177 degrees, so 179 arrives as 177.
    joint.SetSwing1Limit(Limit(179));
    EXPECT_NEAR(JointRadians(177), kit->getSwingLimit().yAngle, 1e-5f);
    joint.SetSwing2Limit(Limit(-5));
    EXPECT_FLOAT_EQ(0, joint.GetSwing2Limit().limit);
    EXPECT_NEAR(JointRadians(3), kit->getSwingLimit().zAngle, 1e-5f);
    // The lock follows the stored limit of 0, not the 3 degrees the kit was given. A limit of 1
    // also arrives as 3 degrees but leaves the axis free to move that far.
    EXPECT_EQ(PhysicsKit::D6Motion::kLocked, kit->getMotion(PhysicsKit::D6Axis::kSwing2));
    EXPECT_EQ(PhysicsKit::D6Motion::kLimited, kit->getMotion(PhysicsKit::D6Axis::kSwing1));

    SoftJointLimitSpring spring;
    // Spring and damper are treated apart: the negative stiffness becomes 0 and the damper of 2
    // still goes through.
    spring.spring = -3;
    spring.damper = 2;
    joint.SetSwingLimitSpring(spring);
    EXPECT_FLOAT_EQ(0, joint.GetSwingLimitSpring().spring);
    EXPECT_FLOAT_EQ(0, kit->getSwingLimit().stiffness);
    EXPECT_FLOAT_EQ(2, kit->getSwingLimit().damping);
    spring.spring = 5;
    joint.SetTwistLimitSpring(spring);
    EXPECT_FLOAT_EQ(5, kit->getTwistLimit().stiffness);

    joint.SetProjectionAngle(200);
    EXPECT_FLOAT_EQ(180, joint.GetProjectionAngle());
    joint.SetProjectionDistance(-1);
    EXPECT_FLOAT_EQ(0, joint.GetProjectionDistance());
    joint.SetEnableProjection(true);
    // The mask leaves out other constraint flags, so the check holds whatever else is set on the
    // joint. Projection must be on for both actors.
    EXPECT_EQ(PhysicsKit::kConstraintProjectToActor0 | PhysicsKit::kConstraintProjectToActor1,
              kit->getConstraintFlags() &
                  (PhysicsKit::kConstraintProjectToActor0 | PhysicsKit::kConstraintProjectToActor1));
}
} // namespace
} // namespace PhysicsTests
