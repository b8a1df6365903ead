// Scene queries, layer switches, colliders and collision messages as scripts use them, through the
// physics bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysicsManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunPhysicsQueryTest(const char* method)
{
    ScopedPhysicsManager manager;
    return RunManaged((std::string("KavriBindingTests.PhysicsQueryTests::") + method).c_str());
}
} // namespace

TEST(PhysicsQueryBindings, ScriptsCastRaysSweepsAndOverlaps)
{
    // Scene.Text writes numbers times 1000. A direction of length 0.000001 casts nothing and leaves
    // the hit's collider null; a zero direction gives an empty array.
    EXPECT_EQ("True Near 4500 -1|True Far|False null|0 2|0 2|True True Near 4000|1", RunPhysicsQueryTest("Rays"));
}

TEST(PhysicsQueryBindings, SweepsCheckTheirDirectionBeforeTheirBody)
{
    EXPECT_EQ("True Target False null 0|False null 0|NullReferenceException NullReferenceException",
              RunPhysicsQueryTest("SweepArguments"));
}

TEST(PhysicsQueryBindings, CameraFindsTheGameObjectUnderARay)
{
    // Without a 2D physics module the 2D raycast finds nothing.
    EXPECT_EQ("Near True True True", RunPhysicsQueryTest("CameraRaycast"));
}

TEST(PhysicsQueryBindings, LayerSwitchesAndTheirMisuse)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("False True False", RunPhysicsQueryTest("LayerSwitches"));
    EXPECT_EQ(1, log.Count("layer numbers must be between 0 and 31")) << log.Text();
    EXPECT_EQ("System.NullReferenceException: ", RunPhysicsQueryTest("IgnoreCollisionWithNull"));
}

TEST(PhysicsQueryBindings, ScriptsHearCollisionsWithTheirRecord)
{
    EXPECT_EQ("Ball.TriggerEnter(Zone) Ball.Enter(Ground 1 Ground up) Ball.Exit(Ground)",
              RunPhysicsQueryTest("BallHearsItsCollisions"));
}

TEST(PhysicsQueryBindings, CollidersAnswerTheirSettings)
{
    EXPECT_EQ("(2000 4000 6000) (1000 3000 3000) True 10000 True (2000 3000 3000)",
              RunPhysicsQueryTest("ColliderProperties"));
}

TEST(PhysicsQueryBindings, HitsGiveTheTextureCoordinateUnderThePoint)
{
    EXPECT_EQ("0 250 750|Box (0.0, 0.0)|(0.0, 0.0)", RunPhysicsQueryTest("TextureCoordinates"));
}
