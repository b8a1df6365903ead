// Joints of the kit: revolute limits and drives, the distance spring, breaking, the D6 joint's
// motions, and refused values.
#include <cmath>
#include <vector>
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

namespace PhysicsKitTesting
{
namespace
{
// Drives the kit's joints through small simulations and compares poses, spins and reports with
// bounds worked out by hand. The tests attach a box to a fixed point, step the fixture's scene and
// read the result. Table-driven tests build a new body and joint for each case and release both at
// its end, joint first, so no case inherits motion from the one before. Two further tests cover
// refused arguments and what becomes of a joint when its actor is released or leaves the scene.
constexpr float kDegree = 3.1415927f / 180.0f;
// Turns the joint frame's X axis onto world Z (a hinge about Z).
const Quat kXToZ(0, -0.70710677f, 0, 0.70710677f);

// Keeps reported joints in order and does not merge repeats, so a joint reported twice shows as a
// size of 2. The pointers are borrowed and must not be followed after the joint is released.
struct BreakRecorder : SimulationEventCallback
{
    std::vector<Joint*> broken;
    void onContact(const ContactPairHeader&, const ContactPair*, uint32_t) override {}
    void onTrigger(const TriggerPair*, uint32_t) override {}
    void onConstraintBreak(Joint* const* joints, uint32_t count) override
    {
        broken.insert(broken.end(), joints, joints + count);
    }
};

class PhysicsKitJointTest : public PhysicsKitTest
{
protected:
    // A unit box at (1, 0, 0) on a hinge about world Z through the origin.
    Joint* Pendulum(RigidDynamic*& body)
    {
        body = AddBox(Vec3(1, 0, 0), 0.1f);
        // The body's local anchor (-1, 0, 0) lands on the world origin (1 - 1 = 0) and both frames
        // share one rotation, so the joint starts satisfied at angle zero. A null second actor
        // makes its frame a world frame.
        return physics->createJoint(JointType::kRevolute, body, Transform(Vec3(-1, 0, 0), kXToZ), nullptr,
                                    Transform(Vec3(0, 0, 0), kXToZ));
    }

