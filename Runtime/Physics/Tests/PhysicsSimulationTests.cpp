/*
 * Steps whole scenes and checks where bodies end up, how their poses reach the transforms, and how
 * poses between steps are computed. A step lasts 0.02 s; it moves the kit's actors and then writes
 * their poses back to the transforms, parents before children. Interpolation changes the
 * transforms alone between steps, so the kit pose has to be put back before the next step. The
 * last two tests call the interpolation and extrapolation functions directly, without a scene.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Physics/PhysicsInterpolation.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

TEST(PhysicsSimulation, DroppedBoxRestsOnStaticBoxAndSleeps)
{
    PhysicsFixture physics;
    physics.Make("Ground", Vector3f(0, 0, 0), {"BoxCollider"});
    GameObject& box = physics.Make("Box", Vector3f(0, 5, 0), {"Rigidbody", "BoxCollider"});
    physics.Step(150);
    // The ground's top is at 0.5 and half the box is another 0.5, so it rests at 1.0.
    EXPECT_NEAR(1.0f, PositionOf(box).y, 0.02f);
    EXPECT_NEAR(0.0f, PositionOf(box).x, 0.02f);
    EXPECT_TRUE(Get<Rigidbody>(box).IsSleeping());
    EXPECT_NEAR(3.0, physics.manager().GetSimulatedTime(), 1e-6);
}

TEST(PhysicsSimulation, StackOfBoxesSettlesWhereItStands)
{
    PhysicsFixture physics;
    // Centred at -0.5 with height 1, the floor has its top at y 0.
    Get<BoxCollider>(physics.Make("Floor", Vector3f(0, -0.5f, 0), {"BoxCollider"})).SetSize(Vector3f(20, 1, 20));
    GameObject* boxes[3];
    for (int i = 0; i < 3; ++i)
        boxes[i] = &physics.Make("Box", Vector3f(0, 0.5f + 1.1f * i, 0), {"Rigidbody", "BoxCollider"});
    physics.Step(200);
    // The boxes start 1.1 apart, at 0.5, 1.6 and 2.7. The gaps of 0.1 close as they settle at 0.5,
    // 1.5 and 2.5.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(0.5f + i, PositionOf(*boxes[i]).y, 0.03f) << "box " << i;
        EXPECT_TRUE(Get<Rigidbody>(*boxes[i]).IsSleeping()) << "box " << i;
    }
}

TEST(PhysicsSimulation, KinematicBodyMovesByItsTargetAndKeepsAMovedTransform)
{
    PhysicsFixture physics;
    GameObject& mover = physics.Make("Mover", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(mover);
    body.SetIsKinematic(true);
    body.MovePosition(Vector3f(0.2f, 0, 0));
    physics.Step();
    EXPECT_NEAR(0.2f, PositionOf(mover).x, 1e-5f);
    // A move of 0.2 in a step of 0.02 s is a velocity of 10.
    EXPECT_NEAR(10.0f, body.GetVelocity().x, 1e-3f) << "the move's velocity over the step";
    // A script that moves the transform of a kinematic body keeps it: no write-back.
    Get<Transform>(mover).SetPosition(Vector3f(3, 0, 0));
    physics.Step();
    EXPECT_NEAR(3.0f, PositionOf(mover).x, 1e-5f);
    EXPECT_NEAR(3.0f, body.GetPosition().x, 1e-5f) << "the actor follows the transform";
}

TEST(PhysicsSimulation, WriteBackGoesFromParentsToChildren)
{
    PhysicsFixture physics;
    GameObject& parent = physics.Make("Parent", Vector3f(0, 10, 0), {"Rigidbody", "SphereCollider"});
    GameObject& child = physics.Make("Child", Vector3f(3, 10, 0), {"Rigidbody", "SphereCollider"}, &parent);
    Get<Rigidbody>(child).SetUseGravity(false);
    Get<Rigidbody>(child).SetVelocity(Vector3f(1, 0, 0));
    const RigidbodyDepthBucket& top = physics.manager().GetDepthBucket(0);
    const RigidbodyDepthBucket& below = physics.manager().GetDepthBucket(1);
    // Fatal, because begin() is dereferenced below.
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(&Get<Rigidbody>(parent), top.begin()->GetData());
    EXPECT_EQ(&Get<Rigidbody>(child), below.begin()->GetData());
    physics.Step(5);
    // The child was written after its parent moved, so its world pose is its own actor's.
    Vector3f expected = Get<Rigidbody>(child).GetPosition();
    EXPECT_NEAR(expected.x, PositionOf(child).x, 1e-4f);
    EXPECT_NEAR(expected.y, PositionOf(child).y, 1e-4f);
    // Five steps of 0.02 s at speed 1 add 0.1 to the starting x of 3. The falling parent must not
    // drag the child along, although moving a parent transform also moves its children.
    EXPECT_NEAR(3.1f, PositionOf(child).x, 1e-3f);
    EXPECT_LT(PositionOf(parent).y, 10.0f);
}

TEST(PhysicsSimulation, TooDeepHierarchyGoesToTheLastBucket)
{
    PhysicsFixture physics;
    LogCapture log;
    GameObject* parent = &physics.Make("Root", Vector3f(0, 0, 0), {});
    // With the root this gives 70 nested objects, so "Deep" has 70 ancestors, more than the
    // buckets can tell apart.
    for (int depth = 1; depth < 70; ++depth)
        parent = &physics.Make("Link", Vector3f(0, 0, 0), {}, parent);
    GameObject& deep = physics.Make("Deep", Vector3f(0, 0, 0), {"Rigidbody"}, parent);
    EXPECT_TRUE(
        log.Contains("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    const RigidbodyDepthBucket& last = physics.manager().GetDepthBucket(kRigidbodyDepthBuckets - 1);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(&Get<Rigidbody>(deep), last.begin()->GetData());
}

TEST(PhysicsSimulation, InterpolatedBodiesSitBetweenTheirLastTwoPoses)
{
    PhysicsFixture physics;
    GameObject& ball = physics.Make("Ball", Vector3f(0, 10, 0), {"Rigidbody", "SphereCollider"});
    Rigidbody& body = Get<Rigidbody>(ball);
    body.SetInterpolation(kInterpolate);
    physics.Step(); // the node's first step only clears its suspension
    physics.Step();
    // The node holds the pose before the last step, while GetPosition gives the kit's current one.
    float previous = body.GetInterpolationNode()->position.y;
    float current = body.GetPosition().y;
    ASSERT_LT(current, previous);
    // Half a step past the fixed time: (1.01 - 1.0) / 0.02 = 0.5, so the two poses weigh the same.
    physics.manager().InterpolateAt(1.01f, 1.0f, 0.02f);
    EXPECT_NEAR(previous * 0.5f + current * 0.5f, PositionOf(ball).y, 1e-4f);
    physics.manager().ResetInterpolationPoses();
    EXPECT_NEAR(current, PositionOf(ball).y, 1e-5f) << "the pre-step puts the kit pose back";
    body.SetPosition(Vector3f(0, 20, 0));
    // The transform stays at the old height although the body is already at 20: blending would
    // show it sliding between the two places.
    physics.manager().InterpolateAt(1.01f, 1.0f, 0.02f);
    EXPECT_NEAR(current, PositionOf(ball).y, 1e-5f) << "a teleported body is not interpolated";
    physics.Step();
    EXPECT_NEAR(20.0f, PositionOf(ball).y, 0.1f) << "the next step writes the teleported pose back";
}

TEST(PhysicsInterpolation, PosesBetweenSteps)
{
    struct Case
    {
        float time, fixedTime, expectedT;
    };
    // The fraction is (time - fixedTime) / step, clamped to 0..1: 0.9 gives -5 and becomes 0,
    // while 1.5 gives 25 and becomes 1.
    const Case cases[] = {{1.0f, 1.0f, 0.0f}, {1.01f, 1.0f, 0.5f}, {0.9f, 1.0f, 0.0f}, {1.5f, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        float t = InterpolationFraction(c.time, c.fixedTime, 0.02f);
        EXPECT_NEAR(c.expectedT, t, 1e-4f) << c.time;
        Vector3f position;
        Quaternionf rotation;
        InterpolateBodyPose(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 4, 6),
                            AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f), t, position, rotation);
        EXPECT_NEAR(4.0f * t, position.y, 1e-4f);
        // The end rotation is 1 radian from the start, so the angle covered equals t itself.
        EXPECT_NEAR(QuaternionAngle(Quaternionf(0, 0, 0, 1), rotation), t, 1e-3f);
    }
    // Must give 0 rather than divide by zero.
    EXPECT_EQ(0.0f, InterpolationFraction(1, 0, 0)) << "a step of no length";
}

TEST(PhysicsInterpolation, ExtrapolationFollowsTheVelocities)
{
    Quaternionf start = AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f);
    Vector3f position;
    Quaternionf rotation;
    ExtrapolateBodyPose(Vector3f(1, 2, 3), start, Vector3f(2, 0, -4), Vector3f(0, 0, 0), 0.5f, position, rotation);
    // Position plus velocity x time: 1 + 2 x 0.5 = 2 and 3 - 4 x 0.5 = 1.
    EXPECT_EQ(Vector3f(2, 2, 1), position);
    EXPECT_EQ(start.x, rotation.x);
    EXPECT_EQ(start.w, rotation.w) << "zero angular velocity keeps the rotation exactly";
    ExtrapolateBodyPose(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 2, 0), 0.25f,
                        position, rotation);
    // 2 radians per second for 0.25 s is 0.5 radians. A quaternion holds the sine of half the
    // angle, hence sin(0.25) below.
    EXPECT_NEAR(0.5f, QuaternionAngle(Quaternionf(0, 0, 0, 1), rotation), 1e-4f);
    EXPECT_NEAR(std::sin(0.25f), rotation.y, 1e-5f) << "about +Y by |w| x elapsed";
}
