// The D6 joint's own rows: the swing cone, the linear limit as one distance, soft limits and
// drives. Each case is a small body jointed to the world (actor 0), so the joint frame's axes are
// the world's, stepped a fixed number of steps and compared with what the arithmetic gives.
#include <algorithm>
#include <cmath>
#include <string>
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

namespace PhysicsKitTesting
{
namespace
{
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;
constexpr D6Motion kLocked = D6Motion::kLocked, kLimited = D6Motion::kLimited, kFree = D6Motion::kFree;

class PhysicsKitD6JointTest : public PhysicsKitTest
{
protected:
    // A 0.2 m box of 1 kg at position, its joint frame offset by frame from its centre.
    Joint* Jointed(RigidDynamic*& body, const Vec3& position, const Vec3& frame, const D6Motion (&motions)[6])
    {
        body = AddBox(position, 0.1f);
        body->setSleepThreshold(0); // slow settling is part of what is measured
        Joint* joint = physics->createJoint(JointType::kD6, nullptr, Transform(), body, Transform(frame));
        for (int axis = 0; axis < 6; ++axis)
            joint->setMotion(static_cast<D6Axis>(axis), motions[axis]);
        return joint;
    }

    static float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
};

// The body turns about an anchor with its linear axes and twist locked, pushed sideways; its swing
// about Y and Z (the rotation vector turning X onto the body's X axis) must stay within the ellipse
// (swingY / yAngle)² + (swingZ / zAngle)² <= 1, and with the anchor at its centre end on it. Two
// separate limits let it reach the box's corner (the ellipse measure √2). On a 1 m lever the
// solver needs a few steps to stop the body, so there it may pass the edge a little.
TEST_F(PhysicsKitD6JointTest, SwingStopsAtTheConesEdge)
{
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        float yAngle, zAngle; // degrees
        Vec3 spin;            // given to the body
        float lever;          // from the anchor to the body's centre along X
        float most, last;     // the largest ellipse measure allowed, the least at the end
    };
    const Case cases[] = {
        {30, 30, Vec3(0, 1.5f, 1.5f), 0, 1.03f, 0.97f},
        {40, 20, Vec3(0, 1.5f, 1.5f), 0, 1.03f, 0.97f},
        {40, 20, Vec3(0, -1.5f, 1.5f), 0, 1.03f, 0.97f},
        {40, 20, Vec3(0, 0, 2), 0, 1.03f, 0.97f}, // about Z only: stops at 20 degrees
        {30, 30, Vec3(0, 1.5f, 1.5f), 1, 1.2f, 0},
    };
    for (const Case& c : cases)
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Jointed(body, Vec3(c.lever, 0, 0), Vec3(-c.lever, 0, 0),
                               {kLocked, kLocked, kLocked, kLocked, kLimited, kLimited});
        JointLimitCone cone;
        cone.yAngle = c.yAngle * kRadiansPerDegree;
        cone.zAngle = c.zAngle * kRadiansPerDegree;
        joint->setSwingLimit(cone);
        body->setAngularVelocity(c.spin);
        body->setLinearVelocity(Vec3(0, c.spin.z * c.lever, -c.spin.y * c.lever)); // turning about the anchor
        float most = 0, last = 0;
        for (int i = 0; i < 60; ++i)
        {
            Step();
            Transform pose = body->getGlobalPose();
            const Quat& q = pose.q;
            Vec3 x(1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y));
            float side = std::sqrt(x.y * x.y + x.z * x.z);
            float angle = std::atan2(side, x.x);
            float swingY = side > 0 ? -angle * x.z / side : 0, swingZ = side > 0 ? angle * x.y / side : 0;
            last = std::sqrt(std::pow(swingY / cone.yAngle, 2.0f) + std::pow(swingZ / cone.zAngle, 2.0f));
            most = std::max(most, last);
            EXPECT_NEAR(c.lever, Length(pose.p), 0.05f) << "the anchor holds";
        }
        std::string name =
            std::to_string(c.yAngle) + "/" + std::to_string(c.zAngle) + " lever " + std::to_string(c.lever);
        EXPECT_LE(most, c.most) << name;
        EXPECT_GE(last, c.last) << name;
        joint->release();
        body->release();
    }
}