    static float AngleAboutZ(const RigidActor& body)
    {
        Vec3 p = body.getGlobalPose().p;
        // Uses the position, not the rotation, so it holds only for a body circling the origin
        // that began on +X. At (0.866, -0.5) it gives -30.
        return std::atan2(p.y, p.x) / kDegree;
    }
};

TEST_F(PhysicsKitJointTest, PendulumStaysWithinItsLimit)
{
    struct Case
    {
        bool limited;
        // Read in two directions: with the limit the lowest angle must not go below it, without
        // the limit it must get at least that low.
        float lowestExpected; // degrees
    };
    // The swing's impact may pass the limit for a moment; at rest it is within a degree.
    for (Case c : {Case{true, -40.0f}, Case{false, -80.0f}})
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Pendulum(body);
        ASSERT_NE(nullptr, joint);
        JointAngularLimitPair limit;
        limit.lower = -30 * kDegree;
        limit.upper = 30 * kDegree;
        joint->setLimit(limit);
        // The limit's values are set in both cases and only this flag differs, so the second case
        // shows that values alone do not stop the swing.
        joint->setRevoluteJointFlag(kRevoluteLimitEnabled, c.limited);
        float lowest = 0;
        for (int i = 0; i < 250; ++i)
        {
            Step();
            lowest = std::min(lowest, AngleAboutZ(*body));
            Vec3 p = body->getGlobalPose().p;
            ASSERT_NEAR(1.0f, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 0.02f) << "the anchor holds";
        }
        if (c.limited)
        {
            EXPECT_GE(lowest, c.lowestExpected) << "the limit stops the swing";
            EXPECT_NEAR(-30.0f, AngleAboutZ(*body), 2.5f) << "and holds the body at rest";
        }
        else
            EXPECT_LE(lowest, c.lowestExpected) << "without the limit the body swings down";
        joint->release();
        body->release();
    }
}

TEST_F(PhysicsKitJointTest, RevoluteDriveReachesItsVelocity)
{
    // Without gravity the drive is the main thing that can change the spin, so the expected values
    // need no swing term.
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        float velocity;
        // Zero leaves an enabled drive with nothing to push with, so that case must stay at rest.
        float forceLimit;
        float expectedSpin; // the body's angular velocity about Z
        bool freeSpin;
        float startSpin;
    };
    // A free-spinning drive speeds the body up but never brakes it (the body's spin about Z is the
    // drive's velocity negated: the drive turns actor 1 relative to actor 0).
    for (Case c : {Case{2.0f, 1000.0f, -2.0f, false, 0}, Case{-3.0f, 1000.0f, 3.0f, false, 0},
                   Case{2.0f, 0.0f, 0.0f, false, 0}, Case{2.0f, 1000.0f, -2.0f, true, 0},
                   Case{2.0f, 1000.0f, -2.0f, false, -5}, Case{2.0f, 1000.0f, -5.0f, true, -5},
                   Case{-2.0f, 1000.0f, 5.0f, true, 5}, Case{2.0f, 1000.0f, -2.0f, true, 5}})
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Pendulum(body);
        // Turning about the anchor at the origin from (1, 0, 0).
        body->setAngularVelocity(Vec3(0, 0, c.startSpin));
        // The velocity matches the spin: (0, 0, w) x (1, 0, 0) = (0, w, 0). Without it the hinge
        // would have to correct the mismatch in the first step and the start spin would change.
        body->setLinearVelocity(Vec3(0, c.startSpin, 0));
        joint->setDriveVelocity(c.velocity);
        joint->setDriveForceLimit(c.forceLimit);
        joint->setRevoluteJointFlag(kRevoluteDriveEnabled, true);
        // With drive velocity 2 the target spin is -2. A body starting at -5 already outruns it
        // and keeps -5 when free-spinning, but is braked to -2 otherwise. One starting at +5 turns
        // against the drive and is brought to -2 either way.
        joint->setRevoluteJointFlag(kRevoluteDriveFreeSpin, c.freeSpin);
        Step(0.02f, 50);
        // A coasting body loses a little to the body's damping.
        EXPECT_NEAR(c.expectedSpin, body->getAngularVelocity().z, 0.1f)
            << c.velocity << " " << c.forceLimit << " free spin " << c.freeSpin << " from " << c.startSpin;
        joint->release();
        body->release();
    }
}

TEST_F(PhysicsKitJointTest, DistanceSpringSettlesInItsRange)
{
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        float start, minimum, maximum, rest;
    };
    // Inside [min, max] nothing pulls: a body let go there stays (the last case).
    for (Case c : {Case{3.0f, 1.0f, 1.0f, 1.0f}, Case{0.5f, 1.5f, 1.5f, 1.5f}, Case{1.2f, 1.0f, 2.0f, 1.2f}})
    {
        // The body hangs straight below the origin, so its distance is simply -y. Both joint
        // frames are identity, which puts the anchors at the body's centre and the world origin.
        RigidDynamic* body = AddBox(Vec3(0, -c.start, 0), 0.1f);
        Joint* joint = physics->createJoint(JointType::kDistance, body, Transform(), nullptr, Transform());
        joint->setStiffness(40);
        // For a 1 kg body critical damping would be 2 * sqrt(40) = 12.6, so 8 overshoots a little
        // and dies out at about 4 per second. The 8 seconds stepped below are ample for settling.
        joint->setDamping(8);
        joint->setMinDistance(c.minimum);
        joint->setMaxDistance(c.maximum);
        joint->setDistanceJointFlags(kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled);
        Step(0.02f, 400);
        EXPECT_NEAR(c.rest, -body->getGlobalPose().p.y, 0.02f) << "from " << c.start;
        joint->release();
        body->release();
    }
}

