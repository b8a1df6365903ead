// The contacts scripts receive with "OnCollisionEnter", against the geometry that made them,
// through the bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysicsManager.h"

using BindingTests::RunManaged;

namespace
{
std::string RunContactTest(const char* method)
{
    ScopedPhysicsManager physics;
    return RunManaged((std::string("KavriBindingTests.ContactTests::") + method).c_str());
}
} // namespace

// Each receiver's normal points from the other collider towards it; both hear the same point,
// on the surfaces where they meet; thisCollider is the receiver's own.
TEST(ContactBindings, NormalsAndPointsFollowTheGeometry)
{
    const std::string ground = RunContactTest("BallOnTheGround");
    EXPECT_NE(std::string::npos, ground.find("Ball: (0 100 0) at (20 0 -10) Ball/Ground;")) << ground;
    EXPECT_NE(std::string::npos, ground.find("Ground: (0 -100 0) at (20 0 -10) Ground/Ball;")) << ground;
    const std::string wall = RunContactTest("BallIntoAWall");
    EXPECT_NE(std::string::npos, wall.find("Ball: (-100 0 0) at (30 10 20) Ball/Wall;")) << wall;
    EXPECT_NE(std::string::npos, wall.find("Wall: (100 0 0) at (30 10 20) Wall/Ball;")) << wall;
}