// Limited linear axes keep the body within one distance of the anchor: pushed diagonally it stops
// at the limit, not at the limit × √2 (or √3) of a box.
TEST_F(PhysicsKitD6JointTest, LinearLimitIsADistanceFromTheAnchor)
{
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        D6Motion x, y, z;
        Vec3 push;
    };
    const Case cases[] = {
        {kLimited, kLimited, kLocked, Vec3(1.5f, 1.5f, 0)},
        {kLimited, kLimited, kLimited, Vec3(1.2f, 1.2f, -1.2f)},
        {kLimited, kLimited, kFree, Vec3(1.5f, 0, 0)}, // a free axis is not bounded
    };
    for (const Case& c : cases)
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Jointed(body, Vec3(), Vec3(), {c.x, c.y, c.z, kLocked, kLocked, kLocked});
        JointLinearLimit limit;
        limit.value = 0.3f;
        joint->setLinearLimit(limit);
        body->setLinearVelocity(c.push);
        float most = 0;
        for (int i = 0; i < 50; ++i)
        {
            Step();
            most = std::max(most, Length(body->getGlobalPose().p));
        }
        EXPECT_LE(most, 0.31f) << c.push.x << "," << c.push.y << "," << c.push.z;
        EXPECT_NEAR(0.3f, Length(body->getGlobalPose().p), 0.01f) << "it rests on the limit";
        joint->release();
        body->release();
    }
}

// A body falls 0.3 m onto its limit along Y. A hard limit stops it there; a soft one (a spring of
// stiffness k and a damper acting only past the limit) lets it overshoot, oscillate and settle
// where the spring carries its weight: 0.3 + m·g / k below the anchor.
TEST_F(PhysicsKitD6JointTest, SoftLimitOvershootsAndSettlesOnItsSpring)
{
    struct Case
    {
        float stiffness, damping;
        float settled; // the resting depth below the anchor
        float deepest; // at least (soft) or at most (hard) this deep on the way
    };
    const Case cases[] = {
        {0, 0, 0.3f, 0.31f},
        {200, 10, 0.3f + 9.81f / 200, 0.38f},
        {1000, 40, 0.3f + 9.81f / 1000, 0.32f},
    };
    for (const Case& c : cases)
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Jointed(body, Vec3(), Vec3(), {kLocked, kLimited, kLocked, kLocked, kLocked, kLocked});
        JointLinearLimit limit;
        limit.value = 0.3f;
        limit.stiffness = c.stiffness;
        limit.damping = c.damping;
        joint->setLinearLimit(limit);
        float deepest = 0;
        for (int i = 0; i < 250; ++i)
        {
            Step();
            deepest = std::max(deepest, -body->getGlobalPose().p.y);
        }
        if (c.stiffness > 0)
            EXPECT_GE(deepest, c.deepest) << "the spring gives way, stiffness " << c.stiffness;
        else
            EXPECT_LE(deepest, c.deepest) << "a hard limit holds";
        EXPECT_NEAR(c.settled, -body->getGlobalPose().p.y, 0.01f) << "stiffness " << c.stiffness;
        EXPECT_NEAR(0.0f, Length(body->getLinearVelocity()), 0.02f) << "stiffness " << c.stiffness;
        joint->release();
        body->release();
    }
}

// A body spun about X at 2 rad/s meets its twist limit of ±20 degrees. A hard limit stops it; a
// soft one without damping turns it on by ω·√(I / k) before it springs back (I = 1/150 kg m² for
// the 0.2 m box of 1 kg): 41.8 degrees past the limit for k = 0.05.
TEST_F(PhysicsKitD6JointTest, SoftTwistLimitOvershootsByItsSpring)
{
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        float stiffness;
        float most; // the largest twist expected, degrees
        float tolerance;
    };
    for (Case c : {Case{0, 20, 1.5f}, Case{0.05f, 61.8f, 3}})
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Jointed(body, Vec3(), Vec3(), {kLocked, kLocked, kLocked, kLimited, kLocked, kLocked});
        JointAngularLimitPair twist;
        twist.lower = -20 * kRadiansPerDegree;
        twist.upper = 20 * kRadiansPerDegree;
        twist.stiffness = c.stiffness;
        joint->setTwistLimit(twist);
        body->setAngularVelocity(Vec3(2, 0, 0));
        float most = 0;
        for (int i = 0; i < 40; ++i)
        {
            Step();
            Quat q = body->getGlobalPose().q;
            most = std::max(most, std::fabs(2 * std::atan2(q.x, q.w)) / kRadiansPerDegree);
        }
        EXPECT_NEAR(c.most, most, c.tolerance) << "stiffness " << c.stiffness;
        joint->release();
        body->release();
    }
}