TEST_F(PhysicsKitJointTest, BreakForceBreaksOnceAndReports)
{
    BreakRecorder recorder;
    scene->setSimulationEventCallback(&recorder);
    struct Case
    {
        // The limit not under test is set far out of reach, so the first case can break by force
        // alone and the second by torque alone.
        float force, torque;
        bool breaks;
    };
    // A 1 kg box held 1 m from a fixed point needs 9.81 N and 9.81 N m.
    for (Case c : {Case{5, 1e30f, true}, Case{1e30f, 5, true}, Case{20, 20, false}})
    {
        recorder.broken.clear();
        RigidDynamic* body = AddBox(Vec3(1, 0, 0), 0.1f);
        // The anchor is 1 m from the box's centre, which gives the weight its lever arm and so
        // loads the joint with torque as well as force.
        Joint* joint = physics->createJoint(JointType::kFixed, body, Transform(Vec3(-1, 0, 0)), nullptr, Transform());
        joint->setBreakForce(c.force, c.torque);
        // 0.6 s of free fall is about 1.8 m, so a broken joint clears the -0.5 bound easily even
        // if it takes some steps to break.
        Step(0.02f, 30);
        if (c.breaks)
        {
            // An assertion that ends the test, because the next line indexes the list.
            ASSERT_EQ(1u, recorder.broken.size()) << "reported once";
            EXPECT_EQ(joint, recorder.broken[0]);
            EXPECT_NE(0u, joint->getConstraintFlags() & kConstraintBroken);
            EXPECT_LT(body->getGlobalPose().p.y, -0.5f) << "the body falls free";
        }
        else
        {
            EXPECT_TRUE(recorder.broken.empty());
            EXPECT_NEAR(0.0f, body->getGlobalPose().p.y, 0.05f);
        }
        joint->release();
        body->release();
    }
    // The recorder is a local and the scene belongs to the fixture, so the scene must let go of it
    // before this function returns.
    scene->setSimulationEventCallback(nullptr);
}

TEST_F(PhysicsKitJointTest, D6MotionsLockLimitAndFree)
{
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        D6Axis axis;
        D6Motion motion;
        Vec3 velocity, spin; // given to the body
        // Compared with the peak over the whole run, not the final value, so a body that bounces
        // back off its limit is still measured at its furthest.
        float most;          // the largest offset (m) or turn (degrees) allowed
        float least;         // the smallest expected
    };
    const Case cases[] = {
        {D6Axis::kX, D6Motion::kLocked, Vec3(2, 0, 0), Vec3(), 0.01f, 0},
        {D6Axis::kX, D6Motion::kLimited, Vec3(2, 0, 0), Vec3(), 0.33f, 0.25f},
        {D6Axis::kX, D6Motion::kFree, Vec3(2, 0, 0), Vec3(), 100, 1.5f},
        {D6Axis::kY, D6Motion::kLimited, Vec3(0, -2, 0), Vec3(), 0.33f, 0.25f},
        {D6Axis::kTwist, D6Motion::kLocked, Vec3(), Vec3(2, 0, 0), 1, 0},
        {D6Axis::kTwist, D6Motion::kLimited, Vec3(), Vec3(2, 0, 0), 22, 17},
        {D6Axis::kTwist, D6Motion::kFree, Vec3(), Vec3(2, 0, 0), 1000, 40},
        {D6Axis::kSwing1, D6Motion::kLimited, Vec3(), Vec3(0, 2, 0), 22, 17},
    };
    for (const Case& c : cases)
    {
        RigidDynamic* body = AddBox(Vec3(0, 0, 0), 0.1f);
        Joint* joint = physics->createJoint(JointType::kD6, body, Transform(), nullptr, Transform());
        // Locks the rest so that only the axis under test can move. The cast relies on the six
        // axes being numbered 0 to 5, and the chosen motion must be set after this loop.
        for (int axis = 0; axis < 6; ++axis)
            joint->setMotion(static_cast<D6Axis>(axis), D6Motion::kLocked);
        joint->setMotion(c.axis, c.motion);
        JointLinearLimit linear;
        linear.value = 0.3f;
        joint->setLinearLimit(linear);
        JointAngularLimitPair twist;
        twist.lower = -20 * kDegree;
        twist.upper = 20 * kDegree;
        joint->setTwistLimit(twist);
        JointLimitCone cone;
        cone.yAngle = cone.zAngle = 20 * kDegree;
        joint->setSwingLimit(cone);
        body->setLinearVelocity(c.velocity);
        body->setAngularVelocity(c.spin);
        float most = 0;
        for (int i = 0; i < 50; ++i)
        {
            Step();
            Transform pose = body->getGlobalPose();
            float offset = std::sqrt(pose.p.x * pose.p.x + pose.p.y * pose.p.y + pose.p.z * pose.p.z);
            // The angle of a rotation is 2 * acos(|w|): w = 0.985 gives 20 degrees. The absolute
            // value is needed because q and -q are the same turn, and the clamp keeps a w rounded
            // above 1 from giving NaN.
            float turn = 2 * std::acos(std::min(1.0f, std::fabs(pose.q.w))) / kDegree;
            // Relies on the three linear axes being numbered before the angular ones.
            bool linearAxis = static_cast<int>(c.axis) < 3;
            most = std::max(most, linearAxis ? offset : turn);
        }
        EXPECT_LE(most, c.most) << "axis " << int(c.axis) << " motion " << int(c.motion);
        EXPECT_GE(most, c.least) << "axis " << int(c.axis) << " motion " << int(c.motion);
        joint->release();
        body->release();
    }
}

