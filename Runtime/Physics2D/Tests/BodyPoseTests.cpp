// Poses written to a 2D body's Transform: after a step the Transform keeps its z and its tilt
// about x and y; between steps the pose is interpolated (clamped factor) or extrapolated.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Physics2D/BodyPose.h"

using namespace Physics2D;

namespace
{
const float kPi = 3.14159265f;

Quaternionf AboutZ(float radians) { return AxisAngleToQuaternion(Vector3f(0, 0, 1), radians); }

void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are the same rotation.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1, 1e-5f);
}
} // namespace

TEST(BodyPose, SteppedPoseKeepsDepthAndTilt)
{
    struct Case
    {
        const char* name;
        Quaternionf tilt; // about x or y, applied before the turn about z
        float oldAngle, newAngle;
    };
    const Case cases[] = {
        {"no tilt", Quaternionf(), 0, 1},
        {"tilted about x", AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.4f), 0.3f, -2},
        {"tilted about y", AxisAngleToQuaternion(Vector3f(0, 1, 0), -0.7f), 2, 3.1f},
        {"half turn", AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.2f), 0, kPi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BodyPose transform{Vector3f(7, 8, -4.5f), AboutZ(c.oldAngle) * c.tilt};
        const BodyPose written = SteppedPose(transform, 1.5f, -2, c.newAngle);
        EXPECT_EQ(written.position, Vector3f(1.5f, -2, -4.5f));
        ExpectSameRotation(written.rotation, AboutZ(c.newAngle) * c.tilt);
    }
}

TEST(BodyPose, InterpolationFactorStaysBetweenThePoses)
{
    const BodyPose previous{Vector3f(0, 0, 3), AboutZ(0)};
    const BodyPose current{Vector3f(2, 4, 3), AboutZ(1)};
    struct Case
    {
        double time;
        float factor;
    };
    // Last fixed step at 10 s, 0.02 s long.
    const Case cases[] = {{10, 0}, {10.005, 0.25f}, {10.01, 0.5f}, {10.02, 1}, {10.5, 1}, {9, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        const BodyPose pose = InterpolatedPose(previous, current, c.time, 10, 0.02f);
        EXPECT_NEAR(pose.position.x, 2 * c.factor, 1e-4f);
        EXPECT_NEAR(pose.position.y, 4 * c.factor, 1e-4f);
        EXPECT_FLOAT_EQ(pose.position.z, 3);
        ExpectSameRotation(pose.rotation, AboutZ(c.factor));
    }
    // A zero or NaN fixed step shows the current pose rather than dividing by zero.
    EXPECT_EQ(InterpolatedPose(previous, current, 10.01, 10, 0).position, current.position);
    EXPECT_EQ(InterpolatedPose(previous, current, NAN, 10, 0.02f).position, current.position);
}

TEST(BodyPose, ExtrapolationCarriesOnTheVelocities)
{
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f);
    const BodyPose current{Vector3f(1, 1, -2), AboutZ(0.5f) * tilt};
    struct Case
    {
        const char* name;
        float vx, vy, degreesPerSecond;
        double elapsed;
        float turnedRadians;
    };
    const Case cases[] = {
        {"no angular velocity keeps rotation", 3, -1, 0, 0.01, 0},
        {"turns about z by w times elapsed", 0, 0, 90, 0.01, 0.9f * kPi / 180},
        {"backwards", -5, 2, -180, 0.005, -0.9f * kPi / 180},
        {"nothing elapsed", 3, 3, 90, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BodyPose pose = ExtrapolatedPose(current, c.vx, c.vy, c.degreesPerSecond, 20 + c.elapsed, 20);
        EXPECT_NEAR(pose.position.x, 1 + c.vx * c.elapsed, 1e-4f);
        EXPECT_NEAR(pose.position.y, 1 + c.vy * c.elapsed, 1e-4f);
        EXPECT_FLOAT_EQ(pose.position.z, -2);
        ExpectSameRotation(pose.rotation, AboutZ(0.5f + c.turnedRadians) * tilt);
    }
}