// Angular drives on a body free to turn: a damper alone spins it at the target angular velocity
// (the force limit caps it), a spring turns it to the target rotation; the slerp drive acts about
// all three axes, the twist drive about X and the swing drive about Y and Z.
TEST_F(PhysicsKitD6JointTest, AngularDrivesReachTheirTargets)
{
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        D6Drive drive;
        float stiffness, damping, forceLimit;
        Vec3 targetSpin;
        Vec3 targetAxis; // of the target rotation (unit, or zero for none)
        float targetAngle;
        Vec3 spin;   // expected
        float angle; // expected turn about targetAxis, degrees
    };
    const Vec3 none;
    const Case cases[] = {
        {D6Drive::kSlerp, 0, 5, 1e30f, Vec3(0, 1, 2), none, 0, Vec3(0, 1, 2), 0},
        {D6Drive::kTwist, 0, 5, 1e30f, Vec3(3, 0, 0), none, 0, Vec3(3, 0, 0), 0},
        {D6Drive::kTwist, 0, 5, 0, Vec3(3, 0, 0), none, 0, Vec3(0, 0, 0), 0},
        {D6Drive::kSwing, 0, 5, 1e30f, Vec3(3, 0, 0), none, 0, Vec3(0, 0, 0), 0}, // twist is not its axis
        {D6Drive::kSlerp, 1, 0.2f, 1e30f, none, Vec3(0, 0, 1), 30, Vec3(), 30},
        {D6Drive::kTwist, 1, 0.2f, 1e30f, none, Vec3(1, 0, 0), -40, Vec3(), -40},
        {D6Drive::kSwing, 1, 0.2f, 1e30f, none, Vec3(0, 1, 0), 25, Vec3(), 25},
    };
    for (const Case& c : cases)
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Jointed(body, Vec3(), Vec3(), {kLocked, kLocked, kLocked, kFree, kFree, kFree});
        D6JointDrive drive;
        drive.stiffness = c.stiffness;
        drive.damping = c.damping;
        drive.forceLimit = c.forceLimit;
        joint->setDrive(c.drive, drive);
        float half = c.targetAngle * kRadiansPerDegree / 2;
        joint->setDrivePosition(Transform(Vec3(), Quat(c.targetAxis.x * std::sin(half), c.targetAxis.y * std::sin(half),
                                                       c.targetAxis.z * std::sin(half), std::cos(half))));
        JointVelocity velocity;
        velocity.angular = c.targetSpin;
        joint->setDriveVelocity(velocity);
        Step(0.02f, 100);
        Vec3 spin = body->getAngularVelocity();
        std::string name = "drive " + std::to_string(int(c.drive)) + " stiffness " + std::to_string(c.stiffness);
        EXPECT_NEAR(c.spin.x, spin.x, 0.05f) << name;
        EXPECT_NEAR(c.spin.y, spin.y, 0.05f) << name;
        EXPECT_NEAR(c.spin.z, spin.z, 0.05f) << name;
        if (c.targetAngle != 0)
        {
            Quat q = body->getGlobalPose().q;
            float along = q.x * c.targetAxis.x + q.y * c.targetAxis.y + q.z * c.targetAxis.z;
            EXPECT_NEAR(c.angle, 2 * std::atan2(along, q.w) / kRadiansPerDegree, 1.0f) << name;
        }
        joint->release();
        body->release();
    }
}

// A linear drive pulls the body to its target position along the frame's axes, or moves it at the
// target velocity; a locked axis ignores its drive.
TEST_F(PhysicsKitD6JointTest, LinearDrivesReachTheirTargets)
{
    scene->setGravity(Vec3(0, 0, 0));
    struct Case
    {
        D6Motion x;
        float stiffness, damping;
        float target, targetVelocity;
        float position, velocity; // expected along X after 2 s
    };
    const Case cases[] = {
        {kFree, 100, 20, 0.5f, 0, 0.5f, 0},
        {kFree, 0, 20, 0, 0.25f, 0.5f, 0.25f},
        {kLimited, 100, 20, 0.5f, 0, 0.3f, 0}, // the limit wins
        {kLocked, 100, 20, 0.5f, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        RigidDynamic* body = nullptr;
        Joint* joint = Jointed(body, Vec3(), Vec3(), {c.x, kLocked, kLocked, kLocked, kLocked, kLocked});
        JointLinearLimit limit;
        limit.value = 0.3f;
        joint->setLinearLimit(limit);
        D6JointDrive drive;
        drive.stiffness = c.stiffness;
        drive.damping = c.damping;
        joint->setDrive(D6Drive::kX, drive);
        joint->setDrivePosition(Transform(Vec3(c.target, 0, 0)));
        JointVelocity velocity;
        velocity.linear = Vec3(c.targetVelocity, 0, 0);
        joint->setDriveVelocity(velocity);
        Step(0.02f, 100);
        EXPECT_NEAR(c.position, body->getGlobalPose().p.x, 0.02f) << "motion " << int(c.x);
        EXPECT_NEAR(c.velocity, body->getLinearVelocity().x, 0.02f) << "motion " << int(c.x);
        joint->release();
        body->release();
    }
}
} // namespace
} // namespace PhysicsKitTesting