TEST_F(PhysicsKitJointTest, BadValuesAreRefusedWithoutHarm)
{
    RigidDynamic* body = AddBox(Vec3(0, 2, 0));
    float nan = std::nanf("");
    EXPECT_EQ(nullptr, physics->createJoint(JointType::kFixed, body, Transform(), body, Transform()));
    EXPECT_EQ(nullptr, physics->createJoint(JointType::kFixed, nullptr, Transform(), nullptr, Transform()));
    EXPECT_EQ(nullptr, physics->createJoint(JointType::kFixed, body, Transform(Vec3(nan, 0, 0)), nullptr, Transform()));
    Joint* joint = physics->createJoint(JointType::kRevolute, body, Transform(), nullptr, Transform(Vec3(0, 2, 0)));
    ASSERT_NE(nullptr, joint);
    // Counted after the refused creations above, so their reports do not enter the sum.
    size_t before = errors.reports.size();
    joint->setBreakForce(-1, 1);
    joint->setBreakForce(1, -1);
    joint->setLocalPose(0, Transform(Vec3(nan, 0, 0)));
    JointAngularLimitPair crossed;
    crossed.lower = 1;
    crossed.upper = -1;
    joint->setLimit(crossed);
    joint->setMotion(D6Axis::kX, D6Motion::kFree); // not a D6 joint
    joint->setActors(body, body);
    // One report for each of the six refused calls.
    EXPECT_EQ(before + 6, errors.reports.size());
    float force = 0, torque = 0;
    joint->getBreakForce(force, torque);
    // The second call's force of 1 was acceptable by itself, yet it is not kept: a call with one
    // bad value is refused whole.
    EXPECT_EQ(3.4028235e38f, force) << "refused values change nothing";
    // An unheld body would fall about 0.2 m in these ten steps, far beyond the tolerance.
    Step(0.02f, 10);
    EXPECT_NEAR(2.0f, body->getGlobalPose().p.y, 0.01f) << "the joint still holds";

    // An actor released before its joint leaves the joint holding nothing.
    body->release();
    Step();
    // The joint object outlives its actor and can still be asked for its flags; the test releases
    // it separately.
    EXPECT_NE(0u, joint->getConstraintFlags() & kConstraintBroken);
    joint->release();
}

TEST_F(PhysicsKitJointTest, JointsFollowTheirActorsOutOfAndIntoTheScene)
{
    RigidDynamic* a = AddBox(Vec3(0, 2, 0), 0.1f);
    Joint* joint = physics->createJoint(JointType::kFixed, a, Transform(), nullptr, Transform(Vec3(0, 2, 0)));
    EXPECT_EQ(1u, scene->getNbJoints());
    scene->removeActor(*a);
    // The joint leaves the scene's count with its actor but is not destroyed, and adding the actor
    // again brings it back without a new createJoint.
    EXPECT_EQ(0u, scene->getNbJoints());
    Step();
    scene->addActor(*a);
    EXPECT_EQ(1u, scene->getNbJoints());
    // 0.4 s unheld would drop the body about 0.8 m, so this shows the returned joint really
    // constrains it.
    Step(0.02f, 20);
    EXPECT_NEAR(2.0f, a->getGlobalPose().p.y, 0.01f);
    joint->release();
    EXPECT_EQ(0u, scene->getNbJoints());
}
} // namespace
} // namespace PhysicsKitTesting
